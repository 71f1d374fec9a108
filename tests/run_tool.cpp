#include "tests/run_tool.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// Answers whether a run with these arguments prints text, which Windows writes with CR LF line
// ends, or bytes: the JSON documents, the page and the file of -r. The options are read as the tool
// reads them, up to "--" or the file.
bool prints_text(const std::vector<std::string>& args)
{
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& a = args[at];
        if (a == "--" || a.size() < 2 || a[0] != '-') break;
        if (a == "--json" || a == "--html" || a == "-r" || a == "--revert") return false;
        if (a == "--program" || a == "-o" || a == "--output") ++at;  // its argument
    }
    return true;
}

// The setting as the spawner takes it, with the tool's streams at these paths.
SpawnSetting spawn_setting(const ToolSetting& setting, const std::string& out_path,
                           const std::string& err_path)
{
    SpawnSetting spawn;
    spawn.stdin_fd = setting.stdin_fd;
    spawn.fd3 = setting.fd3;
    spawn.closed = setting.closed;
    spawn.stdout_path = out_path;
    spawn.stderr_path = err_path;
    spawn.environment = setting.environment;
    return spawn;
}

// Collects what a run did, its streams read back from their files, which go.
ToolRun collect(const std::vector<std::string>& args, const ToolSetting& setting, int status,
                const std::string& out_path, const std::string& err_path)
{
    ToolRun run;
    run.status = status;
    if (setting.stdout_path == nullptr) {
        run.raw_out = read_whole(out_path);
        run.out = prints_text(args) ? platform_text(run.raw_out, "standard output") : run.raw_out;
        (void)std::remove(out_path.c_str());
    }
    run.err = platform_text(read_whole(err_path), "standard error");
    (void)std::remove(err_path.c_str());
    return run;
}

// The tool's command line: its path, then the arguments.
std::vector<std::string> tool_argv(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{PCGDUMP_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

ToolRun run_pcgdump(const std::vector<std::string>& args, const ToolSetting& setting)
{
    const std::string out_path =
        setting.stdout_path != nullptr ? setting.stdout_path : temp_path("out");
    const std::string err_path = temp_path("err");
    const int status = spawn_and_wait(tool_argv(args), spawn_setting(setting, out_path, err_path));
    return collect(args, setting, status, out_path, err_path);
}

ToolRun run_pcgdump(const std::vector<std::string>& args, const char* stdout_path)
{
    ToolSetting setting;
    setting.stdout_path = stdout_path;
    return run_pcgdump(args, setting);
}

ToolRun run_pcgdump_piped(const std::vector<std::string>& args, const Bytes& input, int fd,
                          const ToolSetting& setting)
{
    const std::string out_path =
        setting.stdout_path != nullptr ? setting.stdout_path : temp_path("out");
    const std::string err_path = temp_path("err");
    SpawnSetting spawn = spawn_setting(setting, out_path, err_path);
    spawn.piped_input = &input;
    spawn.piped_fd = fd;
    const int status = spawn_and_wait(tool_argv(args), spawn);
    return collect(args, setting, status, out_path, err_path);
}

ToolRun run_pcgdump_fifo(const std::vector<std::string>& args, const std::string& fifo_path,
                         const Bytes& input)
{
    const ToolSetting setting;
    const std::string out_path = temp_path("out");
    const std::string err_path = temp_path("err");
    const int status = spawn_through_fifo(
        tool_argv(args), spawn_setting(setting, out_path, err_path), fifo_path, input);
    return collect(args, setting, status, out_path, err_path);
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
