// Mixes the library's printing routines with printf and std::cout: every text must come out
// where it was called, whatever stdout is.
#include <cstdio>
#include <iostream>

#include <pcgdump/vocab.h>

int main()
{
    const unsigned char bytes[3] = {1, 2, 3};
    std::printf("before ");
    pcgdump::print_hex_bytes(bytes, 3);
    std::printf("after\n");
    std::cout << "cout: " << pcgdump::note_name(60, -1) << '\n';

    std::FILE* stream = std::tmpfile();
    if (stream == nullptr) return 2;
    for (int byte = 0; byte < 20; ++byte) std::fputc(byte, stream);
    std::rewind(stream);
    std::printf("[");
    pcgdump::dump_stream_hex(stream, 20);
    std::printf("]\n");
    std::fclose(stream);

    std::cout << "cout again" << std::endl;
    pcgdump::print_hex_bytes(bytes + 1, 2);
    std::fflush(stdout);
    std::printf("second line: %s\n", pcgdump::note_name(60, -1));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
