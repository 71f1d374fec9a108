// The tool only reads its file: a file that may not be written dumps as usual, and no run, on a
// good file or a bad one, changes the file's bytes, mode or times.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// What a write to the file, or a change of its mode, would show in. Windows keeps no time of
// the last change of a file's status: there the modification time and the mode tell.
struct FileState {
    Bytes bytes;
    std::filesystem::perms mode = std::filesystem::perms::none;
    std::filesystem::file_time_type modified{};
#if !defined(_WIN32)
    timespec changed{};
#endif
};

FileState state_of(const std::string& path)
{
    FileState state{read_bytes(path), std::filesystem::status(path).permissions(),
                    std::filesystem::last_write_time(path)};
#if !defined(_WIN32)
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    state.changed = st.st_ctim;
#endif
    return state;
}

void expect_unchanged(const FileState& before, const std::string& path, const std::string& what)
{
    const FileState after = state_of(path);
    EXPECT_TRUE(after.bytes == before.bytes) << what << ": the bytes changed";
    EXPECT_TRUE(after.mode == before.mode) << what;
    EXPECT_TRUE(after.modified == before.modified) << what;
#if !defined(_WIN32)
    EXPECT_EQ(after.changed.tv_sec, before.changed.tv_sec) << what;
    EXPECT_EQ(after.changed.tv_nsec, before.changed.tv_nsec) << what;
#endif
}

// Dates the file long ago, so that a write during the run would show as a new modification time
// however coarse the clock.
void date_long_ago(const std::string& path)
{
    std::error_code error;
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20),
        error);
    ASSERT_FALSE(error) << error.message();
}

// The report of a run without its title line, which names the path.
std::string without_title(const ToolRun& run, const std::string& path)
{
    const std::string title = report_title(path);
    EXPECT_EQ(run.out.substr(0, title.size()), title);
    return run.out.substr(title.size());
}

// A file that its owner may only read dumps as it does when writable. (A test run as root may
// still write such a file; the dump must work on it all the same.)
TEST(ReadOnly, AFileWithMode0444DumpsAsUsual)
{
    const Bytes demo = demo_bytes();
    TempFile writable(demo);
    TempFile read_only(demo);
    std::filesystem::permissions(read_only.path(), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);

    const ToolRun usual = dump(writable.path());
    const ToolRun run = dump(read_only.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    const std::string report = without_title(run, read_only.path());
    EXPECT_EQ(report.substr(0, 55), "66 PROGRAM NAMES: \n   D11   A.Piano 1   D12   A.Piano 2");
    const std::string last_line = "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    EXPECT_EQ(report.substr(report.size() - last_line.size()), last_line);
    EXPECT_TRUE(report == without_title(usual, writable.path()));
}

TEST(ReadOnly, NoRunChangesTheFile)
{
    const Bytes demo = demo_bytes();
    PcgImage wild;
    wild.section(names_entry, -1, INT32_MAX);
    wild.section(drums_entry, INT32_MAX, INT32_MAX);
    wild.section(programs_entry, 0, INT32_MAX);
    Bytes lower_case = demo;
    lower_case[0] = 'k';
    Bytes all_ff(4000, 0xFF);
    std::copy(demo.begin(), demo.begin() + 4, all_ff.begin());
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"the demo", demo},
        {"the demo cut inside its drum kits", Bytes(demo.begin(), demo.begin() + 2000)},
        {"87 bytes", Bytes(demo.begin(), demo.begin() + 87)},
        {"a lower-case magic", lower_case},
        {"wild offsets and sizes", wild.bytes},
        {"every byte 0xFF after the magic", all_ff},
    };
    for (const Case& c : cases) {
        for (const int mode : {0444, 0644}) {
            const std::string what = std::string(c.what) + ", mode " + std::to_string(mode);
            TempFile file(c.bytes);
            std::filesystem::permissions(file.path(), static_cast<std::filesystem::perms>(mode));
            date_long_ago(file.path());
            const FileState before = state_of(file.path());
            const ToolRun run = dump(file.path());
            EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 3) << what;
            expect_unchanged(before, file.path(), what);
        }
    }
}

}  // namespace
