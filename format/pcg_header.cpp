#include "format/pcg_format.h"

namespace pcgdump {

std::FILE* pcg_stream = nullptr;
PcgHeader pcg_header;

int is_pcg_file(std::FILE* stream, PcgHeader* header_buffer)
{
    return has_magic(stream, header_buffer->bytes, pcg_header_size);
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

}  // namespace pcgdump
