/*
 * Tests a stream for the header magic and seeks to sections.
 */
#include "format/pcg_format.h"

namespace pcgdump {

int is_pcg_file(std::FILE* stream, PcgHeader* header_buffer)
{
    return has_magic(stream, header_buffer->bytes, pcg_header_size);
}

bool seek_section(std::FILE* stream, PcgSection section)
{
    // A successful seek also clears the stream's end-of-file mark.
    return std::fseek(stream, section.offset, SEEK_SET) == 0;
}

}  // namespace pcgdump
