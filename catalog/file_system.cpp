#include "catalog/file_system.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <initializer_list>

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

const char* current_folder()
{
    static char folder[PATH_MAX];
    static bool asked = false;
    static bool known = false;
    if (!asked) {
        asked = true;
        known = getcwd(folder, sizeof folder) != nullptr;
    }
    return known ? folder : nullptr;
}

void utc_now(char* to, std::size_t room)
{
    timespec now{};
    (void)clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    (void)gmtime_r(&now.tv_sec, &parts);
    (void)std::snprintf(to, room, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                        parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                        static_cast<int>(now.tv_nsec / 1000000));
}

bool lock_catalogue(const char* path, bool& created, void (*waiting)())
{
    created = false;
    int descriptor = open(path, O_RDWR | O_CLOEXEC);
    // A file the run may only read is locked all the same, and refused once opened.
    if (descriptor < 0 && (errno == EACCES || errno == EROFS))
        descriptor = open(path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) {
        descriptor = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = descriptor >= 0;
        // Another run made it first: it is opened as it stands.
        if (descriptor < 0 && errno == EEXIST) descriptor = open(path, O_RDWR | O_CLOEXEC);
    }
    if (descriptor < 0) return false;
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (!locked && errno == EWOULDBLOCK) {
        waiting();
        int result = flock(descriptor, LOCK_EX);
        while (result != 0 && errno == EINTR) result = flock(descriptor, LOCK_EX);
        locked = result == 0;
    }
    if (!locked) {
        const int error = errno;
        (void)close(descriptor);
        errno = error;
        return false;
    }
    // The descriptor stays open while the run goes on: it holds the lock.
    // cppcheck-suppress resourceLeak
    return true;
}

int room_error(const char* path)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        char wal[PATH_MAX];
        (void)std::snprintf(wal, sizeof wal, "%s-wal", path);
        for (const char* file : {path, static_cast<const char*>(wal)}) {
            struct stat st {};
            if (stat(file, &st) == 0 && static_cast<rlim_t>(st.st_size) >= limit.rlim_cur)
                return EFBIG;
        }
    }
    struct statvfs room {};
    if (statvfs(path, &room) == 0 && room.f_bavail == 0) return ENOSPC;
    return 0;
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
