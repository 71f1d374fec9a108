// The files that pcgdump -r writes: scratch files without a name, and the output, which
// appears whole or not at all. Every call to the system that writing them needs beyond the
// input layer's own (format/file_io.h: unnamed files, reads at an offset) is here (mkstemp,
// rename, fsync, fchmod, isatty, pwrite, ftruncate), so that another system's calls can go
// beside them.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace pcgdump {

// Where the file goes: a temporary file beside OUT that takes OUT's place at the end, or a
// scratch file copied at the end to standard output (or to OUT when OUT is a device or a pipe,
// which no rename can replace). Where OUT is a symbolic link, the file goes where the link
// leads, and the link stays.
struct OutputTarget {
    int fd = -1;                         // the file being written
    const char* path = nullptr;          // OUT as given, for messages; nullptr for standard output
    bool renamed = false;                // written beside OUT, to take its place at the end
    bool unnamed = false;                // a file without a name until it is whole (Linux)
    char place[PATH_MAX + 32] = {};      // the file that is replaced: OUT, or where its links lead
    char temp_path[PATH_MAX + 32] = {};  // the temporary file's name while it has one
};

// Answers a descriptor of a new, empty file that no name reaches, in TMPDIR or the system's
// temporary directory, or -1 after saying why on standard error.
int open_scratch_file();

// Opens a document for reading; answers -1 with errno set when it cannot.
int open_document(const char* path);

// Widens the pipe on the descriptor, where it is one, so that the writer fills it and the
// reader takes it a megabyte at a time instead of every 64 KiB, the system's default; a
// refusal leaves it as it was, which costs only speed.
void widen_input_pipe(int fd);

// Answers whether the descriptor is a terminal.
bool is_terminal(int fd);

// Answers whether the path names a terminal, which gets no binary.
bool is_terminal_path(const char* path);

// Answers whether OUT names the file open on the descriptor.
bool is_same_file(const char* out_path, int fd);

// Readies the target for OUT, or for standard output when out_path is nullptr. Answers false
// after saying why on standard error. From here on a write beyond the process's file size limit
// fails with "File too large" instead of killing the process, and an interruption (SIGINT,
// SIGTERM, SIGHUP) removes the temporary file before the process ends; on Linux the file has
// no name until it is whole, so that not even SIGKILL leaves it behind.
bool open_output(OutputTarget& target, const char* out_path);

// Writes the bytes at an offset of the descriptor; answers false, with errno set, when it
// cannot.
bool write_at(int fd, const std::uint8_t* bytes, std::size_t count, std::int64_t offset);

// Copies the first size bytes of the descriptor `from` into `to`, at the same offsets from the
// start of both, through the system's own copy of a file's bytes where it has one; answers
// false, with errno set, when it cannot.
bool copy_file_bytes(int from, int to, std::int64_t size);

// Sets the size of the file on the descriptor.
bool set_file_size(int fd, std::int64_t size);

// Puts the finished file in place: renames the temporary file over OUT once its bytes are on
// the disk, or copies the scratch file to standard output or to OUT. Answers false after saying
// why on standard error, with nothing left behind.
bool commit_output(OutputTarget& target, std::int64_t size);

// Says on standard error that the file could not be written, with the system's reason (errno):
// naming OUT, or for standard output the folder of the scratch file.
void report_write_error(const OutputTarget& target);

// Removes what the target wrote; OUT stays as it was.
void discard_output(OutputTarget& target);

// Closes a descriptor that was only a scratch file.
void close_scratch(int fd);

}  // namespace pcgdump
