// The input layer: a PCG file opened by its path as the user typed it, "-" for standard input,
// its header loaded and checked. Every output form and the comparison read their files through
// it, so that a path, standard input and a pipe mean the same to each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format/pcg_format.h"

namespace pcgdump {

// Why an input could not be read as a PCG file, which open_pcg_file answers beside its message:
// the forms act on the reason, never on the message's words.
enum class InputFault : std::uint8_t {
    none,            // the input is a PCG file
    cannot_open,     // the path could not be opened
    cannot_read,     // a read failed (the path names a folder, say)
    not_pcg,         // the bytes were read and are no PCG file
    temporary_file,  // a pipe's copy could not be made or read back
};

// One open input: its path as typed, its stream for binary reading, its header, and why it
// could not be read as a PCG file where it could not.
struct PcgFile {
    const char* path = nullptr;
    std::FILE* stream = nullptr;
    PcgHeader header{};
    InputFault fault = InputFault::none;
};

// Opens the input at a path as the user typed it, "-" for standard input, and loads and checks
// its header. An input that cannot seek, such as a pipe, is first copied whole into a temporary
// file without a name, which is then read; its header is checked as soon as its 88 bytes are in,
// so that an input that is not a PCG file is refused before it is copied. buffer (which may be
// null) becomes the stream's buffer. Answers whether the file can be read as a PCG file; says
// why not on standard error in the report's words, with the file left closed and its fault set.
bool open_pcg_file(PcgFile& file, const char* path, char* buffer, std::size_t buffer_size);

// Sends the messages of open_pcg_file into a buffer of the caller's, NUL-terminated, each line
// ending with a line end, instead of to standard error, until it is called again with null: a
// catalogue keeps each file's message with its row.
void keep_input_messages(char* buffer, std::size_t size);

// Closes the file's stream, which was only read: closing it can lose nothing.
void close_pcg_file(PcgFile& file);

// Answers the size of the file under an open input's stream, or -1 when it cannot be told. A
// stream on a descriptor is asked through it; one without (a stream in memory) by seeking to its
// end, its position kept.
std::int64_t pcg_file_size(std::FILE* stream);

// Reads up to size bytes at offset of an open input, past its stream's buffer where it has a
// descriptor; answers how many came, fewer only at the end of the file or on a failed read. The
// bytes that lie outside the records are read this way.
std::size_t read_pcg_bytes(std::FILE* stream, std::int64_t offset, std::uint8_t* into,
                           std::size_t size);

// Opens a path for reading its bytes as they are, quietly and with no header check, or answers
// null: a catalogue keeps the digest of a file that is no PCG file.
std::FILE* open_file_bytes(const char* path);

}  // namespace pcgdump
