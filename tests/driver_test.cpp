// The command line and the dump sequence, end to end: arguments, the files that make no
// report, exit statuses and output errors.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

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
    EXPECT_EQ(run.err, "");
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
        TempFile file(c.bytes);
        const ToolRun run = dump(file.path());
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err, file.path() + " is not a KORG pcg file\n") << c.what;
        EXPECT_EQ(run.status, 1) << c.what;
    }
}

TEST(Driver, ReportsAPathThatCannotBeOpenedOrRead)
{
    const ToolRun missing = dump("/nonexistent/file.pcg");
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "/nonexistent/file.pcg: No such file or directory\n");
    EXPECT_EQ(missing.status, 1);

    // A directory opens but cannot be read: the reason, not a verdict on its contents.
    const std::string dir = testing::TempDir();
    const ToolRun directory = dump(dir);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err, dir + ": Is a directory\n");
    EXPECT_EQ(directory.status, 1);
}

TEST(Driver, An88ByteHeaderAloneMakesAnEmptyReport)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = dump(file.path());
    EXPECT_EQ(run.out, "\nKORG PCG file " + file.path() + "\n\n0 PROGRAM NAMES: \n\n" +
                           empty_later_listings);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST(Driver, WriteErrorIsReportedOnce)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({file.path()}, "/dev/full");
    EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n");
    EXPECT_EQ(run.status, 1);
}

// A reader that goes away ends the tool without a message.
TEST(Driver, AClosedPipeEndsSilently)
{
    TempFile file(PcgImage().bytes);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const std::string err_path = testing::TempDir() + "pcgdump-pipe-err";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The child starts with SIGPIPE at its default, as under a shell.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    close(pipe_fds[0]);  // nobody will read
    std::string bin = PCGDUMP_BIN;
    std::string path = file.path();
    char* argv[] = {bin.data(), path.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, &attr, argv, environ), 0);
    close(pipe_fds[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    struct stat st {};
    ASSERT_EQ(stat(err_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    unlink(err_path.c_str());
    EXPECT_TRUE(WIFSIGNALED(wstatus) || WEXITSTATUS(wstatus) != 0);
}

}  // namespace
