#include "tests/test_platform.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif !defined(_WIN32)
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The test's own environment with the setting's entries in front, each name once: a setting's
// entry wins over the test's own of the same name.
std::vector<std::string> merged_environment(const std::vector<std::string>& own,
                                            const std::vector<std::string>& setting)
{
    std::vector<std::string> merged = setting;
    for (const std::string& entry : own) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool overridden = false;
        for (const std::string& s : setting) overridden = overridden || s.rfind(name, 0) == 0;
        if (!overridden && !name.empty()) merged.push_back(entry);
    }
    return merged;
}

// Refuses what only POSIX can hand a program, where the tests do not run on POSIX.
[[maybe_unused]] void expect_portable(const SpawnSetting& setting)
{
    if (setting.stdin_fd >= 0 || setting.fd3 >= 0 || !setting.closed.empty() ||
        (setting.piped_input != nullptr && setting.piped_fd != 0))
        throw std::runtime_error("descriptors handed to a program are POSIX's only");
}

}  // namespace

#if defined(__EMSCRIPTEN__)
// Node's file system under emscripten cannot duplicate the standard streams, which have no file
// behind them, but it opens a file onto a chosen descriptor: the standard stream's stream is put
// aside while the file takes its descriptor, then put back. The bodies are JavaScript.
// clang-format off
// NOLINTNEXTLINE: the body is JavaScript
EM_JS(int, node_stream_to_file, (int fd, const char* path), {
    globalThis.pcgdumpSavedStreams = globalThis.pcgdumpSavedStreams || {};
    globalThis.pcgdumpSavedStreams[fd] = FS.streams[fd];
    try {
        FS.streams[fd] = null;
        FS.open(UTF8ToString(path), 577, 384, fd);
        return fd;
    } catch (e) {
        FS.streams[fd] = globalThis.pcgdumpSavedStreams[fd];
        return -1;
    }
});
// NOLINTNEXTLINE: the body is JavaScript
EM_JS(void, node_stream_back, (int fd), {
    try { FS.close(FS.streams[fd]); } catch (e) {}
    FS.streams[fd] = globalThis.pcgdumpSavedStreams[fd];
});
// clang-format on
#endif

namespace {

// Points a standard stream's descriptor at a file, emptied; answers a copy of the descriptor
// it had (under node a mark that its stream was put aside), or -1.
int stream_to_file(int fd, std::FILE* stream, const std::string& path)
{
    (void)std::fflush(stream);
#if defined(__EMSCRIPTEN__)
    return node_stream_to_file(fd, path.c_str());
#else
#if defined(_WIN32)
    constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_BINARY;
#else
    constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC;
#endif
    const int saved = dup(fd);
    const int file = open(path.c_str(), flags, 0600);
    if (saved < 0 || file < 0) {
        if (saved >= 0) (void)close(saved);
        if (file >= 0) (void)close(file);
        return -1;
    }
    (void)dup2(file, fd);
    (void)close(file);
    return saved;
#endif
}

// Points the standard stream's descriptor back where the copy stood, and closes the copy.
void stream_back(int fd, std::FILE* stream, int saved)
{
    (void)std::fflush(stream);
#if defined(__EMSCRIPTEN__)
    (void)saved;
    node_stream_back(fd);
#else
    (void)dup2(saved, fd);
    (void)close(saved);
#endif
}

}  // namespace

int stdout_to_file(const std::string& path) { return stream_to_file(1, stdout, path); }

void stdout_back(int saved) { stream_back(1, stdout, saved); }

int stderr_to_file(const std::string& path) { return stream_to_file(2, stderr, path); }

void stderr_back(int saved) { stream_back(2, stderr, saved); }

std::string platform_text(const std::string& text, const char* stream)
{
#if defined(_WIN32)
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r'))
            ADD_FAILURE() << "a line of " << stream << " ends in LF without CR, at byte " << at;
        lines.push_back(text[at]);
    }
    return lines;
#else
    (void)stream;
    return text;
#endif
}

#if defined(_WIN32)

// ---- Windows ------------------------------------------------------------------------------------

