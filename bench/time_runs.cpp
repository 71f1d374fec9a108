// time_runs [--status N] COUNT COMMAND [ARG...]: runs COMMAND COUNT times, one run after
// another, with its standard output sent to /dev/null, and prints one line: the mean wall time
// of a run in seconds and the largest peak resident set size of any run in KiB, e.g.
// "0.001234 1536". A run that cannot be started, or that ends with any status but N (0 unless
// given; a comparison that finds differences answers 1), stops it with status 1.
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

// The monotonic clock in seconds: wall time that no clock adjustment can move.
double now_seconds()
{
    timespec t{};
    (void)clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs the command once with its output on sink and answers its peak resident set in KiB, or -1
// when it could not be started or did not end with the expected status. A forked child carries over
// only the few pages this helper has written, so the peak is the command's own.
long run_once(char** command, int sink, int expected)
{
    const pid_t pid = fork();
    if (pid < 0) {
        (void)std::fprintf(stderr, "time_runs: fork: %s\n", std::strerror(errno));
        return -1;
    }
    if (pid == 0) {
        if (dup2(sink, STDOUT_FILENO) < 0) _exit(127);
        (void)execvp(command[0], command);
        (void)std::fprintf(stderr, "time_runs: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            (void)std::fprintf(stderr, "time_runs: wait4: %s\n", std::strerror(errno));
            return -1;
        }
    }
    if (WIFSIGNALED(status)) {
        (void)std::fprintf(stderr, "time_runs: %s: killed by signal %d\n", command[0],
                           WTERMSIG(status));
        return -1;
    }
    if (WEXITSTATUS(status) != expected) {
        (void)std::fprintf(stderr, "time_runs: %s: exit status %d\n", command[0],
                           WEXITSTATUS(status));
        return -1;
    }
    // KiB on Linux; the C library keeps the field in a union of its own.
    return usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
}

}  // namespace

int main(int argc, char** argv)
{
    int expected = 0;
    if (argc > 2 && std::strcmp(argv[1], "--status") == 0) {
        expected = static_cast<int>(std::strtol(argv[2], nullptr, 10));
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        (void)std::fprintf(stderr, "usage: time_runs [--status N] COUNT COMMAND [ARG...]\n");
        return 2;
    }
    char* end = nullptr;
    const long count = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || count < 1) {
        (void)std::fprintf(stderr, "time_runs: COUNT must be a whole number above 0\n");
        return 2;
    }
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (sink < 0) {
        (void)std::fprintf(stderr, "time_runs: /dev/null: %s\n", std::strerror(errno));
        return 1;
    }

    long peak_kib = 0;
    const double start = now_seconds();
    for (long i = 0; i < count; ++i) {
        const long kib = run_once(argv + 2, sink, expected);
        if (kib < 0) return 1;
        if (kib > peak_kib) peak_kib = kib;
    }
    const double elapsed = now_seconds() - start;
    (void)close(sink);

    if (std::printf("%.9f %ld\n", elapsed / static_cast<double>(count), peak_kib) < 0) return 1;
    return std::fflush(stdout) == 0 ? 0 : 1;
}
