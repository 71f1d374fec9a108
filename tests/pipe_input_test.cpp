// Input that cannot seek, end to end: standard input through "-", /dev/stdin on a pipe, a
// descriptor as a shell's process substitution hands it over, and a named pipe all print what
// the same bytes print from a file on disk, and the copy they are read from is made and goes
// without a trace or says why it could not be.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// The text with every occurrence of one path put in place of another.
std::string with_path(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// Every file of the fuzzers' regression corpus, the label library's inputs among them, which
// make no report, and the demo.
std::vector<std::string> corpus_and_demo()
{
    std::vector<std::string> paths;
    const std::filesystem::path dir = std::string(PCGDUMP_SOURCE_DIR) + "/fuzz/regression";
    for (const std::filesystem::directory_entry& e :
         std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    paths.push_back(demo_path());
    return paths;
}

// Expects a run on a pipe to print, say and answer what the run on the file did, the path
// the pipe was named by standing in the file's place.
void expect_as_from_disk(const ToolRun& piped, const ToolRun& disk, const std::string& file,
                         const std::string& pipe_name, const std::string& what)
{
    EXPECT_TRUE(piped.out == with_path(disk.out, file, pipe_name)) << what << "\n"
                                                                   << piped.out.substr(0, 300);
    EXPECT_EQ(piped.err, with_path(disk.err, file, pipe_name)) << what;
    EXPECT_EQ(piped.status, disk.status) << what;
}

TEST(PipeInput, EveryCorpusFileAndTheDemoPrintAsFromDisk)
{
    const std::vector<std::string> files = corpus_and_demo();
    ASSERT_GT(files.size(), 70u);
    std::map<int, int> statuses_seen;
    for (const std::string& file : files) {
        const Bytes bytes = read_bytes(file);
        const ToolRun disk = dump(file);
        ++statuses_seen[disk.status];
        expect_as_from_disk(run_pcgdump_piped({"-"}, bytes), disk, file, "-", file + " into -");
        // The names by which POSIX reaches a descriptor as a file.
        if (!posix_processes) continue;
        expect_as_from_disk(run_pcgdump_piped({"/dev/stdin"}, bytes), disk, file, "/dev/stdin",
                            file + " into /dev/stdin");
        expect_as_from_disk(run_pcgdump_piped({"/dev/fd/3"}, bytes, 3), disk, file, "/dev/fd/3",
                            file + " into /dev/fd/3");
    }
    // The corpus holds complete reports, cut ones and files that make none.
    EXPECT_GT(statuses_seen[0], 0);
    EXPECT_GT(statuses_seen[1], 0);
    EXPECT_GT(statuses_seen[3], 0);
}

TEST(PipeInput, ANamedPipePrintsAsFromDisk)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a named pipe at a path");
#else
    const std::string fifo = temp_path("fifo");
    unlink(fifo.c_str());
    const ToolRun disk = dump(demo_path());
    expect_as_from_disk(run_pcgdump_fifo({fifo}, fifo, demo_bytes()), disk, demo_path(), fifo,
                        "the demo through a named pipe");
#endif
}

TEST(PipeInput, OptionsChooseFromAPipeAsFromDisk)
{
    const std::vector<std::vector<std::string>> option_sets = {
        {"--program", "D23"},
        {"--names", "--program", "Dr8"},
        {"--drums"},
        {"--program", "D11", "--program", "Dr9"},  // Dr9 is not in the demo
    };
    for (const std::vector<std::string>& options : option_sets) {
        std::vector<std::string> from_disk = options;
        from_disk.push_back(demo_path());
        std::vector<std::string> from_pipe = options;
        from_pipe.emplace_back("-");
        expect_as_from_disk(run_pcgdump_piped(from_pipe, demo_bytes()), run_pcgdump(from_disk),
                            demo_path(), "-", options.back());
    }
}

TEST(PipeInput, AFileAsStandardInputIsReadInPlace)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a descriptor of the test's handed to the tool as standard input");
#else
    const int fd = open(demo_path().c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    ToolSetting setting;
    setting.stdin_fd = fd;
    setting.environment = {"TMPDIR=/nonexistent/pcgdump-tmp"};  // no copy is needed
    const ToolRun run = run_pcgdump({"-"}, setting);
    close(fd);
    expect_as_from_disk(run, dump(demo_path()), demo_path(), "-", "the demo as standard input");
#endif
}

// A directory of its own for one test's temporary files, removed with what it holds.
class TempDirectory {
public:
    TempDirectory() : path_(temp_path("tmpdir"))
    {
        std::error_code error;
        std::filesystem::remove(path_, error);
        if (!std::filesystem::create_directory(path_, error)) path_.clear();
    }
    ~TempDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(PipeInput, TheCopyGoesInTmpdirAndLeavesNothingBehind)
{
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    ToolSetting setting;
    setting.environment = {"TMPDIR=" + dir.path()};
    const ToolRun run = run_pcgdump_piped({"-"}, demo_bytes(), 0, setting);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A directory that will not take the copy is named. Windows keeps no such mode of a
    // directory.
    if (!posix_processes) return;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    if (geteuid() != 0) {
        const ToolRun refused = run_pcgdump_piped({"-"}, demo_bytes(), 0, setting);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "pcgdump: cannot make a temporary file in " + dir.path() +
                                   ": Permission denied\n");
        EXPECT_EQ(refused.status, 1);
    }
    chmod(dir.path().c_str(), 0700);
#endif
}

TEST(PipeInput, ACopyThatCannotBeMadeIsReported)
{
    ToolSetting setting;
    setting.environment = {"TMPDIR=/nonexistent/pcgdump-tmp"};
    const ToolRun run = run_pcgdump_piped({"-"}, demo_bytes(), 0, setting);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pcgdump: cannot make a temporary file in /nonexistent/pcgdump-tmp: No such file "
              "or directory\n");
    EXPECT_EQ(run.status, 1);
}

