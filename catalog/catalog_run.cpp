#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalog/catalog.h"
#include "catalog/catalog_db.h"
#include "catalog/catalog_file.h"
#include "catalog/file_system.h"
#include "output/out_format.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// A batch ends after this many files read, or after this long, whichever comes first: a run
// killed loses at most that much work, and commits stay few.
constexpr int batch_files = 256;
constexpr std::int64_t batch_ns = 1000000000;

// The progress line is redrawn at most this often.
constexpr std::int64_t progress_ns = 250000000;

// What the run has come to, for its exit status and its progress line.
struct RunState {
    bool counting = false;         // the first walk, which only counts the files for the progress
    bool database_failed = false;  // the catalogue could not be written: the run stops
    bool path_failed = false;      // a path named or a folder met could not be read
    bool some_damaged = false;     // a file is damaged, incomplete, unreadable or not PCG
    long found = 0;                // files found by the counting walk
    long done = 0;                 // files handled, read or found unchanged
    int in_batch = 0;              // files read in the open batch
    std::int64_t batch_start = 0;
    PathFacts database;     // the catalogue's own file, which the run never reads
    bool progress = false;  // standard error is a terminal
    std::int64_t started = 0;
    std::int64_t last_progress = 0;
};

RunState state;

// Answers whether a file's name ends in ".pcg", in any case.
bool has_pcg_name(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length < 4) return false;
    const char* const end = path + length - 4;
    const char* const dot_pcg = ".pcg";
    for (int i = 0; i < 4; ++i) {
        char c = end[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != dot_pcg[i]) return false;
    }
    return true;
}

// Writes the path for the progress line at `to`: its control bytes become '?', as ls shows
// them, and a path too long keeps its end. Answers the end.
char* shown_path(char* to, std::size_t room, const char* path)
{
    std::size_t length = std::strlen(path);
    if (length > room) {
        path += length - room;
        length = room;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        *to++ = is_control_byte(c) ? '?' : static_cast<char>(c);
    }
    return to;
}

// Redraws the progress line, at most a few times a second, or now when forced.
void show_progress(const char* path, bool force)
{
    if (!state.progress) return;
    const std::int64_t now = monotonic_ns();
    if (!force && now - state.last_progress < progress_ns) return;
    state.last_progress = now;
    const double seconds = static_cast<double>(now - state.started) / 1e9;
    const long rate =
        seconds > 0 ? static_cast<long>(static_cast<double>(state.done) / seconds) : 0;
    char line[1024];
    const std::size_t used = format_into(line, sizeof line, "\r%ld of %ld files, %ld files/s ",
                                         state.done, state.found, rate);
    const auto columns = static_cast<std::size_t>(terminal_columns());
    std::size_t room = columns > used + 1 ? columns - used - 1 : 0;
    if (room > sizeof line - used - 8) room = sizeof line - used - 8;
    char* end = shown_path(line + used, room, path);
    // The rest of the line is cleared, whatever the last one left there.
    std::memcpy(end, "\x1b[K", 3);
    end += 3;
    (void)std::fwrite(line, 1, static_cast<std::size_t>(end - line), stderr);
}

// Ends the open batch when it is full or old, and starts the next.
bool maybe_commit()
{
    if (state.in_batch < batch_files && monotonic_ns() - state.batch_start < batch_ns) return true;
    if (!commit_batch() || !begin_batch()) return false;
    state.in_batch = 0;
    state.batch_start = monotonic_ns();
    return true;
}

