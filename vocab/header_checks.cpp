#include <cstring>

#include "vocab.h"

namespace pcgdump {

int has_magic(std::FILE* stream, std::uint8_t* header, std::size_t length)
{
    if (stream == nullptr) return 0;
    (void)std::fseek(stream, 0, SEEK_SET);  // the read that follows tells whether it worked
    if (std::fread(header, 1, length, stream) != length) return 0;
    return std::memcmp(header, pcg_magic, std::strlen(pcg_magic)) == 0 ? 1 : 0;
}

int has_magic_32a(std::FILE* stream, std::uint8_t* header) { return has_magic(stream, header, 32); }

int has_magic_32b(std::FILE* stream, std::uint8_t* header) { return has_magic(stream, header, 32); }

int has_magic_16a(std::FILE* stream, std::uint8_t* header) { return has_magic(stream, header, 16); }

int has_magic_16b(std::FILE* stream, std::uint8_t* header) { return has_magic(stream, header, 16); }

void stamp_short_header(std::uint8_t* header)
{
    // The magic's four characters, without the terminator of the constant.
    std::memcpy(header, pcg_magic, 4);  // NOLINT(bugprone-not-null-terminated-result)
    std::memset(header + 4, 0, short_header_size - 4);
    header[4] = 57;  // 0x39
    header[6] = 1;
}

}  // namespace pcgdump
