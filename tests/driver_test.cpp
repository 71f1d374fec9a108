// The command line and the dump sequence, end to end: arguments, the files that make no
// report, exit statuses and output errors.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/diff_support.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

TEST(Driver, WithoutAnArgumentPrintsNothing)
{
    const ToolRun run = run_pcgdump({});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 2);
}

TEST(Driver, DumpsOnlyTheFirstOfSeveralFiles)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({file.path(), "/nonexistent/second.pcg", "third"});
    EXPECT_EQ(run.out, report_title(file.path()) + "0 PROGRAM NAMES: \n\n" + empty_later_listings);
    EXPECT_EQ(run.err,
              "pcgdump: arguments after the file are ignored: '/nonexistent/second.pcg' 'third'\n");
    EXPECT_EQ(run.status, 0);
}

TEST(Driver, ReportsFilesThatMakeNoReport)
{
    Bytes short_header = PcgImage().bytes;
    short_header.resize(87);
    Bytes lower_case = PcgImage().bytes;
    lower_case[0] = 'k';
    lower_case[1] = 'o';
    lower_case[2] = 'r';
    lower_case[3] = 'g';
    Bytes other = PcgImage().bytes;
    other[3] = 'X';
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"87 bytes", short_header},
        {"lower-case magic", lower_case},
        {"other magic", other},
    };
    for (const Case& c : cases) {
        expect_not_pcg(c.bytes, c.what);
    }
}

TEST(Driver, ReportsAPathThatCannotBeOpenedOrRead)
{
    const ToolRun missing = dump("/nonexistent/file.pcg");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "/nonexistent/file.pcg: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);

    // A directory opens but cannot be read: the reason, not a verdict on its contents.
    const std::string dir = temp_dir();
    const ToolRun directory = dump(dir);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, dir + ": " + directory_reason + "\n");
    EXPECT_EQ(directory.status, 1);
}

TEST(Driver, An88ByteHeaderAloneMakesAnEmptyReport)
{
    expect_dump(PcgImage().bytes, "0 PROGRAM NAMES: \n\n" + empty_later_listings, 0,
                "the header alone");
}

TEST(Driver, WriteErrorIsReportedOnce)
{
#if !defined(__linux__)
    GTEST_SKIP() << "needs /dev/full, a device that is always full, which only Linux has";
#endif
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({file.path()}, "/dev/full");
    EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n");
    EXPECT_EQ(run.status, 1);
}

// A report far larger than any buffer meets the full disk on many writes; the message comes once.
TEST(Driver, AWriteErrorOnTheWholeDemoIsReportedOnce)
{
#if !defined(__linux__)
    GTEST_SKIP() << "needs /dev/full, a device that is always full, which only Linux has";
#endif
    const ToolRun run = run_pcgdump({demo_path()}, "/dev/full");
    EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n");
    EXPECT_EQ(run.status, 1);
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
struct PipeRun {
    std::string read;  // what the reader took before it went away
    std::string err;
    int wstatus = 0;
};

// Dumps a file into a pipe whose reader takes `take` bytes and closes its end, as `| head -c`
// does; with take 0 the reader is gone before the tool starts. The tool starts with SIGPIPE at
// its default, as under a shell, or ignored when sigpipe_ignored is set, as some shells and
// supervisors start their children.
PipeRun dump_into_pipe(const std::string& path, std::size_t take, bool sigpipe_ignored)
{
    PipeRun result;
    const std::string err_path = temp_path("pipe-err");
    int pipe_fds[2];
    EXPECT_EQ(pipe(pipe_fds), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (!sigpipe_ignored) sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    // An ignored signal stays ignored across exec: ignore it here while the child starts.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigpipe_ignored) sigaction(SIGPIPE, &ignore, &previous);

    if (take == 0) close(pipe_fds[0]);  // nobody will read
    std::string bin = PCGDUMP_BIN;
    std::string file = path;
    char* argv[] = {bin.data(), file.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, bin.c_str(), &actions, &attr, argv, environ);
    if (sigpipe_ignored) sigaction(SIGPIPE, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(pipe_fds[1]);
    EXPECT_EQ(spawned, 0);

    if (take > 0) {
        std::string buffer(take, '\0');
        std::size_t got = 0;
        while (got < take) {
            const ssize_t n = read(pipe_fds[0], buffer.data() + got, take - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        result.read = buffer.substr(0, got);
        close(pipe_fds[0]);
    }
    waitpid(pid, &result.wstatus, 0);

    result.err = read_whole(err_path);
    unlink(err_path.c_str());
    return result;
}
#endif

// A reader that goes away ends the tool without a message.
TEST(Driver, AClosedPipeEndsSilently)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a pipe whose reader goes away, and SIGPIPE");
#else
    TempFile file(PcgImage().bytes);
    const PipeRun run = dump_into_pipe(file.path(), 0, false);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(WIFSIGNALED(run.wstatus) || WEXITSTATUS(run.wstatus) != 0);
#endif
}

// The reader's going away ends the tool without a word: by the signal, as under a shell, or,
// where the signal is ignored, through the failed write, which counts as output that could not
// be written. The file is the generator's, whose report of some megabytes outgrows the pipe
// and the tool's buffer together, so that the tool is still writing when the reader goes.
TEST(Driver, AReaderThatStopsAfterTenBytesEndsTheToolSilently)
{
#if defined(_WIN32)
    // Windows has no SIGPIPE: the failed write ends the run, as where the signal is ignored.
    const std::string path = temp_path("pipe-large");
    ASSERT_EQ(run_program({PCG_GENERATE_BIN, "--size", "1000000", path}).status, 0);
    const std::string err_path = temp_path("pipe-err");
    std::string read;
    const int status = spawn_into_closing_pipe({PCGDUMP_BIN, path}, 10, err_path, read);
    std::remove(path.c_str());
    EXPECT_EQ(read, "\r\nKORG PCG");
    EXPECT_EQ(read_whole(err_path), "");
    EXPECT_EQ(status, 1);
    std::remove(err_path.c_str());
#elif defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a pipe whose reader goes away, and SIGPIPE");
#else
    const std::string path =
        testing::TempDir() + "pcgdump-pipe-" + std::to_string(getpid()) + ".pcg";
    const std::string command = std::string(PCG_GENERATE_BIN) + " --size 1000000 '" + path + "'";
    // The project's own generator, at its build path, on a path the test made.
    ASSERT_EQ(std::system(command.c_str()), 0);  // NOLINT(cert-env33-c)
    const PipeRun by_signal = dump_into_pipe(path, 10, false);
    EXPECT_EQ(by_signal.read, "\nKORG PCG ");
    EXPECT_EQ(by_signal.err, "");
    EXPECT_TRUE(WIFSIGNALED(by_signal.wstatus) && WTERMSIG(by_signal.wstatus) == SIGPIPE)
        << by_signal.wstatus;

    const PipeRun by_error = dump_into_pipe(path, 10, true);
    std::remove(path.c_str());
    EXPECT_EQ(by_error.read, "\nKORG PCG ");
    EXPECT_EQ(by_error.err, "");
    EXPECT_TRUE(WIFEXITED(by_error.wstatus)) << by_error.wstatus;
    EXPECT_EQ(WEXITSTATUS(by_error.wstatus), 1);
#endif
}

}  // namespace
