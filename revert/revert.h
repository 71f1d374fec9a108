// pcgdump -r: a JSON document of the form pcgdump --json writes, turned back into the PCG file
// it describes, with whatever edits were made to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_marks.h"

namespace pcgdump {

// Exit statuses of pcgdump -r.
inline constexpr int revert_written = 0;  // the file was written
inline constexpr int revert_failed = 1;   // the document could not be read or the file written
inline constexpr int revert_refused = 2;  // the document is not one of a whole file, or is wrong

// The room a record's written form may take: its text and the room the writer asks ahead of it.
inline constexpr std::size_t record_text_room = std::size_t{64} * 1024;

// Writes into `to`, which holds `room` characters, the object of one record of a section (0
// names, 1 drums, 2 programs; `slot` is a drum entry's place in its kit) exactly as pcgdump
// --json writes it, from its opening brace to its closing one, and answers its length, or 0
// when the room is too small. The driver hands in the JSON document's own writer, so that -r
// takes a record that the document holds as it was written whole, without reading its members
// one by one; without one, every record is read member by member. With `marks`, the writer
// notes where each field stands in the text, so that a record edited in a few fields' values
// is read at those fields alone.
using RecordText = std::size_t (*)(int section, std::int32_t index, std::int32_t slot,
                                   const std::uint8_t* bytes, char* to, std::size_t room,
                                   FieldMarks* marks);

// Reads the document at doc_path ("-" for standard input) and writes the file to out_path, or
// to standard output when it is nullptr; answers the exit status after saying on standard
// error why nothing was written.
int revert_file(const char* doc_path, const char* out_path, RecordText record_text = nullptr);

// Reads a document from the descriptor and writes the file to `out_fd`, a file that can seek,
// from its start; `name` is what messages call the document. For tests and the fuzzer, which
// keep the result in a file of their own.
int revert_into(int doc_fd, const char* name, int out_fd, RecordText record_text = nullptr);

}  // namespace pcgdump
