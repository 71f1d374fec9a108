// The few calls into the operating system that the input layer makes: whether a stream can
// seek, a temporary file that no name reaches, writing and reading at an offset, and the mode of
// the standard streams. They stay together, small and apart from the format, each with its POSIX
// and its Windows side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pcgdump {

// Answers whether the stream's input can go back, as a regular file can and a pipe cannot.
bool stream_can_seek(std::FILE* stream);

// Answers a descriptor of a new, empty file in dir that no name reaches once the run ends,
// however it ends, or -1 with errno set. The descriptor is never one of the three standard
// streams' numbers.
int open_unnamed_file(const char* dir);

#if !defined(_WIN32)
// Answers a descriptor of the named file above the standard streams' numbers, the one given or
// another of the same file, or -1 with errno set; the name must still stand. Under node,
// emscripten copies a descriptor by opening its file's name again (a file of mode 000 where the
// name has gone, a refusal where the file was made with O_EXCL): there the file is opened again
// by its name, and the numbers below are closed. Elsewhere the descriptor is answered as it is,
// to be copied above them once the name may have gone.
int above_standard_streams_by_name(const char* path, int fd);
#endif

// Answers the directory for temporary files: TMPDIR, as users set it, or else the system's.
const char* temp_directory();

// Reads up to size bytes from the stream's descriptor as they come, past the stream's buffer;
// answers how many (0 at the end of the input), or -1 with errno set.
std::int64_t read_some(std::FILE* stream, std::uint8_t* into, std::size_t size);

// Writes all of the bytes to the descriptor; answers false, with errno set, when it cannot.
bool write_all(int fd, const std::uint8_t* bytes, std::size_t size);

// Answers a stream for reading over the descriptor, moved to its start, or null with errno
// set; the descriptor is closed when the stream cannot be made.
std::FILE* reopen_from_start(int fd);

// Closes a descriptor that no stream holds; only read or only written to a file nobody names,
// so closing it can lose nothing.
void close_descriptor(int fd);

// Answers the size of the file under the stream, or -1 when it cannot be told (a pipe).
std::int64_t stream_size(std::FILE* stream);

// Answers the stream's descriptor, for reads at an offset, or -1 when it has none.
int stream_descriptor(std::FILE* stream);

// Reads up to size bytes at offset from the descriptor, retrying interrupted and partial reads;
// answers how many came, fewer only at the end of the file or on a failed read.
std::size_t read_at(int fd, std::uint8_t* into, std::size_t size, std::int64_t offset);

// Makes standard input carry bytes as they are. Windows otherwise reads it as text, turning
// CR LF into LF and ending it at the first Ctrl-Z; elsewhere there is nothing to do.
void use_binary_input();

// Chooses how standard output carries what is printed: as text, each line ending as the
// platform's text files end (CR LF on Windows), or as bytes, the same on every platform.
void use_output_mode(bool text);

// Answers whether two paths, "-" for standard input, name one pipe or socket: an input whose
// bytes come once, so that it can be read for one of them only. Windows answers false.
bool one_stream_input(const char* first, const char* second);

}  // namespace pcgdump
