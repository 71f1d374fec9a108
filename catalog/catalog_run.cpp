#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalog/absolute_path.h"
#include "catalog/catalog.h"
#include "catalog/catalog_db.h"
#include "catalog/catalog_file.h"
#include "catalog/file_system.h"
#include "format/run_status.h"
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

// What the run has come to, for its exit status, its progress line and its summary.
struct RunState {
    bool counting = false;         // the first walk, which only counts the files for the progress
    bool rehash = false;           // every file is read again, whatever its stamp
    bool database_failed = false;  // the catalogue could not be written: the run stops
    bool path_failed = false;      // a path named or a folder met could not be read
    long found = 0;                // files found by the counting walk
    RunCounts counts;              // files met, added, changed... damaged, new damage
    long ended_early = 0;          // of the damaged, those whose listing ended early (status 3)
    long new_ended_early = 0;
    long new_unread = 0;  // of the others (status 1), the new ones
    int in_batch = 0;     // files read in the open batch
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
        seconds > 0 ? static_cast<long>(static_cast<double>(state.counts.files) / seconds) : 0;
    char line[1024];
    const std::size_t used = format_into(line, sizeof line, "\r%ld of %ld files, %ld files/s ",
                                         state.counts.files, state.found, rate);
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

// Counts what became of a file met, for the runs table and the summary.
void count_file(const StoredFile& stored, const FileResult& result, bool unchanged)
{
    RunCounts& c = state.counts;
    ++c.files;
    const bool same = unchanged || result.same;
    if (stored.file_id == 0)
        ++c.added;
    else if (same)
        ++c.unchanged;
    else
        ++c.changed;
    if (result.status == 0) return;
    ++c.damaged;
    const bool is_new = !same;
    if (is_new) ++c.new_damage;
    if (result.status == exit_incomplete) {
        ++state.ended_early;
        if (is_new) ++state.new_ended_early;
    } else if (is_new) {
        ++state.new_unread;
    }
}

// Catalogues one file, reached at path (which opens it) under its absolute key, unless the
// catalogue holds it with the same size and time already.
void catalogue_at(PathBytes path, PathBytes key, const PathFacts& facts)
{
    StoredFile stored;
    if (!find_file(key, stored)) {
        state.database_failed = true;
        return;
    }
    const bool unchanged = stored.file_id != 0 && !state.rehash && stored.stamp.size >= 0 &&
                           stored.stamp.size == facts.size &&
                           stored.stamp.mtime_ns == facts.mtime_ns;
    FileResult result;
    if (unchanged) {
        result.status = stored.status;
        if (!touch_file(stored.file_id, path, stored.stamp)) {
            state.database_failed = true;
            return;
        }
    } else {
        FileTarget target;
        target.path = path;
        target.key = key;
        target.seen.size = facts.size;
        target.seen.mtime_ns = facts.mtime_ns;
        target.stored = stored;
        result = catalogue_file(target);
        ++state.in_batch;
        if (result.status < 0 || !maybe_commit()) {
            state.database_failed = true;
            return;
        }
    }
    count_file(stored, result, unchanged);
    show_progress(path.bytes, false);
}

// Says that a path cannot be read, with the system's reason, unless only counting.
void path_unreadable(const char* path, int error);

// Catalogues one file met on the run's paths.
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
    static char key[8192];
    const std::size_t key_length = absolute_path(path, key, sizeof key);
    if (key_length == 0) {
        path_unreadable(path, current_folder() == nullptr ? errno : ENAMETOOLONG);
        return;
    }
    catalogue_at(PathBytes{path, std::strlen(path)}, PathBytes{key, key_length}, facts);
}

void path_unreadable(const char* path, int error)
{
    state.path_failed = true;
    if (state.counting) return;
    if (state.progress) (void)std::fputs("\r\x1b[K", stderr);
    (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(path).text, std::strerror(error));
}