// Catalogues one file unless the catalogue holds it with the same size and time already.
void consider_file(const char* path, const PathFacts& facts)
{
    if (state.database_failed) return;
    // The catalogue itself, whatever its name, is written here and so never read.
    if (facts.kind == PathKind::file && facts.device == state.database.device &&
        facts.inode == state.database.inode)
        return;
    if (state.counting) {
        ++state.found;
        return;
    }
    const std::size_t length = std::strlen(path);
    FileStamp stored;
    int stored_status = 0;
    const std::int64_t id = find_file(path, length, stored, stored_status);
    if (id < 0) {
        state.database_failed = true;
        return;
    }
    const bool unchanged = id > 0 && stored.size == facts.size && stored.mtime_ns == facts.mtime_ns;
    int status = stored_status;
    if (!unchanged) {
        if (id > 0 && !delete_file(id)) {
            state.database_failed = true;
            return;
        }
        FileStamp seen;
        seen.size = facts.size;
        seen.mtime_ns = facts.mtime_ns;
        status = catalogue_file(path, length, seen);
        ++state.in_batch;
        if (status < 0 || !maybe_commit()) {
            state.database_failed = true;
            return;
        }
    }
    if (status != 0) state.some_damaged = true;
    ++state.done;
    show_progress(path, false);
}

// Says that a path cannot be read, with the system's reason, unless only counting.
void path_unreadable(const char* path, int error)
{
    state.path_failed = true;
    if (state.counting) return;
    if (state.progress) (void)std::fputs("\r\x1b[K", stderr);
    (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(path).text, std::strerror(error));
}

// Takes what a folder's walk finds: the files named *.pcg, whatever they are; a link to a
// folder, and anything that is neither file nor folder, is passed over.
void walk_found(const char* path, const PathFacts& facts)
{
    if (facts.kind == PathKind::folder) {
        if (facts.error != 0) path_unreadable(path, facts.error);
        return;
    }
    if (!has_pcg_name(path)) return;
    if (facts.kind == PathKind::file || facts.kind == PathKind::missing) consider_file(path, facts);
}

// Walks the paths of the command line: a folder for its *.pcg files, anything else as a file
// that is always read.
void walk_paths(const CatalogRequest& request)
{
    for (int i = 0; i < request.path_count && !state.database_failed; ++i) {
        const char* const path = request.paths[i];
        const PathFacts facts = look_at(path, true);
        if (facts.kind == PathKind::missing) {
            path_unreadable(path, facts.error);
            continue;
        }
        if (facts.kind != PathKind::folder) {
            consider_file(path, facts);
            continue;
        }
        // A folder named through a link is walked, from inside the link.
        const PathFacts self = look_at(path, false);
        char inside[4096];
        const char* root = path;
        if (self.kind != PathKind::folder) {
            if (format_into(inside, sizeof inside, "%s/.", path) >= sizeof inside) {
                path_unreadable(path, ENAMETOOLONG);
                continue;
            }
            root = inside;
        }
        if (!walk_folder(root, walk_found)) path_unreadable(path, errno);
    }
}

// Removes the rows of a file that is no longer there; answers false to stop on an error.
bool prune_file(const char* path, std::size_t /*length*/, std::int64_t file_id)
{
    const PathFacts facts = look_at(path, false);
    if (facts.kind != PathKind::missing || (facts.error != ENOENT && facts.error != ENOTDIR))
        return true;
    if (!delete_file(file_id) || !maybe_commit()) {
        state.database_failed = true;
        return false;
    }
    ++state.in_batch;
    return true;
}

}  // namespace

int run_catalog(const CatalogRequest& request)
{
    state = RunState{};
    report_file_size_limit();
    if (!open_catalogue(request.database)) return 1;
    state.database = look_at(request.database, true);
    state.progress = stderr_is_terminal();
    state.started = monotonic_ns();
    if (state.progress) {
        state.counting = true;
        walk_paths(request);
        state.counting = false;
        state.path_failed = false;
    }
    state.batch_start = monotonic_ns();
    if (!begin_batch()) state.database_failed = true;
    if (!state.database_failed) walk_paths(request);
    if (!state.database_failed && request.prune && !each_file(prune_file))
        state.database_failed = true;
    if (!state.database_failed && !commit_batch()) state.database_failed = true;
    if (state.progress) {
        show_progress("", true);
        (void)std::fputs("\n", stderr);
    }
    // A failed batch is rolled back as the catalogue closes: what it holds is every file whole.
    if (!close_catalogue()) state.database_failed = true;
    if (state.database_failed || state.path_failed) return 1;
    return state.some_damaged ? 3 : 0;
}

}  // namespace pcgdump