// The tool's files may grow to 4 KiB, and a write beyond fails instead of raising SIGXFSZ:
// the demo's copy, 14 KiB, cannot be written whole. Both settings carry over to the tool.
TEST(PipeInput, ACopyThatCannotBeWrittenIsReported)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a limit on the size of the files a process writes");
#else
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);

    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    ToolSetting setting;
    setting.stdin_fd = pipe_fds[0];
    setting.environment = {"TMPDIR=" + dir.path()};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    sigaction(SIGXFSZ, &ignore, &previous);
    // The demo fits in the pipe's buffer: it is all written before the tool starts.
    const Bytes demo = demo_bytes();
    ASSERT_EQ(write(pipe_fds[1], demo.data(), demo.size()), static_cast<ssize_t>(demo.size()));
    close(pipe_fds[1]);
    const ToolRun run = run_pcgdump({"-"}, setting);
    sigaction(SIGXFSZ, &previous, nullptr);
    setrlimit(RLIMIT_FSIZE, &before);
    close(pipe_fds[0]);

    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pcgdump: cannot write a temporary file in " + dir.path() + ": File too large\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
#endif
}

TEST(PipeInput, APipeThatCannotBeReadIsReported)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("the write end of a pipe handed to the tool as standard input");
#else
    // Standard input is the end of a pipe that only writes.
    int pipe_fds[2];
    ASSERT_EQ(pipe2(pipe_fds, O_CLOEXEC), 0);
    ToolSetting setting;
    setting.stdin_fd = pipe_fds[1];
    const ToolRun run = run_pcgdump({"-"}, setting);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "-: Bad file descriptor\n");
    EXPECT_EQ(run.status, 1);
#endif
}

TEST(PipeInput, AClosedStandardStreamIsReported)
{
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    SKIP_WITHOUT_POSIX("a tool started without one of its standard streams");
#else
    // Without standard input there is nothing to read.
    ToolSetting without_input;
    without_input.closed = {0};
    const ToolRun no_input = run_pcgdump({"-"}, without_input);
    EXPECT_EQ(no_input.out, "");
    EXPECT_EQ(no_input.err, "-: Bad file descriptor\n");
    EXPECT_EQ(no_input.status, 1);

    // Without standard output the report cannot be written, though the copy can.
    TempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    ToolSetting without_output;
    without_output.closed = {1};
    without_output.environment = {"TMPDIR=" + dir.path()};
    const ToolRun no_output = run_pcgdump_piped({"-"}, demo_bytes(), 0, without_output);
    EXPECT_EQ(no_output.err, "pcgdump: write error: Bad file descriptor\n");
    EXPECT_EQ(no_output.status, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
#endif
}

}  // namespace
