// The command line's options, end to end: the usage text, the version, the wrong command lines
// and what "--" and the arguments after the file do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

const std::string usage_text =
    "Usage: pcgdump [OPTION]... FILE\n"
    "  or:  pcgdump --diff [OPTION]... OLD NEW\n"
    "Print a plain-text report of FILE, an arranger keyboard's PCG file, or what changed\n"
    "between two of them. With FILE -, read standard input.\n"
    "\n"
    "      --json              print the whole file as one JSON document\n"
    "      --html              write a page of the file, with every program's envelopes drawn\n"
    "      --diff              compare FILE, the old file, with the file after it, NEW\n"
    "      --names             show the program names\n"
    "      --drums             show the drum kits\n"
    "      --programs          show the program data\n"
    "      --program=LABEL     show the data of this program only; repeatable\n"
    "  -h, --help              print this help and exit\n"
    "      --version           print the version and exit\n"
    "\n"
    "Without --names, --drums, --programs or --program all three listings show.\n"
    "LABEL is a program number as the report prints it: D11 to D88, Dr7, Dr8, ...\n"
    "\n"
    "Exit status: 0 complete, 1 no report, 2 usage error, 3 a listing ended early,\n"
    "4 a program asked for is not in the file. With --diff, as diff's: 0 the same,\n"
    "1 differences, 2 trouble.\n";

// The report of a file whose sections are all empty.
std::string empty_report(const std::string& path)
{
    return report_title(path) + empty_names_listing + empty_later_listings;
}

TEST(Options, HelpPrintsTheUsageText)
{
    TempFile file(PcgImage().bytes);
    const std::vector<std::vector<std::string>> command_lines = {
        {"--help"},
        {"-h"},
        {"--help", file.path()},
        {"--names", "-h", "--bogus"},  // the reading stops at the help
    };
    for (const std::vector<std::string>& args : command_lines) {
        const ToolRun run = run_pcgdump(args);
        EXPECT_EQ(run.out, usage_text) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
        EXPECT_EQ(run.status, 0) << args[0];
    }
}

TEST(Options, VersionPrintsTheNameAndTheProjectsVersion)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"--version", "--bogus"}}) {
        const ToolRun run = run_pcgdump(args);
        EXPECT_EQ(run.out, std::string("pcgdump ") + PCGDUMP_VERSION + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Options, HelpAndVersionReportAWriteError)
{
    for (const char* option : {"--help", "--version"}) {
        const ToolRun run = run_pcgdump({option}, "/dev/full");
        EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n") << option;
        EXPECT_EQ(run.status, 1) << option;
    }
}

TEST(Options, AWrongCommandLineIsOneLineOnStandardErrorAndStatus2)
{
    TempFile file(PcgImage().bytes);
    const std::string& f = file.path();
    const std::string hint = "; try 'pcgdump --help'\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--bogus", f}, "pcgdump: unrecognized option '--bogus'" + hint},
        {{"-x", f}, "pcgdump: unrecognized option '-x'" + hint},
        {{"-hx", f}, "pcgdump: unrecognized option '-hx'" + hint},
        {{"--name", f}, "pcgdump: unrecognized option '--name'" + hint},
        {{"--NAMES", f}, "pcgdump: unrecognized option '--NAMES'" + hint},
        {{"---names", f}, "pcgdump: unrecognized option '---names'" + hint},
        {{"--names", "--bogus", "--help", f}, "pcgdump: unrecognized option '--bogus'" + hint},
        {{"--names=yes", f}, "pcgdump: option '--names' takes no argument" + hint},
        {{"--help=me"}, "pcgdump: option '--help' takes no argument" + hint},
        {{"--program"}, "pcgdump: option '--program' needs an argument" + hint},
        {{"--names", "--program"}, "pcgdump: option '--program' needs an argument" + hint},
        {{"--program", "D19", f}, "pcgdump: invalid program number 'D19'" + hint},
        {{"--program=D91", f}, "pcgdump: invalid program number 'D91'" + hint},
        {{"--program=", f}, "pcgdump: invalid program number ''" + hint},
        {{"--program", "d11", f}, "pcgdump: invalid program number 'd11'" + hint},
        {{"--program", "D1", f}, "pcgdump: invalid program number 'D1'" + hint},
        {{"--program", "D111", f}, "pcgdump: invalid program number 'D111'" + hint},
        {{"--program", "D01", f}, "pcgdump: invalid program number 'D01'" + hint},
        {{"--program", "Dr", f}, "pcgdump: invalid program number 'Dr'" + hint},
        {{"--program", "Dr6", f}, "pcgdump: invalid program number 'Dr6'" + hint},
        {{"--program", "Dr?", f}, "pcgdump: invalid program number 'Dr?'" + hint},
        {{"--program", "--names", f}, "pcgdump: invalid program number '--names'" + hint},
        {{"--names"}, "pcgdump: no file named" + hint},
        {{"--"}, "pcgdump: no file named" + hint},
        {{"--program", "D11", "--"}, "pcgdump: no file named" + hint},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_EQ(run.status, 2) << c.args[0];
    }
}

TEST(Options, DoubleDashEndsTheOptions)
{
    // The next argument is the file, even one that looks like an option.
    const ToolRun named_like_an_option = run_pcgdump({"--", "--help"});
    EXPECT_EQ(named_like_an_option.out, "");
    EXPECT_EQ(named_like_an_option.err, "--help: No such file or directory\n");
    EXPECT_EQ(named_like_an_option.status, 1);

    TempFile file(PcgImage().bytes);
    const ToolRun names = run_pcgdump({"--names", "--", file.path(), "--drums"});
    EXPECT_EQ(names.out, report_title(file.path()) + empty_names_listing);
    EXPECT_EQ(names.err, "");
    EXPECT_EQ(names.status, 0);

    // "-" after "--" is still standard input.
    const ToolRun standard_input = run_pcgdump_piped({"--", "-"}, PcgImage().bytes);
    EXPECT_EQ(standard_input.out, empty_report("-"));
    EXPECT_EQ(standard_input.err, "");
    EXPECT_EQ(standard_input.status, 0);
}

TEST(Options, ArgumentsAfterTheFileAreIgnored)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({file.path(), "--bogus", "--help", "--program", "D19"});
    EXPECT_EQ(run.out, empty_report(file.path()));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
