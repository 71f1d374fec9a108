// The bytes of the file that lie outside the header and the three sections' records (gaps
// between sections, bytes behind the last one, a section's bytes that were never read), so
// that the JSON document holds every byte of the file and can be turned back into it.
#pragma once

#include <cstdint>
#include <cstdio>

namespace pcgdump {

// The three sections in the order the document writes them.
inline constexpr int json_section_count = 3;

// Forgets the runs noted by an earlier document.
void json_outside_begin();

// Notes the run of the file that a section's reading took into the document: its records and
// the remainder behind them, from the section's offset on.
void json_note_covered(int section, std::int64_t offset, std::int64_t length);

// Answers the size of the file open in stream, or -1 when it cannot be told.
std::int64_t json_input_size(std::FILE* stream);

// Writes the member "outside": every run of bytes that neither the header nor a noted section
// covers, in file order, as objects of an offset and at most 64 bytes in hexadecimal.
void write_outside(std::FILE* stream);

}  // namespace pcgdump
