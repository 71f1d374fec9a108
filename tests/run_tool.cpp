#include "tests/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace pcgdump;

namespace {

// A started run of the tool and where its streams go.
struct Started {
    pid_t pid = 0;
    std::string out_path;
    std::string err_path;
};

// Starts pcgdump with these arguments and this setting; the caller feeds it and finishes it.
Started start_pcgdump(const std::vector<std::string>& args, const ToolSetting& setting)
{
    Started started;
    started.out_path = setting.stdout_path != nullptr ? setting.stdout_path : temp_path("out");
    started.err_path = temp_path("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setting.stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, setting.stdin_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, started.out_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, started.err_path.c_str(), O_WRONLY | O_TRUNC, 0);
    if (setting.fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, setting.fd3, 3);
    for (const int fd : setting.closed) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> argv_text{PCGDUMP_BIN};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The setting's entries first, so that they win over the test's own of the same name.
    std::vector<std::string> env_text = setting.environment;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;
    env.reserve(env_text.size() + 1);
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    const int rc =
        posix_spawn(&started.pid, PCGDUMP_BIN, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");
    return started;
}

// Waits for a started run to end and collects what it did.
ToolRun finish_pcgdump(const Started& started, const ToolSetting& setting)
{
    int wstatus = 0;
    waitpid(started.pid, &wstatus, 0);
    ToolRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (setting.stdout_path == nullptr) {
        run.out = read_whole(started.out_path);
        unlink(started.out_path.c_str());
    }
    run.err = read_whole(started.err_path);
    unlink(started.err_path.c_str());
    return run;
}

// Writes all of the bytes to a descriptor, as far as a reader takes them: a tool that goes
// without reading everything ends the writing, with SIGPIPE ignored meanwhile.
void write_to(int fd, const Bytes& bytes)
{
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace

ToolRun run_pcgdump(const std::vector<std::string>& args, const ToolSetting& setting)
{
    return finish_pcgdump(start_pcgdump(args, setting), setting);
}

ToolRun run_pcgdump(const std::vector<std::string>& args, const char* stdout_path)
{
    ToolSetting setting;
    setting.stdout_path = stdout_path;
    return run_pcgdump(args, setting);
}

ToolRun run_pcgdump_piped(const std::vector<std::string>& args, const Bytes& input, int fd,
                          ToolSetting setting)
{
    int pipe_fds[2];
    // Both ends close on exec; the tool gets its own copy of the read end at fd.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    (fd == 3 ? setting.fd3 : setting.stdin_fd) = pipe_fds[0];
    const Started started = start_pcgdump(args, setting);
    close(pipe_fds[0]);
    write_to(pipe_fds[1], input);
    close(pipe_fds[1]);
    return finish_pcgdump(started, setting);
}

ToolRun run_pcgdump_fifo(const std::vector<std::string>& args, const std::string& fifo_path,
                         const Bytes& input)
{
    if (mkfifo(fifo_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    const ToolSetting setting;
    const Started started = start_pcgdump(args, setting);
    // The open waits for the tool to open its end.
    const int fd = open(fifo_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        write_to(fd, input);
        close(fd);
    }
    ToolRun run = finish_pcgdump(started, setting);
    unlink(fifo_path.c_str());
    return run;
}

ToolRun dump(const std::string& path) { return run_pcgdump({path}); }

std::string report_title(const std::string& path) { return "\nKORG PCG file " + path + "\n\n"; }

void expect_dump(const Bytes& bytes, const std::string& after_title, int status,
                 const std::string& what)
{
    TempFile file(bytes);
    const ToolRun run = dump(file.path());
    EXPECT_EQ(run.out, report_title(file.path()) + after_title) << what;
    // A listing that ended early is said on standard error, a line for each section, in words
    // the section messages' own test checks; a complete one is said only of a negative size.
    if (status == 3) {
        EXPECT_NE(run.err, "") << what;
    }
    const std::string start = "pcgdump: " + file.path() + ": the ";
    for (std::size_t at = 0; at < run.err.size();) {
        const std::size_t end = run.err.find('\n', at);
        const std::string line = run.err.substr(at, end - at);
        EXPECT_EQ(line.substr(0, start.size()), start) << what;
        if (status != 3) {
            EXPECT_NE(line.find("is negative"), std::string::npos) << what;
        }
        at = end == std::string::npos ? run.err.size() : end + 1;
    }
    EXPECT_EQ(run.status, status) << what;
}

void expect_not_pcg(const Bytes& bytes, const std::string& what)
{
    TempFile file(bytes);
    const ToolRun run = dump(file.path());
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err, file.path() + " is not a KORG pcg file\n") << what;
    EXPECT_EQ(run.status, 1) << what;
}
