// The command line's options, end to end: the usage text, the version, the wrong command lines
// and what "--" and the arguments after the file do.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// The help test compares this text whole with what the tool prints, so one blank or line break
// changed in the tool's help has to be changed here as well. The adjacent literals join into a
// single string, and each line carries its own "\n".
const std::string usage_text =
    "Usage: pcgdump [OPTION]... FILE\n"
    "  or:  pcgdump --diff [OPTION]... OLD NEW\n"
    "  or:  pcgdump --json [OPTION]... FILE...\n"
    "  or:  pcgdump --textconv FILE\n"
    "  or:  pcgdump --git-diff PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE\n"
    "  or:  pcgdump -r [-o OUT] DOC\n"
    "  or:  pcgdump --set PLACE=VALUE [--set ...] [-o OUT] FILE\n"
    "  or:  pcgdump --catalog DB [--prune] [--rehash] PATH...\n"
    "Print a plain-text report of FILE, an arranger keyboard's PCG file, or what changed\n"
    "between two of them. With FILE -, read standard input. --json of several files\n"
    "prints a document of each, one to a line (JSON Lines). With --catalog, add every\n"
    "PCG file among the PATHs (folders are walked for *.pcg) to an SQLite database.\n"
    "\n"
    "      --json              print the whole file as one JSON document\n"
    "      --html              write a page of the file, with every program's envelopes drawn\n"
    "      --diff              compare FILE, the old file, with the file after it, NEW\n"
    "      --stat              with --diff, a line for each record changed, and counts\n"
    "      --label=NAME        with --diff, name OLD, then NEW, in the heading\n"
    "      --textconv          print the report for git's textconv, status 0\n"
    "      --git-diff          compare as git's external diff driver; git's arguments follow\n"
    "  -r, --revert            turn DOC, a document of --json, back into the PCG file\n"
    "      --set=PLACE=VALUE   write FILE with a field set, such as D23.osc1.vdf_cutoff=60\n"
    "      --copy=BANK:LABEL=LABEL\n"
    "                          write FILE with a program of BANK put in a slot of it\n"
    "      --swap=LABEL,LABEL  write FILE with two programs changing places\n"
    "  -o, --output=OUT        with -r or an edit, write the file to OUT (- standard output)\n"
    "      --catalog=DB        add every PCG file among the PATHs to the SQLite database DB\n"
    "      --prune             with --catalog, remove the rows of files no longer there\n"
    "      --rehash            with --catalog, read every file again, whatever its size and time\n"
    "      --names             show the program names\n"
    "      --drums             show the drum kits\n"
    "      --programs          show the program data\n"
    "      --program=LABEL     show only this program's data, by label or name; repeatable\n"
    "  -h, --help              print this help and exit\n"
    "      --version           print the version and exit\n"
    "  --                      end the options: the next argument is the file\n"
    "\n"
    "Without --names, --drums, --programs or --program all three listings show; they\n"
    "narrow --json, --html and --diff as they narrow the report.\n"
    "LABEL is a program number as the report prints it, in any case: D11 to D88, Dr7,\n"
    "Dr8, ...; a label that repeats with its record's index, Dr7/72, names that record.\n"
    "\n"
    "Exit status: 0 complete, 1 no report, 2 usage error, 3 a listing ended early,\n"
    "4 a program asked for is not in the file. With --diff, as diff's: 0 the same,\n"
    "1 differences, 2 trouble. With -r: 0 written, 1 the document could not be read or\n"
    "the file written, 2 usage error or a document refused; the same with --set,\n"
    "--copy and --swap, 2 also for an edit refused. With --catalog: 0 every\n"
    "file complete, 3 some file damaged, incomplete or unreadable (it is in the\n"
    "database with its status), 1 the database cannot be opened or written, or a PATH\n"
    "cannot be read.\n";

// The report of a file whose sections are all empty.
std::string empty_report(const std::string& path)
{
    // The pieces stand in the order the tool prints them. They are kept apart because a run
    // narrowed by --names prints the title and the names listing without the later ones. The path
    // goes into the title as it was given, so a report of standard input is titled with "-".
    return report_title(path) + empty_names_listing + empty_later_listings;
}

// Help wins over what follows it: with "--names", "-h", "--bogus" the unknown option is not
// reached, so standard error stays empty and the status is 0.
TEST(Options, HelpPrintsTheUsageText)
{
    // A readable file makes the third command line meaningful: if the tool went on to the file
    // after --help, a report would join the usage text and the comparison would fail.
    TempFile file(PcgImage().bytes);
    const std::vector<std::vector<std::string>> command_lines = {
        {"--help"},
        {"-h"},
        {"--help", file.path()},
        {"--names", "-h", "--bogus"},  // the reading stops at the help
    };
    // A failure is labelled with the first argument alone, so "--help" may mean the first or the
    // third command line.
    for (const std::vector<std::string>& args : command_lines) {
        const ToolRun run = run_pcgdump(args);
        EXPECT_EQ(run.out, usage_text) << args[0];
        EXPECT_EQ(run.err, "") << args[0];
        EXPECT_EQ(run.status, 0) << args[0];
    }
}

