// What the tool says of a section that did not end whole, in the report's words: its size is
// negative, it lies outside the file, or the file holds only some of its records. The driver
// says it on standard error and the catalogue keeps it in a file's row, so the words are worked
// out once, from the header and the file's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/pcg_format.h"
#include "format/section_reader.h"

namespace pcgdump {

// Writes into text (room bytes with the NUL) what is said of the sections shown that did not
// end whole, a line each; nothing when all did.
void describe_sections(char* text, std::size_t room, const char* path, const PcgHeader& header,
                       std::int64_t file_size, const FileOutcome& outcome);

}  // namespace pcgdump
