#include "tests/run_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace pcgdump;

ToolRun run_pcgdump(const std::vector<std::string>& args, const char* stdout_path)
{
    const std::string out_path = stdout_path != nullptr ? stdout_path : temp_path("out");
    const std::string err_path = temp_path("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);

    std::vector<std::string> argv_text{PCGDUMP_BIN};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, PCGDUMP_BIN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("posix_spawn failed");

    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ToolRun run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (stdout_path == nullptr) {
        run.out = read_whole(out_path);
        unlink(out_path.c_str());
    }
    run.err = read_whole(err_path);
    unlink(err_path.c_str());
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
    EXPECT_EQ(run.err, "") << what;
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