namespace {

// Quotes one argument as the C runtime's parser of a command line reads it back.
std::string quoted(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(2 * backslashes, '\\');
    out.push_back('"');
    return out;
}

// Opens a file for a child's stream, inheritable, emptied.
HANDLE open_for_child(const std::string& path, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE handle =
        CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
    return handle;
}

// The environment block of a child: the test's own with the setting's entries in front.
std::string environment_block(const std::vector<std::string>& setting)
{
    std::vector<std::string> own;
    char* const strings = GetEnvironmentStringsA();
    for (const char* e = strings; *e != '\0'; e += std::strlen(e) + 1) own.emplace_back(e);
    FreeEnvironmentStringsA(strings);
    std::string block;
    for (const std::string& entry : merged_environment(own, setting)) {
        block += entry;
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

}  // namespace

int spawn_and_wait(const std::vector<std::string>& argv, const SpawnSetting& setting)
{
    expect_portable(setting);
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + quoted(a);

    HANDLE input_write = nullptr;
    HANDLE input = nullptr;
    if (setting.piped_input != nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (CreatePipe(&input, &input_write, &inherit, 0) == 0)
            throw std::runtime_error("CreatePipe failed");
        // Only the child's end is inherited.
        SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
    } else {
        input = open_for_child("NUL", false);
    }
    const HANDLE output = open_for_child(setting.stdout_path, true);
    HANDLE error = nullptr;
    if (setting.stderr_path.empty())
        DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &error, 0, TRUE,
                        DUPLICATE_SAME_ACCESS);
    else
        error = open_for_child(setting.stderr_path, true);

    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = output;
    start.hStdError = error;
    PROCESS_INFORMATION process{};
    std::string environment = environment_block(setting.environment);
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                        environment.data(), nullptr, &start, &process);
    CloseHandle(input);
    CloseHandle(output);
    CloseHandle(error);
    if (started == 0) {
        if (input_write != nullptr) CloseHandle(input_write);
        return 127;
    }
    if (input_write != nullptr) {
        // A program that goes without reading everything ends the writing.
        const Bytes& bytes = *setting.piped_input;
        std::size_t done = 0;
        while (done < bytes.size()) {
            DWORD written = 0;
            const auto part =
                static_cast<DWORD>(bytes.size() - done < 65536 ? bytes.size() - done : 65536);
            if (WriteFile(input_write, bytes.data() + done, part, &written, nullptr) == 0) break;
            done += written;
        }
        CloseHandle(input_write);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

int spawn_through_fifo(const std::vector<std::string>& /*argv*/, const SpawnSetting& /*setting*/,
                       const std::string& /*fifo_path*/, const Bytes& /*input*/)
{
    throw std::runtime_error("named pipes at a path are POSIX's only");
}

int spawn_into_closing_pipe(const std::vector<std::string>& argv, std::size_t take,
                            const std::string& stderr_path, std::string& read)
{
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + quoted(a);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    if (CreatePipe(&reader, &writer, &inherit, 0) == 0)
        throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
    const HANDLE input = open_for_child("NUL", false);
    const HANDLE error = open_for_child(stderr_path, true);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = input;
    start.hStdOutput = writer;
    start.hStdError = error;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &start, &process);
    CloseHandle(input);
    CloseHandle(writer);
    CloseHandle(error);
    if (started == 0) {
        CloseHandle(reader);
        return 127;
    }
    std::string buffer(take, '\0');
    std::size_t got = 0;
    while (got < take) {
        DWORD n = 0;
        if (ReadFile(reader, buffer.data() + got, static_cast<DWORD>(take - got), &n, nullptr) ==
                0 ||
            n == 0)
            break;
        got += n;
    }
    read = buffer.substr(0, got);
    CloseHandle(reader);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

#elif defined(__EMSCRIPTEN__)

// ---- WebAssembly under node -------------------------------------------------------------------

namespace {

// Runs a program through node's child processes and answers its status, as spawn_and_wait
// does. The arguments and the environment's entries each come as one text, split at the
// separator; a program whose path ends in ".js" is a WebAssembly build, which node itself runs.
// NOLINTNEXTLINE: the body is JavaScript
EM_JS(int, node_spawn,
      (const char* argv, const char* environment, const char* out_path, const char* err_path,
       const unsigned char* input, int input_size, int piped),
      {
          const child = require('child_process');
          const fs = require('fs');
          const separator = String.fromCharCode(31);
          const args = UTF8ToString(argv).split(separator);
          const env = Object.assign({}, process.env);
          const entries = UTF8ToString(environment);
          if (entries.length > 0) {
              for (const entry of entries.split(separator)) {
                  const at = entry.indexOf('=');
                  env[entry.substring(0, at)] = entry.substring(at + 1);
              }
          }
          let program = args.shift();
          if (program.endsWith('.js')) {
              args.unshift(program);
              program = process.execPath;
          }
          const out = fs.openSync(UTF8ToString(out_path), 'w');
          const errPath = UTF8ToString(err_path);
          const err = errPath.length > 0 ? fs.openSync(errPath, 'w') : out;
          const options = {stdio : [ piped ? 'pipe' : 'ignore', out, err ], env : env};
          if (piped) options.input = Buffer.from(HEAPU8.slice(input, input + input_size));
          const run = child.spawnSync(program, args, options);
          fs.closeSync(out);
          if (err != out) fs.closeSync(err);
          if (run.error && run.error.code != 'EPIPE') return 127;
          if (run.signal) return 128 + require('os').constants.signals[run.signal];
          return run.status;
      });

// The texts joined by the separator node_spawn splits at.
std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts) out += (out.empty() ? "" : "\x1f") + t;
    return out;
}

}  // namespace

