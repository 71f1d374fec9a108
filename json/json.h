// pcgdump --json: the whole file as one JSON document, streamed as the file is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_marks.h"
#include "format/pcg_file.h"
#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// Prints the JSON document of an open file, whose header has the magic: the path, the header's
// directory, and the
// listings the selection chooses, each with every record and field and whether every record
// its section promises was read. Keeps each listing's outcome in outcome and answers whether
// every chosen listing is complete. Bad files and output errors are the caller's to report.
bool write_json(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

// Prints the same document as write_json, compact, on one line and with no indent: a line of
// JSON Lines, one for each file of a run over many.
bool write_json_line(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

// The room json_record_text needs: the longest record's text, a few kilobytes, and the room the
// writer's calls ask for ahead of what they write, with a wide margin.
inline constexpr std::size_t json_record_room = std::size_t{64} * 1024;

// Writes into `to`, which holds `room` characters, the object of one record of a section (0
// names, 1 drums, 2 programs) exactly as the document writes it, from its opening brace to its
// closing one, and answers its length, or 0 when the room is less than json_record_room: so
// that pcgdump -r can tell a record that the document holds as it was written from one that
// was edited. `slot` is a drum entry's place in its kit. With `marks`, where each field stands
// in the text is noted there. Nothing reaches the output; the writer's state is as it was.
std::size_t json_record_text(int section, std::int32_t index, std::int32_t slot,
                             const std::uint8_t* bytes, char* to, std::size_t room,
                             FieldMarks* marks);

}  // namespace pcgdump
