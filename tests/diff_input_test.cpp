// The comparison reads its files through the report's input layer: standard input as "-",
// pipes and process substitutions, and files that end early, whose records the other file
// holds are listed and whose records both hold in part are compared as far as both go. Also
// the input layer's refusal of a pipe that is no PCG file before it is copied.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/pcg_format.h"
#include "tests/diff_support.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// The demo cut after 10,000 bytes: 40 whole program records and 52 bytes of the 41st (D61).
Bytes demo_cut_short()
{
    const Bytes demo = demo_bytes();
    return Bytes(demo.begin(), demo.begin() + 10000);
}

TEST(DiffInput, StandardInputAndPipesAreReadAsFilesAre)
{
    const TempFile demo(demo_bytes());
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    const ToolRun from_disk = run_pcgdump({"--diff", old_file.path(), new_file.path()});
    ASSERT_EQ(from_disk.status, 1);
    struct Case {
        const char* what;
        const char* path;  // the new file as the command line names it
        int fd;            // where the tool holds the pipe
    };
    const Case cases[] = {
        {"standard input", "-", 0},
        {"a process substitution", "/dev/fd/3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A descriptor beyond the standard three is POSIX's: elsewhere standard input alone.
        if (c.fd != 0 && !posix_processes) continue;
        // A file against a copy of itself through the pipe.
        const ToolRun same = run_pcgdump_piped({"--diff", demo.path(), c.path}, demo_bytes(), c.fd);
        EXPECT_EQ(same.out, "");
        EXPECT_EQ(same.err, "");
        EXPECT_EQ(same.status, 0);
        // Two files that differ: the changes are those the files on disk show.
        const ToolRun piped =
            run_pcgdump_piped({"--diff", old_file.path(), c.path}, small_pair_new(), c.fd);
        std::string expected = from_disk.out;
        expected.replace(expected.find(new_file.path()), new_file.path().size(), c.path);
        EXPECT_EQ(piped.out, expected);
        EXPECT_EQ(piped.err, "");
        EXPECT_EQ(piped.status, 1);
        const ToolRun json = run_pcgdump_piped({"--diff", "--json", old_file.path(), c.path},
                                               small_pair_new(), c.fd);
        EXPECT_NE(json.out.find("\"differ\": true"), std::string::npos) << json.out;
        EXPECT_EQ(json.status, 1);
    }
    // Standard input as the old file too.
    const ToolRun first = run_pcgdump_piped({"--diff", "-", new_file.path()}, small_pair_old());
    EXPECT_EQ(change_lines(first.out), change_lines(from_disk.out));
    EXPECT_EQ(first.status, 1);
}

// Standard input is read once: it can be one of the two files, never both, whether both are
// "-" (refused before any is read, whatever standard input is) or one names the pipe that
// standard input is by another name.
TEST(DiffInput, StandardInputIsOneOfTheFilesOnly)
{
    const std::string both =
        "pcgdump: --diff reads standard input as one of its files only; try "
        "'pcgdump --help'\n";
    const ToolRun piped = run_pcgdump_piped({"--diff", "-", "-"}, demo_bytes());
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err, both);
    EXPECT_EQ(piped.status, 2);
    const TempFile demo(demo_bytes());
    const ToolRun null_input = run_pcgdump({"--diff", "--json", "-", "-", demo.path()});
    EXPECT_EQ(null_input.out, "");
    EXPECT_EQ(null_input.err, both);
    EXPECT_EQ(null_input.status, 2);
    if (!posix_processes) return;  // /dev/stdin and a pipe's identity are POSIX's
    for (const char* other : {"/dev/stdin", "/dev/fd/0"}) {
        SCOPED_TRACE(other);
        const ToolRun named = run_pcgdump_piped({"--diff", "-", other}, demo_bytes());
        EXPECT_EQ(named.out, "");
        EXPECT_EQ(named.err, std::string("pcgdump: --diff: - and ") + other +
                                 " are one pipe, whose bytes can be read for one of the files "
                                 "only; try 'pcgdump --help'\n");
        EXPECT_EQ(named.status, 2);
    }
    // A pipe against a file on disk is compared as two files are.
    const ToolRun twice = run_pcgdump_piped({"--diff", "-", demo.path()}, demo_bytes());
    EXPECT_EQ(twice.err, "");
    EXPECT_EQ(twice.status, 0);
}