int spawn_and_wait(const std::vector<std::string>& argv, const SpawnSetting& setting)
{
    expect_portable(setting);
    const Bytes none;
    const Bytes& input = setting.piped_input != nullptr ? *setting.piped_input : none;
    return node_spawn(joined(argv).c_str(), joined(setting.environment).c_str(),
                      setting.stdout_path.c_str(), setting.stderr_path.c_str(), input.data(),
                      static_cast<int>(input.size()), setting.piped_input != nullptr ? 1 : 0);
}

int spawn_through_fifo(const std::vector<std::string>& /*argv*/, const SpawnSetting& /*setting*/,
                       const std::string& /*fifo_path*/, const Bytes& /*input*/)
{
    throw std::runtime_error("named pipes at a path are POSIX's only");
}

#else

// ---- POSIX --------------------------------------------------------------------------------------

namespace {

// A started program: its process, and the test's end of its pipe, if it has one.
struct Started {
    pid_t pid = 0;
    int pipe_end = -1;
};

// Starts the program; answers pid 0 when it could not be started.
Started start(const std::vector<std::string>& argv, const SpawnSetting& setting)
{
    Started started;
    int pipe_fds[2] = {-1, -1};
    // Both ends close on exec; the program gets its own copy of the read end.
    if (setting.piped_input != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2 failed");
    const int stdin_fd =
        setting.piped_input != nullptr && setting.piped_fd == 0 ? pipe_fds[0] : setting.stdin_fd;
    const int fd3 =
        setting.piped_input != nullptr && setting.piped_fd == 3 ? pipe_fds[0] : setting.fd3;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, setting.stdout_path.c_str(), O_WRONLY | O_TRUNC,
                                     0);
    if (setting.stderr_path.empty())
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, setting.stderr_path.c_str(),
                                         O_WRONLY | O_TRUNC, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    for (const int fd : setting.closed) posix_spawn_file_actions_addclose(&actions, fd);

    std::vector<std::string> argv_text = argv;
    std::vector<char*> args;
    args.reserve(argv_text.size() + 1);
    for (std::string& a : argv_text) args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<std::string> own;
    for (char** e = environ; *e != nullptr; ++e) own.emplace_back(*e);
    std::vector<std::string> env_text = merged_environment(own, setting.environment);
    std::vector<char*> env;
    env.reserve(env_text.size() + 1);
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    const int rc = posix_spawnp(&started.pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    started.pipe_end = pipe_fds[1];
    if (rc != 0) started.pid = 0;
    return started;
}

// Writes all of the bytes to a descriptor, as far as a reader takes them: a program that goes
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

// Waits for a started program and answers its status.
int finish(const Started& started)
{
    int wstatus = 0;
    waitpid(started.pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

}  // namespace

int spawn_and_wait(const std::vector<std::string>& argv, const SpawnSetting& setting)
{
    const Started started = start(argv, setting);
    if (started.pipe_end >= 0) {
        if (started.pid != 0) write_to(started.pipe_end, *setting.piped_input);
        close(started.pipe_end);
    }
    return started.pid != 0 ? finish(started) : 127;
}

int spawn_through_fifo(const std::vector<std::string>& argv, const SpawnSetting& setting,
                       const std::string& fifo_path, const Bytes& input)
{
    if (mkfifo(fifo_path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    const Started started = start(argv, setting);
    if (started.pid == 0) {
        unlink(fifo_path.c_str());
        return 127;
    }
    // The open waits for the program to open its end.
    const int fd = open(fifo_path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
        write_to(fd, input);
        close(fd);
    }
    const int status = finish(started);
    unlink(fifo_path.c_str());
    return status;
}

#endif