// Says that a path named is neither a file nor a folder, and is passed over.
void passed_over(const char* path)
{
    state.path_failed = true;
    if (state.counting) return;
    if (state.progress) (void)std::fputs("\r\x1b[K", stderr);
    (void)std::fprintf(stderr, "pcgdump: %s: not a file or a folder; passed over\n",
                       shown_text(path).text);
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
        if (facts.kind == PathKind::other) {
            // A device, a FIFO or a socket has no end, or none that comes.
            passed_over(path);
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

// Removes the rows of a file that is no longer there (a folder in its place is none); answers
// false to stop on an error.
bool prune_file(PathBytes key, PathBytes /*given*/, const FileStamp& /*stamp*/,
                std::int64_t file_id)
{
    const PathFacts facts = look_at(key.bytes, true);
    const bool gone =
        facts.kind == PathKind::folder || facts.kind == PathKind::other ||
        (facts.kind == PathKind::missing && (facts.error == ENOENT || facts.error == ENOTDIR));
    if (!gone) return true;
    if (!delete_file(file_id) || !maybe_commit()) {
        state.database_failed = true;
        return false;
    }
    ++state.in_batch;
    ++state.counts.removed;
    return true;
}

// Reads again a file of a catalogue moved from the version before, whose records went with
// the move, unless this run read it already; answers false to stop on an error.
bool reread_moved(PathBytes key, PathBytes /*given*/, const FileStamp& stamp,
                  std::int64_t /*file_id*/)
{
    if (stamp.size >= 0) return true;
    const PathFacts facts = look_at(key.bytes, true);
    if (facts.kind != PathKind::file) return true;
    // The path typed then was relative to a folder the run does not know: the key reaches it.
    catalogue_at(key, key, facts);
    return !state.database_failed;
}

// The summary line being written, which keeps what fits of it and a byte for its line end.
struct SummaryLine {
    char text[512] = {};
    std::size_t used = 0;
};

// Answers where the next piece of the line goes, and the room it has.
// cppcheck-suppress constParameter ; the answer is where the line is written to
char* line_end(SummaryLine& line) { return line.text + line.used; }
std::size_t line_room(const SummaryLine& line) { return sizeof line.text - 1 - line.used; }

// Counts a piece of this length in, as far as it fitted.
void took(SummaryLine& line, std::size_t length)
{
    const std::size_t room = line_room(line);
    line.used += length < room ? length : room - 1;
}

// Says on standard error what the run did, in one line.
void summarise()
{
    const RunCounts& c = state.counts;
    SummaryLine line;
    took(line,
         format_into(line_end(line), line_room(line),
                     "pcgdump: %ld %s: %ld added, %ld changed, %ld unchanged, %ld removed", c.files,
                     c.files == 1 ? "file" : "files", c.added, c.changed, c.unchanged, c.removed));
    const long unread = c.damaged - state.ended_early;
    if (state.ended_early > 0)
        took(line, format_into(line_end(line), line_room(line), "; %ld ended early (%ld new)",
                               state.ended_early, state.new_ended_early));
    if (unread > 0)
        took(line,
             format_into(line_end(line), line_room(line), "%s%ld unreadable or not PCG (%ld new)",
                         state.ended_early > 0 ? ", " : "; ", unread, state.new_unread));
    line.text[line.used++] = '\n';
    (void)std::fwrite(line.text, 1, line.used, stderr);
}

// Says that the run waits for another on the same catalogue.
const char* waiting_for = "";
void say_waiting()
{
    (void)std::fprintf(stderr,
                       "pcgdump: %s: waiting for another run of pcgdump to finish with "
                       "it\n",
                       shown_text(waiting_for).text);
}

// Checks the catalogue's path before SQLite opens it, and takes the run's lock on it: answers
// false, having said why, for a path that is not a regular file or not there yet.
bool take_database(const char* path, bool& created)
{
    created = false;
    if (std::strcmp(path, "-") == 0) {
        (void)std::fprintf(stderr,
                           "pcgdump: -: a catalogue is kept in a file; name one, not "
                           "standard input or output\n");
        return false;
    }
    const PathFacts facts = look_at(path, true);
    if (facts.kind == PathKind::folder || facts.kind == PathKind::other) {
        (void)std::fprintf(stderr,
                           "pcgdump: %s: not a regular file, which a catalogue is kept "
                           "in; nothing was changed\n",
                           shown_text(path).text);
        return false;
    }
    if (facts.kind == PathKind::missing && facts.error != ENOENT) {
        (void)std::fprintf(stderr, "pcgdump: %s: cannot open: %s\n", shown_text(path).text,
                           std::strerror(facts.error));
        return false;
    }
    waiting_for = path;
    if (!lock_catalogue(path, created, say_waiting)) {
        (void)std::fprintf(stderr, "pcgdump: %s: cannot open: %s\n", shown_text(path).text,
                           std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int run_catalog(const CatalogRequest& request)
{
    state = RunState{};
    state.rehash = request.rehash;
    report_file_size_limit();
    char now[32];
    utc_now(now, sizeof now);
    bool created = false;
    if (!take_database(request.database, created)) return 1;
    if (!open_catalogue(request.database, now)) {
        // A file this run made for a catalogue it could not make goes again.
        if (created && look_at(request.database, false).size == 0)
            (void)std::remove(request.database);
        return 1;
    }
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
    if (!begin_batch() || !record_run(state.counts, nullptr)) state.database_failed = true;
    if (!state.database_failed) walk_paths(request);
    if (!state.database_failed && catalogue_was_moved() && !each_file(reread_moved))
        state.database_failed = true;
    if (!state.database_failed && request.prune && !each_file(prune_file))
        state.database_failed = true;
    char ended[32];
    utc_now(ended, sizeof ended);
    if (!state.database_failed && !record_run(state.counts, ended)) state.database_failed = true;
    if (!state.database_failed && !commit_batch()) state.database_failed = true;
    if (state.progress) {
        show_progress("", true);
        (void)std::fputs("\n", stderr);
    }
    // A failed batch is rolled back as the catalogue closes: what it holds is every file whole.
    if (!close_catalogue()) state.database_failed = true;
    if (!state.database_failed) summarise();
    if (state.database_failed || state.path_failed) return 1;
    return state.counts.new_damage > 0 ? 3 : 0;
}

}  // namespace pcgdump