TEST(DiffInput, RecordsTheCutFileLacksAreRemovedAndTheOneBothHoldInPartIsCompared)
{
    Bytes cut = demo_cut_short();
    const auto programs = static_cast<std::size_t>(le32s(cut.data() + programs_entry));
    // D61's filter cutoff, within the 52 bytes of it that the cut file holds.
    cut.at(programs + std::size_t{40} * 164 + 40 + 10) ^= 0x01;
    const DiffRun d = run_diff(demo_bytes(), cut);
    const std::vector<std::string> lines = change_lines(d.run.out);
    // D61's change, then the 25 records from D62 to Dr8.
    ASSERT_EQ(lines.size(), 1u + 25u) << d.run.out;
    EXPECT_EQ(lines[0].rfind("D61 osc1.vdf_cutoff (2: VDF 1, Cutoff): ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "D62 removed: \"TenorSax\"");
    EXPECT_EQ(lines[24], "Dr7 removed: \"Drums 1\"");
    EXPECT_EQ(lines[25], "Dr8 removed: \"Drums 2\"");
    const std::string ended = "\nENDED EARLY\nnew programs: after 6612 of its 10824 bytes\n";
    ASSERT_GE(d.run.out.size(), ended.size());
    EXPECT_EQ(d.run.out.substr(d.run.out.size() - ended.size()), ended);
    EXPECT_EQ(d.run.err, "pcgdump: " + d.new_path +
                             ": the program-data section ends early, after 6612 of its 10824 "
                             "bytes; compared as far as both files go\n");
    EXPECT_EQ(d.run.status, 1);

    // The other way round the records are added; the JSON form says where the file ended.
    const DiffRun json = run_diff(demo_cut_short(), demo_bytes(), true);
    const std::vector<std::string> objects = change_objects(json.run.out);
    ASSERT_EQ(objects.size(), 25u) << json.run.out;
    EXPECT_NE(objects[0].find(R"("change": "added", "section": "programs", "index": 41)"),
              std::string::npos)
        << objects[0];
    EXPECT_NE(json.run.out.find(R"({"file": "old", "section": "programs", "read": 6612, )"
                                R"("size": 10824})"),
              std::string::npos)
        << json.run.out;
    EXPECT_EQ(json.run.status, 1);
}

TEST(DiffInput, AProgramAskedForThatNeitherFileHoldsIsTrouble)
{
    const TempFile demo(demo_bytes());
    const ToolRun run = run_pcgdump({"--diff", "--program", "Dr9", demo.path(), demo.path()});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "pcgdump: no program Dr9 in " + demo.path() + " or in " + demo.path() + "\n");
    EXPECT_EQ(run.status, 2);
    // One file holding it is enough: the record is then the comparison's removed one.
    const ToolRun held = run_pcgdump({"--diff", "--program", "Dr8", demo.path(), demo.path()});
    EXPECT_EQ(held.err, "");
    EXPECT_EQ(held.status, 0);
}

TEST(InputLayer, APipeThatIsNoPcgFileIsRefusedBeforeItIsCopied)
{
    SKIP_WITHOUT_POSIX("a shell's endless pipe into the tool");
    // An endless pipe: the refusal must come after its first bytes, or the run never ends.
    const ToolRun run = run_program(
        {"bash", "-c", std::string("yes | timeout 20 ") + PCGDUMP_BIN + " -; echo status $?"});
    EXPECT_EQ(run.out, "- is not a KORG pcg file\nstatus 1\n");
}

}  // namespace
