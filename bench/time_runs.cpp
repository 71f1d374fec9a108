// time_runs [--pipe] [--status N] COUNT COMMAND [ARG...]: runs COMMAND COUNT times, one run
// after another, and prints one line: the mean wall time of a run in seconds and the largest
// peak resident set size of any run in KiB, e.g. "0.001234 1536". The command's standard output
// goes to /dev/null; with --pipe it goes into a pipe that the timer itself reads and discards, as
// a pager or grep reads it, and a run lasts until the command has exited and the pipe is
// drained. A run that cannot be started, or that ends with any status but N (0 unless given; a
// comparison that finds differences answers 1), stops it with status 1.
//
// The benchmark script uses it for every figure it measures: the clock and the peak memory come
// from one place, with no shell in between, on machines without hyperfine or GNU time.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The reader's buffer: as large as a pipe's default capacity twice over, as cat's.
char drain_buffer[std::size_t{128} * 1024];

// The monotonic clock in seconds: wall time that no clock adjustment can move.
double now_seconds()
{
    timespec t{};
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads the pipe until its writers have all closed it, throwing the bytes away; answers false
// on a failed read.
bool drain(int pipe_read)
{
    for (;;) {
        const ssize_t got = read(pipe_read, drain_buffer, sizeof drain_buffer);
        if (got > 0) continue;
        if (got == 0) return true;
        if (errno != EINTR) {
            (void)std::fprintf(stderr, "time_runs: read: %s\n", std::strerror(errno));
            return false;
        }
    }
}

// The exit status every run must end with.
int expected_status = 0;

// Waits for the command and answers its peak resident set in KiB, or -1 when it did not end
// with the expected status.
long reap(pid_t pid, const char* name)
{
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            (void)std::fprintf(stderr, "time_runs: wait4: %s\n", std::strerror(errno));
            return -1;
        }
    }
    if (WIFSIGNALED(status)) {
        (void)std::fprintf(stderr, "time_runs: %s: killed by signal %d\n", name, WTERMSIG(status));
        return -1;
    }
    if (WEXITSTATUS(status) != expected_status) {
        (void)std::fprintf(stderr, "time_runs: %s: exit status %d\n", name, WEXITSTATUS(status));
        return -1;
    }
    // KiB on Linux; the C library keeps the field in a union of its own.
    return usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
}

// Runs the command once and answers its peak resident set in KiB, or -1 when it could not be
// started or did not end with the expected status. Its output goes to sink, or, when sink is
// negative, into a pipe drained here. A forked child carries over only the few pages this helper
// has written, so the peak is the command's own.
long run_once(char** command, int sink)
{
    int ends[2] = {-1, -1};
    if (sink < 0 && pipe2(ends, O_CLOEXEC) != 0) {
        (void)std::fprintf(stderr, "time_runs: pipe: %s\n", std::strerror(errno));
        return -1;
    }
    const int output = sink >= 0 ? sink : ends[1];
    const pid_t pid = fork();
    if (pid < 0) {
        (void)std::fprintf(stderr, "time_runs: fork: %s\n", std::strerror(errno));
        return -1;
    }
    if (pid == 0) {
        if (dup2(output, STDOUT_FILENO) < 0) _exit(127);
        (void)execvp(command[0], command);
        (void)std::fprintf(stderr, "time_runs: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    bool drained = true;
    if (sink < 0) {
        // Only the command holds the writing end now, so the reads end when it exits.
        (void)close(ends[1]);
        drained = drain(ends[0]);
        (void)close(ends[0]);
    }
    const long kib = reap(pid, command[0]);
    return drained ? kib : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool through_pipe = false;
    for (;;) {
        if (argc > 1 && std::strcmp(argv[1], "--pipe") == 0) {
            through_pipe = true;
            --argc;
            ++argv;
        } else if (argc > 2 && std::strcmp(argv[1], "--status") == 0) {
            expected_status = static_cast<int>(std::strtol(argv[2], nullptr, 10));
            argc -= 2;
            argv += 2;
        } else {
            break;
        }
    }
    if (argc < 3) {
        (void)std::fprintf(stderr,
                           "usage: time_runs [--pipe] [--status N] COUNT COMMAND [ARG...]\n");
        return 2;
    }
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || count < 1) {
        (void)std::fprintf(stderr, "time_runs: COUNT must be a whole number above 0\n");
        return 2;
    }
    int sink = -1;
    if (!through_pipe) {
        sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (sink < 0) {
            (void)std::fprintf(stderr, "time_runs: /dev/null: %s\n", std::strerror(errno));
            return 1;
        }
    }

    long peak_kib = 0;
    const double start = now_seconds();
    for (long i = 0; i < count; ++i) {
        const long kib = run_once(argv + 2, sink);
        if (kib < 0) return 1;
        if (kib > peak_kib) peak_kib = kib;
    }
    const double elapsed = now_seconds() - start;
    if (sink >= 0) (void)close(sink);

    if (std::printf("%.9f %ld\n", elapsed / static_cast<double>(count), peak_kib) < 0) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
