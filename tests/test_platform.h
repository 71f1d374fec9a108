// What the tests do each platform's own way: starting a program and waiting for it to end, which
// POSIX does with posix_spawn, Windows with CreateProcess, and WebAssembly, which has no
// processes of its own, through the child processes of node, which runs it; sending this
// process's standard output to a file for a while; and reading back the lines of text a program
// printed.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"

// Whether the tests run where POSIX's pipes, descriptors beyond the standard three, signals and
// named pipes are at hand; the tests that need them skip elsewhere, saying so.
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
inline constexpr bool posix_processes = false;
#else
inline constexpr bool posix_processes = true;
#endif

// The platform the tests were built for, as a skip names it.
#if defined(_WIN32)
inline constexpr const char* test_platform = "Windows";
#elif defined(__EMSCRIPTEN__)
inline constexpr const char* test_platform = "WebAssembly under node";
#else
inline constexpr const char* test_platform = "POSIX";
#endif

// Ends the test with a skip that names what it needs, where POSIX's processes are not at hand.
// A macro, since GTEST_SKIP returns from the test itself.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define SKIP_WITHOUT_POSIX(needs)                                                           \
    do {                                                                                    \
        if (!posix_processes)                                                               \
            GTEST_SKIP() << "needs " << (needs) << ", which " << test_platform << " lacks"; \
    } while (false)

// Whether GoogleTest's own capture of standard output works here: it duplicates descriptor 1,
// which emscripten's standard streams under node cannot be (the tests that link the test
// helpers point standard output at a file through stdout_to_file instead, which works there).
#if defined(__EMSCRIPTEN__)
inline constexpr bool gtest_captures_stdout = false;
#else
inline constexpr bool gtest_captures_stdout = true;
#endif

// Ends the test with a skip where GoogleTest cannot catch standard output; a macro, as above.
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define SKIP_WITHOUT_GTEST_STDOUT_CAPTURE()                                               \
    do {                                                                                  \
        if (!gtest_captures_stdout)                                                       \
            GTEST_SKIP() << "needs GoogleTest's capture of standard output (dup), which " \
                         << test_platform << " lacks";                                    \
    } while (false)

// How the system says why a directory cannot be read as a file: Windows will not open one.
#if defined(_WIN32)
inline constexpr const char* directory_reason = "Permission denied";
#else
inline constexpr const char* directory_reason = "Is a directory";
#endif

// What a started program is handed beyond its arguments.
struct SpawnSetting {
    std::string stdout_path;  // standard output goes into this file, which is emptied first
    std::string stderr_path;  // standard error likewise; empty: it goes with standard output
    const Bytes* piped_input = nullptr;    // written into a pipe the program reads, then closed
    int piped_fd = 0;                      // where the program holds that pipe: 0, or 3 (POSIX)
    std::vector<std::string> environment;  // "NAME=value" entries that win over the test's own
    // POSIX only: a descriptor of the test's that becomes standard input (-1: the null device),
    // one that becomes descriptor 3, and descriptors the program starts without.
    int stdin_fd = -1;
    int fd3 = -1;
    std::vector<int> closed;
};

// Starts argv[0] (a path, or a name looked up in PATH) with these arguments and this setting,
// feeds its pipe, and waits for it to end. Answers its exit status, or 128 + the signal that
// ended it, or 127 when it could not be started.
int spawn_and_wait(const std::vector<std::string>& argv, const SpawnSetting& setting);

// Starts the program with its standard output into a pipe, of which the test reads `take`
// bytes into `read` and then closes its end, as `| head -c` does; standard error goes to
// stderr_path. Answers the program's exit status. Windows only: POSIX's tests do this with
// signals of their own.
int spawn_into_closing_pipe(const std::vector<std::string>& argv, std::size_t take,
                            const std::string& stderr_path, std::string& read);

// Makes a named pipe at fifo_path, starts the program, whose arguments name the pipe, writes the
// bytes into it, and waits for the program; the pipe is removed. POSIX only.
int spawn_through_fifo(const std::vector<std::string>& argv, const SpawnSetting& setting,
                       const std::string& fifo_path, const Bytes& input);

// Points descriptor 1, standard output, at a file, emptied, which takes bytes as they come (on
// Windows too); answers a copy of the descriptor it had (under node, where the standard
// streams cannot be copied, a mark that standard output's stream was put aside), or -1.
int stdout_to_file(const std::string& path);

// Points descriptor 1 back where the copy stood, and closes the copy.
void stdout_back(int saved);

// The same for descriptor 2, standard error.
int stderr_to_file(const std::string& path);
void stderr_back(int saved);

// Answers the text a program printed on one of its streams with its lines ended by LF alone. On
// Windows each line of text ends in CR LF, and the CR goes; a line ending in LF alone fails the
// test, naming the stream. Elsewhere the text is answered as it is.
std::string platform_text(const std::string& text, const char* stream);
