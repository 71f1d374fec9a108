#include <cstring>

#include "format/pcg_format.h"

std::FILE* pcg_stream = nullptr;
PcgHeader pcg_header;

int is_pcg_file(std::FILE* stream, PcgHeader* header_buffer)
{
    if (stream == nullptr) return 0;
    (void)std::fseek(stream, 0, SEEK_SET);  // the read that follows tells whether it worked
    if (std::fread(header_buffer->bytes, 1, pcg_header_size, stream) != pcg_header_size) return 0;
    const std::size_t magic_length = std::strlen(pcg_magic);
    return std::memcmp(header_buffer->bytes, pcg_magic, magic_length) == 0 ? 1 : 0;
}

int read_program_name(std::FILE* stream, char* name_buffer)
{
    if (std::fread(name_buffer, program_name_size, 1, stream) != 1) return 0;
    name_buffer[program_name_size] = '\0';
    return 1;
}

bool seek_section(std::FILE* stream, PcgSection section)
{
    return std::fseek(stream, section.offset, SEEK_SET) == 0;
}
