// Replays fuzz inputs through one fuzz entry, as an ordinary test of every build: each argument
// is a file or a directory of files, and each file is handed to the entry in a buffer of exactly
// its size, as the fuzzer hands its inputs. A sanitizer report, a crash or a broken promise of
// the entry ends the run with a failure; the last path named on standard error is the input
// that caused it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Answers the files an argument names: the file itself, or a directory's files in name order.
std::vector<fs::path> inputs_of(const fs::path& path)
{
    std::vector<fs::path> files;
    if (fs::is_directory(path)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
    } else {
        files.push_back(path);
    }
    return files;
}

// Hands one file's bytes to the entry; answers false when the file cannot be read.
bool replay(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that a read past its end is a finding.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::fprintf(stderr, "replaying %s\n", path.string().c_str());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(__EMSCRIPTEN__)
    // The fuzz entries point standard output at the null device, which emscripten's file system
    // under node cannot do: the replay says so and skips.
    (void)argc;
    (void)argv;
    std::fprintf(stderr,
                 "skipped: the fuzz entries need standard output pointed at the null "
                 "device (dup2), which WebAssembly under node lacks\n");
    return 77;
#endif
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE-OR-DIRECTORY...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> more = inputs_of(argv[i]);
        files.insert(files.end(), more.begin(), more.end());
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const fs::path& file : files) {
        if (!replay(file)) {
            std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
            return 1;
        }
    }
    // An empty corpus would pass without testing anything.
    if (files.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    std::fprintf(stderr, "replayed %zu inputs\n", files.size());
    return 0;
}
