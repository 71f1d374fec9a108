// Prints through the library onto a stdout that cannot be written (/dev/full) and looks for
// the failure where a stdio program looks: ferror(stdout).
#include <cstdio>

#include <pcgdump/vocab.h>

int main()
{
    static unsigned char bytes[4000];
    pcgdump::print_hex_bytes(bytes, sizeof bytes);
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed || std::ferror(stdout) == 0) {
        std::fprintf(stderr, "no write error seen\n");
        return 1;
    }
    std::fprintf(stderr, "write error seen\n");
    return 0;
}
