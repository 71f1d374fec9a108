#include "catalog/file_system.h"

#include <ftw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include <dirent.h>

namespace pcgdump {

namespace {

// The folders nftw keeps open at once: deep trees still walk, only more slowly.
constexpr int walk_descriptors = 32;

// The walk's visitor, which nftw's callback cannot be handed.
void (*walk_visit)(const char* path, const PathFacts& facts) = nullptr;

// Answers the facts a stat result holds.
PathFacts facts_of(const struct stat& st)
{
    PathFacts facts;
    if (S_ISDIR(st.st_mode))
        facts.kind = PathKind::folder;
    else if (S_ISREG(st.st_mode))
        facts.kind = PathKind::file;
    else if (S_ISLNK(st.st_mode))
        facts.kind = PathKind::link;
    else
        facts.kind = PathKind::other;
    facts.size = st.st_size;
    facts.device = st.st_dev;
    facts.inode = st.st_ino;
    facts.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return facts;
}

// Hands each entry that is not a folder to the visitor; a link is looked through.
int walk_entry(const char* path, const struct stat* st, int type, struct FTW* /*where*/)
{
    PathFacts facts;
    switch (type) {
    case FTW_D:
    case FTW_DP: return 0;
    case FTW_DNR: {
        // nftw says only that the folder cannot be read: opening it again tells why.
        DIR* const dir = opendir(path);
        facts.kind = PathKind::folder;
        facts.error = dir == nullptr ? errno : EACCES;
        if (dir != nullptr) (void)closedir(dir);
        break;
    }
    case FTW_NS: facts.error = errno != 0 ? errno : EACCES; break;
    case FTW_SL:
    case FTW_SLN: facts = look_at(path, true); break;
    default: facts = facts_of(*st); break;
    }
    walk_visit(path, facts);
    return 0;
}

}  // namespace

PathFacts look_at(const char* path, bool follow)
{
    struct stat st {};
    const int result = follow ? stat(path, &st) : lstat(path, &st);
    if (result != 0) {
        PathFacts facts;
        facts.error = errno;
        return facts;
    }
    return facts_of(st);
}

PathFacts look_at(std::FILE* stream)
{
    struct stat st {};
    if (fstat(fileno(stream), &st) != 0) {
        PathFacts facts;
        facts.error = errno;
        return facts;
    }
    return facts_of(st);
}

bool walk_folder(const char* folder, void (*visit)(const char* path, const PathFacts& facts))
{
    walk_visit = visit;
    return nftw(folder, walk_entry, walk_descriptors, FTW_PHYS) == 0;
}

bool stderr_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int terminal_columns()
{
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) return size.ws_col;
    return 80;
}

std::int64_t monotonic_ns()
{
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void report_file_size_limit() { (void)std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace pcgdump
