// The operating system's calls that the catalogue makes beyond reading a file: what a path is,
// walking a folder, and the terminal that the progress line goes to. They stay together, small,
// so that another system's calls can sit beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace pcgdump {

// What a path names.
enum class PathKind : std::uint8_t { missing, folder, file, link, other };

// What a look at a path found.
struct PathFacts {
    PathKind kind = PathKind::missing;
    std::int64_t size = 0;      // in bytes
    std::int64_t mtime_ns = 0;  // modification time, in nanoseconds since 1970
    int error = 0;  // the system's reason when the path, or the folder's entries, cannot be read
    std::uint64_t device = 0;  // with inode, which file it is, whatever path reaches it
    std::uint64_t inode = 0;
};

// Looks at what a path names, through a symbolic link when follow is set, else at the link.
PathFacts look_at(const char* path, bool follow);

// Looks at the file open as a stream.
PathFacts look_at(std::FILE* stream);

// Calls visit(path, facts) for everything below a folder that is not a folder, in its
// sub-folders too, with the facts of what a symbolic link names: a link to a folder is given as
// a folder, and not followed. A folder that cannot be read is given as a folder with the
// reason. Answers false when the walk cannot start, with errno set.
bool walk_folder(const char* folder, void (*visit)(const char* path, const PathFacts& facts));

// Answers the run's folder as the system names it, or null when it cannot be known; asked of
// the system once.
const char* current_folder();

// Writes the time now in UTC, ISO 8601 with milliseconds ("2027-01-04T01:02:03.456Z"), at
// `to`, which has room for at least 25 bytes.
void utc_now(char* to, std::size_t room);

// Takes the lock that keeps two runs off one catalogue at once, on the catalogue's file, made
// empty when it is not there (created says so): while another run holds it, calls waiting()
// and waits. Answers false, with errno set, when the file cannot be opened or locked. The lock
// goes as the run ends.
bool lock_catalogue(const char* path, bool& created, void (*waiting)());

// Answers why a write to the file at path (or to its "-wal" beside it) may have found no room,
// where the system's reason was lost on the way: EFBIG when the file is at the run's file-size
// limit, ENOSPC when its file system has no free block left, else 0.
int room_error(const char* path);

// Answers whether standard error is a terminal, where a progress line may go.
bool stderr_is_terminal();

// Answers how many columns the terminal on standard error has, 80 when it does not say.
int terminal_columns();

// Answers a time in nanoseconds that only moves forward, for rates and for pacing.
std::int64_t monotonic_ns();

// Makes a write beyond the file-size limit fail with an error the run reports, instead of
// ending the run at once.
void report_file_size_limit();

}  // namespace pcgdump