// The expected number comes from PCGDUMP_VERSION, so a new version needs no edit here. As with
// help, the reading stops at the option and a later "--bogus" is not refused.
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

// Writes to /dev/full fail with ENOSPC, whose system text ends the expected message. Even these
// short texts must therefore be flushed and checked before the tool picks its status, or the loss
// would pass as status 0.
TEST(Options, HelpAndVersionReportAWriteError)
{
    for (const char* option : {"--help", "--version"}) {
        const ToolRun run = run_pcgdump({option}, "/dev/full");
        EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n") << option;
        EXPECT_EQ(run.status, 1) << option;
    }
}

// Each refused command line must leave standard output empty, so that a script reading it gets no
// partial report, and must end with 2, which keeps usage errors apart from the 1 of a file that
// cannot be read.
TEST(Options, AWrongCommandLineIsOneLineOnStandardErrorAndStatus2)
{
    // The file is a valid one, so the complaint can only come from the options: a command line
    // wrongly accepted would print a report and end with status 0.
    TempFile file(PcgImage().bytes);
    const std::string& f = file.path();
    const std::string hint = "; try 'pcgdump --help'\n";
    // The message on a wrong label says what a label looks like.
    const auto bad_label = [&hint](const std::string& label) {
        // The label is quoted as it was typed, so "d1" is expected back in lower case although
        // labels are accepted in any case.
        return "pcgdump: invalid program label '" + label +
               "'; a label is D11 to D88 or Dr7 to Dr>, in any case, or a label with its "
               "record's index as --diff writes it, such as Dr7/72" +
               hint;
    };
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Options are matched whole: "--name" is no short form of "--names", and "-hx" is not read as
    // "-h" and "x". Reading goes left to right, so "--bogus" before "--help" is still an error.
    // --program takes the next argument whatever it looks like, so "--names" after it is a bad
    // label. The labels sit just outside the limits: both digits of D11 to D88 run from 1 to 8,
    // which rules out D19, D91 and D01, and in ASCII '6' comes just before '7' and '?' just after
    // '>', the ends of Dr7 to Dr>.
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
        {{"--program", "D19", f}, bad_label("D19")},
        {{"--program", "D91", f}, bad_label("D91")},
        {{"--program", "", f}, bad_label("")},
        {{"--program", "D1", f}, bad_label("D1")},
        {{"--program", "D111", f}, bad_label("D111")},
        {{"--program", "D01", f}, bad_label("D01")},
        {{"--program", "Dr", f}, bad_label("Dr")},
        {{"--program", "Dr6", f}, bad_label("Dr6")},
        {{"--program", "Dr?", f}, bad_label("Dr?")},
        {{"--program", "--names", f}, bad_label("--names")},
        {{"--program", "d1", f}, bad_label("d1")},
        {{"--program", "dr", f}, bad_label("dr")},
        {{"--program", "Dr7/", f}, bad_label("Dr7/")},
        {{"--program", "Dr7/64x", f}, bad_label("Dr7/64x")},
        {{"--program", "Dr7/073", f}, bad_label("Dr7/073")},
        {{"--program", "Dr7/71", f}, bad_label("Dr7/71")},
        {{"--program", "D11/1", f}, bad_label("D11/1")},
        {{"--program", "/72", f}, bad_label("/72")},
        {{"--program", "Dr7/-72", f}, bad_label("Dr7/-72")},
        {{"--program", "Dr7/99999999999", f}, bad_label("Dr7/99999999999")},
        {{"--program", "Dr7 /72", f}, bad_label("Dr7 /72")},
        {{"--program=D91", f}, bad_label("D91")},
        {{"--names"}, "pcgdump: no file named" + hint},
        {{"--"}, "pcgdump: no file named" + hint},
        {{"--program", "D11", "--"}, "pcgdump: no file named" + hint},
    };
    // Many cases share "--program" as the first argument, which is all the trace shows; the
    // expected message, which quotes the label, tells them apart.
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_EQ(run.status, 2) << c.args[0];
    }
}

// Three runs cover what follows "--": a name that looks like an option, a real file with an
// argument after it, and "-".
TEST(Options, DoubleDashEndsTheOptions)
{
    // The next argument is the file, even one that looks like an option.
    const ToolRun named_like_an_option = run_pcgdump({"--", "--help"});
    // This relies on no file called "--help" in the directory the tool runs in. The status is 1,
    // for a file that cannot be opened, and not the 2 of a usage error.
    EXPECT_EQ(named_like_an_option.out, "");
    EXPECT_EQ(named_like_an_option.err, "--help: No such file or directory\n");
    EXPECT_EQ(named_like_an_option.status, 1);

    TempFile file(PcgImage().bytes);
    const ToolRun names = run_pcgdump({"--names", "--", file.path(), "--drums"});
    // The "--drums" after the file has no effect, so the report holds the names listing alone, as
    // the "--names" before "--" asked. The warning does not change the status.
    EXPECT_EQ(names.out, report_title(file.path()) + empty_names_listing);
    EXPECT_EQ(names.err, "pcgdump: arguments after the file are ignored: '--drums'\n");
    EXPECT_EQ(names.status, 0);

    // "-" after "--" is still standard input.
    const ToolRun standard_input = run_pcgdump_piped({"--", "-"}, PcgImage().bytes);
    EXPECT_EQ(standard_input.out, empty_report("-"));
    EXPECT_EQ(standard_input.err, "");
    EXPECT_EQ(standard_input.status, 0);
}

// Once the file is named, nothing after it is interpreted: "--help" prints no usage text, and
// "D19", a bad label before the file, raises no error. All of them are listed in one warning, each
// in quotes, and the full report still comes out.
TEST(Options, ArgumentsAfterTheFileAreIgnoredAndNamed)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({file.path(), "--bogus", "--help", "--program", "D19"});
    EXPECT_EQ(run.out, empty_report(file.path()));
    EXPECT_EQ(run.err,
              "pcgdump: arguments after the file are ignored: '--bogus' '--help' '--program' "
              "'D19'\n");
    EXPECT_EQ(run.status, 0);
    // A control byte of an ignored argument reaches standard error as '?'.
    const ToolRun control = run_pcgdump({file.path(), "a\x1b[31mb\nc"});
    EXPECT_EQ(control.out, empty_report(file.path()));
    // The escape byte and the newline each become '?', while the printable "[31m" between them
    // stays. An argument thus cannot colour the terminal or break the warning into two lines.
    EXPECT_EQ(control.err, "pcgdump: arguments after the file are ignored: 'a?[31mb?c'\n");
}

// --json and --diff combine, while --html goes with neither. The message names the form given
// first and the one that clashed with it, in the order of the command line.
TEST(Options, OutputFormsThatExcludeEachOtherAreRefusedNamingBoth)
{
    TempFile file(PcgImage().bytes);
    const std::string& f = file.path();
    struct Case {
        std::vector<std::string> args;
        const char* first;   // the option given first, as the message names it
        const char* second;  // the option that clashed with it
    };
    // With "--html", "--json", "--diff" the first clash is reported and --diff goes unnamed. With
    // "--json", "--diff", "--names", "--html" the accepted --diff does not replace --json as the
    // form the message names. Repeating --html is no clash, so the --json after it is the one
    // reported.
    const Case cases[] = {
        {{"--json", "--html", f}, "--json", "--html"},
        {{"--html", "--json", f}, "--html", "--json"},
        {{"--html", "--diff", f, f}, "--html", "--diff"},
        {{"--diff", "--html", f, f}, "--diff", "--html"},
        {{"--html", "--json", "--diff", f, f}, "--html", "--json"},
        {{"--json", "--diff", "--names", "--html", f, f}, "--json", "--html"},
        {{"--html", "--html", "--json", f}, "--html", "--json"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        // Several cases begin with the same option, so the trace shows the whole argument list.
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, std::string("pcgdump: options '") + c.first + "' and '" + c.second +
                               "' exclude each other; try 'pcgdump --help'\n")
            << what;
        EXPECT_EQ(run.status, 2) << what;
    }
    // Those that go together: the comparison as JSON, and each form given twice.
    const std::vector<std::vector<std::string>> together = {
        {"--json", "--diff", f, f}, {"--diff", "--json", "--diff", f, f}, {"--html", "--html", f}};
    // Where --diff is given the file is compared with itself, so there are no differences and 0 is
    // the status to expect; two differing files would give 1. What is printed is not checked here,
    // only that the combination is accepted without a message.
    for (const std::vector<std::string>& args : together) {
        const ToolRun run = run_pcgdump(args);
        EXPECT_EQ(run.err, "") << testing::PrintToString(args);
        EXPECT_EQ(run.status, 0) << testing::PrintToString(args);
    }
}

}  // namespace
