// The page as bytes: the committed demo page is what the tool makes, every run makes the same
// page, texts from the file and the path are escaped, the head says which sections are whole,
// bad files get the report's messages, and the selection decides what the page shows. The
// browser's view of the page is tested by tests/page/html_browser_test.py.
#include <algorithm>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "html/html.h"
#include "output/out.h"
#include "tests/diff_support.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// Runs the tool's page on a path.
ToolRun page(const std::string& path) { return run_pcgdump({"--html", path}); }

// Answers how often a text occurs in another.
int occurrences(const std::string& text, const std::string& piece)
{
    int count = 0;
    // The search goes on one character behind each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(HtmlPage, TheDemoPageIsWhatTheToolMakes)
{
    // The demo's page names the demo as the README's command does, from the source folder.
    const std::string here = std::string(PCGDUMP_SOURCE_DIR);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(here.c_str()), 0);
    const ToolRun first = page("examples/demo.pcg");
    const ToolRun second = page("examples/demo.pcg");
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(first.out == second.out) << "two runs made two different pages";
    EXPECT_TRUE(first.out == read_whole(here + "/examples/demo.html"))
        << "examples/demo.html is not what `pcgdump --html examples/demo.pcg` makes now";
    EXPECT_EQ(occurrences(first.out, "<article class="), 66);
    EXPECT_EQ(occurrences(first.out, "<figure><svg "), 3 * 66);
    EXPECT_EQ(occurrences(first.out, "<section class=\"kit\""), 2);
    // The page weighs at most 20 times the file: what is said of every row is said once.
    EXPECT_LE(first.out.size(), 20 * read_whole(here + "/examples/demo.pcg").size());
}

TEST(HtmlPage, EscapesEveryTextOfTheFileAndOfThePath)
{
    // Windows allows no '<', '>' or '"' in a file's name: there the path holds the others.
#if defined(_WIN32)
    const std::string path = temp_dir() + "pcgdump-&'.pcg";
    const std::string shown = temp_dir() + "pcgdump-&amp;&#39;.pcg";
#else
    const std::string path = temp_dir() + "pcgdump-<b>&\"'.pcg";
    const std::string shown = temp_dir() + "pcgdump-&lt;b&gt;&amp;&quot;&#39;.pcg";
#endif
    PcgImage image;
    image.add_section(names_entry, name_records({"<script>", "\"><img src", "a\x01\xE9\x85"}));
    image.add_section(
        programs_entry,
        program_bytes("</script>",
                      {{21, 0xF6}, {22, 20}, {23, 100}, {24, 30}, {25, 40}, {26, 0xEC}}));
    {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(image.bytes.data(), 1, image.bytes.size(), out);
        std::fclose(out);
    }
    const ToolRun run = page(path);
    std::remove(path.c_str());

    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("<title>KORG PCG file " + shown + "</title>"), std::string::npos);
    EXPECT_NE(run.out.find("<h1>KORG PCG file <code>" + shown + "</code></h1>"), std::string::npos);
    EXPECT_NE(run.out.find("<span class=\"num\">D11</span> <span class=\"name\">&lt;script&gt;"),
              std::string::npos);
    EXPECT_NE(run.out.find("<span class=\"name\">&quot;&gt;&lt;img src</span>"), std::string::npos);
    // A control byte and a C1 byte show as '?', as on a terminal; 0xE9 is Latin-1's e-acute.
    EXPECT_NE(run.out.find("<span class=\"name\">a?\xC3\xA9?</span>"), std::string::npos);
    EXPECT_NE(
        run.out.find("<h3><span class=\"num\">D11</span> <span class=\"name\">&lt;/script&gt;"),
        std::string::npos);
    EXPECT_EQ(run.out.find("<script"), std::string::npos);
    EXPECT_EQ(run.out.find("<img"), std::string::npos);
    EXPECT_NE(run.out.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                           "'none'; style-src 'unsafe-inline'; base-uri 'none'; form-action "
                           "'none'\">"),
              std::string::npos);
    // The pitch envelope: from S, AT to A, DT to 0, held for 50, RT to R.
    EXPECT_NE(run.out.find("<polyline points=\"0,-10 20,100 50,0 100,0 140,-20\"/>"),
              std::string::npos);
}

TEST(HtmlPage, TheHeadSaysWhichSectionsAreWhole)
{
    PcgImage image;
    image.add_section(drums_entry, Bytes(drum_entry_size, 0));
    image.section(drums_entry, pcg_header_size, 2 * drum_entry_size);  // one entry too many
    image.section(names_entry, -1, 10);                                // before the file
    TempFile file(image.bytes);
    const ToolRun run = page(file.path());

    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "pcgdump: " + file.path() +
                           ": the program-name section, at offset -1, lies outside the file\n"
                           "pcgdump: " +
                           file.path() + ": the file holds 1 of its 2 drum entries\n");
    const char* const expected[] = {
        "<p>110 bytes. <strong id=\"status\">Exit status 3: a listing would end early."
        "</strong></p>\n",
        "<tr class=\"short\"><th>Program names</th><td>-1</td><td>10</td><td>1</td><td><a "
        "href=\"#names-end\">The file cannot be read at offset -1, where the section begins.</a>"
        "</td></tr>\n",
        "<tr class=\"short\"><th>Drum kits</th><td>88</td><td>44</td><td>2</td><td><a "
        "href=\"#drums-end\">The file holds 1 of its 2 drum entries.</a></td></tr>\n",
        "<tr><th>Program data</th><td>0</td><td>0</td><td>0</td><td>The section holds no program "
        "records.</td></tr>\n",
        "<p class=\"ended\" id=\"names-end\">The file cannot be read at offset -1, where the "
        "section begins, so the page shows none of its program names.</p>\n",
        "<p class=\"ended\" id=\"drums-end\">The file holds 1 of its 2 drum entries. The rest are "
        "missing.</p>\n",
        "<p>The file holds no program records.</p>\n",
    };
    for (const char* piece : expected) EXPECT_NE(run.out.find(piece), std::string::npos) << piece;
    // The kit's table holds the one entry there is.
    EXPECT_NE(run.out.find("<tr><th>00<td>---<td><td>C-1<td>+00<td>+00<td>---<td>L15<td>C=0  "
                           "D=0<td>00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n</table>"),
              std::string::npos);
    EXPECT_EQ(occurrences(run.out, "<p class=\"ended\""), 2);
    EXPECT_EQ(run.out.substr(run.out.size() - 16), "</body>\n</html>\n");
}

TEST(HtmlPage, TheHeadStatesTheStatusTheRunAnswersWithTheProgramsNotFound)
{
    const TempFile demo(demo_bytes());
    struct Case {
        std::vector<std::string> options;
        const char* status;  // the head's words
        const char* err;     // after "pcgdump: no program ", with the path behind
        int exit;
    };
    // The second case asks for Dr: before Dr9, but the head names Dr9 first: the missing labels
    // follow the order of the programs and not that of the command line. D23 is in the file and so
    // is not named. In the last case nothing is missing, so there is no message and the status is
    // 0.
    const Case cases[] = {
        {{"--program", "Dr9"},
         "Exit status 4: every listing would be complete; the file holds no program Dr9.",
         "Dr9",
         4},
        {{"--program", "Dr:", "--program", "D23", "--program", "Dr9"},
         "Exit status 4: every listing would be complete; the file holds no program Dr9, Dr:.",
         "Dr9",
         4},
        {{"--program", "Dr8"}, "Exit status 0: the report would be complete.", nullptr, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--html"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(demo.path());
        const ToolRun run = run_pcgdump(args);
        SCOPED_TRACE(c.status);
        EXPECT_NE(run.out.find(std::string("<strong id=\"status\">") + c.status + "</strong>"),
                  std::string::npos);
        const std::string err = c.err != nullptr ? std::string("pcgdump: no program ") + c.err +
                                                       " in " + demo.path() + "\n"
                                                 : "";
        // Only the first line of the messages is compared, since a run with two missing programs
        // may say more. With no message at all, find answers npos, and npos + 1 wraps round to 0,
        // so the piece is the empty text that the last case expects.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), err);
        EXPECT_EQ(run.status, c.exit);
    }
}

TEST(HtmlPage, FilesWithoutAReportHaveNoPageAndTheReportsMessage)
{
    Bytes lower_case = PcgImage().bytes;
    lower_case[0] = 'k';
    TempFile not_pcg(lower_case);
    // Three ways to have no report: a file with the wrong magic, a path that does not exist and a
    // folder in place of a file.
    for (const std::string& path :
         {not_pcg.path(), std::string("/nonexistent/file.pcg"), temp_dir()}) {
        const ToolRun report = dump(path);
        const ToolRun html = page(path);
        EXPECT_EQ(html.out, "") << path;
        // The report's own run supplies the expected message, so the page is held to whatever
        // words the report uses.
        EXPECT_EQ(html.err, report.err) << path;
        EXPECT_EQ(html.status, 1) << path;
    }
    const ToolRun no_file = run_pcgdump({"--html"});
    EXPECT_EQ(no_file.out, "");
    EXPECT_EQ(no_file.err, "pcgdump: no file named; try 'pcgdump --help'\n");
    // A command line without a file is status 2, apart from the 1 of a file that gives no report.
    EXPECT_EQ(no_file.status, 2);
}

// Writes the page of the PCG file open in a stream in-process with a selection, closes the
// stream, and answers the page and the status.
std::string page_of_stream(std::FILE* stream, const Selection& selection, int& status)
{
    const std::string out_path = temp_path("page");
    PcgFile input;
    input.path = "file.pcg";
    input.stream = stream;
    EXPECT_NE(input.stream, nullptr);
    EXPECT_EQ(is_pcg_file(input.stream, &input.header), 1);
    EXPECT_EQ(out_flush(), 0);  // nothing of an earlier test is left in the buffer
    const int saved = stdout_to_file(out_path);
    FileOutcome outcome;
    status = run_status(write_html(input, selection, outcome), false);
    const int flushed = out_flush();
    stdout_back(saved);
    std::fclose(input.stream);
    EXPECT_EQ(flushed, 0);
    std::string written = read_whole(out_path);
    std::remove(out_path.c_str());
    return written;
}

// As page_of_stream, for a file of these bytes.
std::string page_of(const Bytes& bytes, const Selection& selection, int& status)
{
    // The temporary file lives until this function returns, and page_of_stream has closed the
    // stream by then.
    TempFile file(bytes);
    return page_of_stream(std::fopen(file.path().c_str(), "rb"), selection, status);
}

#if !defined(_WIN32)
// A file that tells its whole size but whose reads end after its first bytes, as a file does
// that is cut short while it is read.
struct ShrinkingFile {
    Bytes bytes;
    // How many bytes reads can reach; the size that seeking reports is that of all the bytes.
    std::size_t readable;
    std::size_t position = 0;
};

// Reads as much of the readable part as is asked for.
ssize_t shrinking_read(void* cookie, char* buffer, std::size_t size)
{
    auto& file = *static_cast<ShrinkingFile*>(cookie);
    // A seek may have moved the position behind the readable part, for example to the end to learn
    // the size. The subtraction would then wrap round to a huge number, so this answers 0 instead.
    const std::size_t left = file.position < file.readable ? file.readable - file.position : 0;
    const std::size_t count = size < left ? size : left;
    std::copy_n(file.bytes.begin() + static_cast<std::ptrdiff_t>(file.position), count, buffer);
    file.position += count;
    // A count of 0 is how the stream learns that the file has ended.
    return static_cast<ssize_t>(count);
}

// Seeks within the whole size, which the end stands for.
int shrinking_seek(void* cookie, off64_t* offset, int whence)
{
    auto& file = *static_cast<ShrinkingFile*>(cookie);
    // Seeking from the end starts at the full size and not at the readable part. That makes the
    // file promise more than its reads deliver.
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(file.position)
                                              : static_cast<off64_t>(file.bytes.size());
    if (base + *offset < 0) return -1;
    // The position is set before the offset is overwritten, because both sums need the offset as
    // it was passed in. The stream expects to find the new position, counted from the start, in
    // that same variable.
    file.position = static_cast<std::size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
}

#endif

// The head and the content learn of the file in different ways. The head is settled from the size
// alone, before the records are read, and so can turn out wrong. This test makes that happen and
// checks that the page corrects itself further down.
TEST(HtmlPage, SaysSoWhenTheFileReadsOtherwiseThanItsSizePromised)
{
#if defined(_WIN32)
    GTEST_SKIP() << "needs a stream over functions of the test's own (fopencookie), which "
                    "Windows's C library lacks";
#else
    // The file is an 88-byte header and two records of 164 bytes, 416 in all. Reads stop 100 bytes
    // earlier, at 316, which is 64 bytes into the second record.
    PcgImage image;
    Bytes records = program_bytes("One");
    const Bytes second = program_bytes("Two");
    records.insert(records.end(), second.begin(), second.end());
    image.add_section(programs_entry, records);
    // The reads end inside the second record.
    ShrinkingFile file{image.bytes, image.bytes.size() - 100};
    // The functions stand in the order read, write, seek, close. The stream is only read, and
    // there is nothing to release when it closes, so two of them are null. The cookie is the local
    // variable above, which outlives the stream because page_of_stream closes it.
    std::FILE* stream =
        fopencookie(&file, "rb", {shrinking_read, nullptr, shrinking_seek, nullptr});
    int status = -1;
    const std::string html = page_of_stream(stream, Selection{}, status);

    // The run answers 3 although the head below still says 0: the head was already written when
    // the second record fell short.
    EXPECT_EQ(status, 3);
    EXPECT_NE(html.find("<strong id=\"status\">Exit status 0: the report would be complete."),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"ended\" id=\"programs-end\">The file holds 1 of its 2 "
                        "program records. The rest are missing.</p>\n"),
              std::string::npos);
    // The footer is the only place left to correct the head's status, and the page still closes
    // properly behind it.
    EXPECT_NE(html.find("<footer><p class=\"ended\">The file read otherwise than its size "
                        "promised: the exit status is 3.</p></footer>\n</body>\n</html>\n"),
              std::string::npos);
#endif
}

// Answers what tidy, the HTML checker, says of a page: nothing for a valid one. Answers nothing
// too where tidy is not installed; tests/page/html_valid_test.py says so when it skips.
std::string tidy_complaints(const std::string& html)
{
    const std::string page_path = temp_path("tidy-page");
    {
        // The block closes the file, and so writes it out in full, before tidy reads it.
        std::FILE* out = std::fopen(page_path.c_str(), "wb");
        std::fwrite(html.data(), 1, html.size(), out);
        std::fclose(out);
    }
    // With these options tidy reports its errors and warnings and leaves out the repaired page, so
    // any output is a complaint.
    const ToolRun tidy = run_program({"tidy", "-q", "-e", page_path});
    std::remove(page_path.c_str());
    // Not installed, or out of reach of a program built for Windows.
    if (tidy.status == 127) return "";
    // An exit status other than 0 counts as a complaint even when tidy printed nothing, and so
    // does output with status 0.
    return tidy.status == 0 && tidy.out.empty() ? "" : "tidy: " + tidy.out;
}

TEST(HtmlPage, ShowsOnlyWhatTheSelectionChose)
{
    PcgImage image;
    image.add_section(names_entry, name_records({"One", "Two", "Three"}));
    image.add_section(programs_entry, [] {
        Bytes records = program_bytes("One");
        for (const char* name : {"Two", "Three"}) {
            const Bytes record = program_bytes(name);
            records.insert(records.end(), record.begin(), record.end());
        }
        return records;
    }());
    // The drum section ends early (610 bytes hold 27 entries), but its listing is not chosen.
    image.section(drums_entry, 0, 1000 * drum_entry_size);

    Selection selection;
    selection.drums = false;
    selection.by_label = true;
    selection.label_chosen[1] = true;  // D12
    int status = -1;
    const std::string html = page_of(image.bytes, selection, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(occurrences(html, "<article class="), 1);
    EXPECT_NE(html.find("<article class=single id=program-1>"), std::string::npos);
    EXPECT_NE(html.find("<td><a href=\"#program-1\"><span class=\"num\">D12</span> <span "
                        "class=\"name\">Two</span></a></td><td class=\"none\"><span "
                        "class=\"num\">D13</span> <span class=\"name\">Three</span></td>"),
              std::string::npos);
    EXPECT_NE(html.find("The file holds 27 of its 1000 drum entries. The page does not show this "
                        "section."),
              std::string::npos);
    EXPECT_NE(html.find("Exit status 0: the report would be complete."), std::string::npos);
    EXPECT_EQ(html.find("Drum kit Dr"), std::string::npos);
    EXPECT_EQ(tidy_complaints(html), "");

    Selection nothing;
    nothing.names = nothing.drums = nothing.programs = false;
    const std::string bare = page_of(image.bytes, nothing, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(bare.find("<nav"), std::string::npos);
    EXPECT_EQ(bare.find("<article"), std::string::npos);
    EXPECT_NE(bare.find("</header>\n</body>\n</html>\n"), std::string::npos);
    EXPECT_EQ(tidy_complaints(bare), "");

    // Drum programs, none of them chosen.
    Bytes many;
    for (int index = 0; index < 66; ++index) {
        const Bytes record = program_bytes("P");
        many.insert(many.end(), record.begin(), record.end());
    }
    PcgImage drums;
    drums.add_section(programs_entry, many);
    Selection first;
    first.by_label = true;
    first.label_chosen[0] = true;  // D11
    const std::string one = page_of(drums.bytes, first, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(
        one.find("<h3>Drum programs</h3>\n<p>The file's drum programs were not chosen.</p>\n"),
        std::string::npos);
    EXPECT_EQ(occurrences(one, "<article class="), 1);
    // A file without drum programs has none to choose.
    const std::string none =
        page_of(PcgImage().add_section(programs_entry, program_bytes("One")).bytes, first, status);
    EXPECT_NE(none.find("<h3>Drum programs</h3>\n<p>None.</p>\n"), std::string::npos);
    EXPECT_EQ(tidy_complaints(one), "");
}

// A file of program records, each named as given, the rest of its bytes 0.
Bytes programs_file(const std::vector<std::string>& names)
{
    Bytes records;
    for (const std::string& name : names) {
        const Bytes record = program_bytes(name);
        // The records lie end to end without a gap, as the section's size divided by 164 has to
        // give their number.
        records.insert(records.end(), record.begin(), record.end());
    }
    PcgImage image;
    image.add_section(programs_entry, records);
    return image.bytes;
}

TEST(HtmlPage, TheHeadSaysInASentenceHowMuchOfEachSectionTheFileHolds)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* row;  // the head's row of the section
    };
    std::vector<std::string> seventy_names(70, "N");
    const Case cases[] = {
        {"two program records", programs_file({"One", "Two"}),
         "<tr><th>Program data</th><td>88</td><td>328</td><td>2</td><td>The file holds all 2 "
         "program records.</td></tr>\n"},
        {"one drum entry", PcgImage().add_section(drums_entry, Bytes(drum_entry_size, 0)).bytes,
         "<tr><th>Drum kits</th><td>88</td><td>22</td><td>1</td><td>The file holds its one drum "
         "entry.</td></tr>\n"},
        {"no drum entries", PcgImage().bytes,
         "<tr><th>Drum kits</th><td>0</td><td>0</td><td>0</td><td>The section holds no drum "
         "entries.</td></tr>\n"},
        {"a negative size", PcgImage().section(names_entry, pcg_header_size, -10).bytes,
         "<tr><th>Program names</th><td>88</td><td>-10</td><td>-1</td><td>The section's size, "
         "-10, is negative: it holds no program names.</td></tr>\n"},
        {"more names than programs",
         PcgImage().add_section(names_entry, name_records(seventy_names)).bytes,
         "<tr><th>Program names</th><td>88</td><td>700</td><td>70</td><td>All 64 names of the "
         "normal programs are here. The section has room for 70; names after the 64th are not "
         "listed.</td></tr>\n"},
        {"a record behind the file's end",
         PcgImage().section(programs_entry, pcg_header_size, program_record_size).bytes,
         "<tr class=\"short\"><th>Program data</th><td>88</td><td>164</td><td>1</td><td><a "
         "href=\"#programs-end\">The file holds 0 of its 1 program record.</a></td></tr>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int status = -1;
        const std::string html = page_of(c.bytes, Selection{}, status);
        EXPECT_NE(html.find(c.row), std::string::npos);
    }

    // A stream that cannot seek cannot tell its size, and the page says what it cannot know.
#if defined(_WIN32)
    GTEST_SKIP() << "the rows above checked; the stream that cannot seek needs functions of the "
                    "test's own behind a stream (fopencookie), which Windows does not have";
#else
    ShrinkingFile file{programs_file({"One", "Two"}), 88 + 2 * program_record_size};
    std::FILE* stream = fopencookie(&file, "rb", {shrinking_read, nullptr, nullptr, nullptr});
    int status = -1;
    const std::string html = page_of_stream(stream, Selection{}, status);
    EXPECT_NE(html.find("<p>The file's size cannot be told."), std::string::npos);
    EXPECT_NE(html.find("<td><a href=\"#programs-end\">How many of its 2 program records the "
                        "file holds cannot be told.</a></td>"),
              std::string::npos);
#endif
}

TEST(HtmlPage, ShowsEverySettingByItsNameAndABitFieldsPartsInItsRow)
{
    constexpr int osc1 = 40;  // the first oscillator's block in the record
    constexpr int osc2 = 87;  // the second's
    PcgImage image;
    Bytes records = program_bytes("Named", {{11, 0x03},                  // mono, hold on
                                            {12, 11},                    // PianoPad 1
                                            {29, 0xA1},                  // SAW UP, OSC on, SYNC
                                            {osc1 + 11, 60},             // C3 in VDF 1
                                            {osc1 + 38, 0x13},           // AT -, DT +, ST 0, RT 0
                                            {osc1 + 42, 0x21},           // C=1, D=2
                                            {osc1 + 46, 15},             // CNT
                                            {143, 0x08}});               // effect 2 alone on
    const Bytes double_record = program_bytes("Two", {{10, 1},           // double
                                                      {osc1 + 10, 40},   // cutoff 40
                                                      {osc2 + 10, 50},   // cutoff 50
                                                      {osc1 + 46, 15},   // CNT
                                                      {osc2 + 46, 0}});  // L15
    records.insert(records.end(), double_record.begin(), double_record.end());
    image.add_section(programs_entry, records);
    int status = -1;
    const std::string html = page_of(image.bytes, Selection{}, status);
    EXPECT_EQ(status, 0);
    const char* const expected[] = {
        // The record's own rows: a bit field's parts in its row, the number behind a label and
        // a bit field's byte in the quieter cell; the plotted times and levels are left to the
        // plots' captions.
        "<table><caption>Oscillator (1)</caption>\n"
        "<tr><th>Oscillator mode<td>Single<td>00\n"
        "<tr><th>Voice<td>Mono/Poly Mono, Hold On<td>03\n"
        "<tr><th>Oscillator 1 sound<td>PianoPad 1<td>011\n"
        "<tr><th>Pitch envelope value T<td>+00\n"
        "<tr><th>Pitch envelope value L<td>+00\n"
        "</table>\n"
        "<table><caption>Level and output (1)</caption>\n"
        "<tr><th>Pitch envelope intensity<td>+00\n"
        "<tr><th>Level<td>00\n"
        "<tr><th>Output pair<td>C=1  D=2<td>21\n"
        "<tr><th>Pan<td>CNT<td>15\n"
        "</table>\n",
        "<tr><th>Keyboard tracking key<td>C3<td>60\n",
        "<tr><th>Keyboard tracking time signs<td>AT -, DT +, ST 0, RT 0<td>13\n",
        "<tr><th>Modulation generator<td>MG waveform SAW UP, MG OSC switch ON, MG SYNC switch "
        "SYNC<td>A1\n",
        "<tr><th>Effect switches<td>Effect 1 on OFF, Effect 2 on ON<td>08\n",
        // The double program's oscillators side by side, each label its own.
        "<table class=two><caption>Levels and outputs (1)</caption>\n<tr><td><th>Osc 1<th>Osc 2\n",
        "<tr><th>Pan<td>CNT<td>L15<td>15<td>00\n",
        "<table class=two><caption>Filter, VDF (2 and 3)</caption>\n<tr><td><th>Osc 1<th>Osc 2\n"
        "<tr><th>Cutoff<td>40<td>50\n",
        "<caption>Amplifier, VDA (4 and 5)</caption>",
        // What each setting is, in the legend.
        "<dt>Voice<dd>bit 0 monophonic, bit 1 hold\n<dt>Mono/Poly<dd>monophonic (else "
        "polyphonic)\n",
        "<dt>Pan<dd>pan position of the oscillator\n",
    };
    for (const char* piece : expected) EXPECT_NE(html.find(piece), std::string::npos) << piece;
    // Each explanation once: no tooltip on a row, a description said once in the legend.
    EXPECT_EQ(html.find("<th title"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<dt>AT sign<dd>sign for envelope time AT\n"), 1);
    EXPECT_EQ(occurrences(html, "<details class=\"legend\""), 1);
    // No setting is shown by the model's name for it or by the report's joined labels.
    for (const char* internal :
         {">voice_flags", "mono: ", "Hold, Mono/Polyphonic", "VDFMG, OSC", "FX1 :ON", "fx1_on"})
        EXPECT_EQ(html.find(internal), std::string::npos) << internal;
    EXPECT_EQ(tidy_complaints(html), "");
}

TEST(HtmlPage, EscapesTheDrumProgramsLabelsAndShowsNamesOfBlanks)
{
    // 80 records: the drum programs 64 to 79 run through Dr7 to Dr> twice.
    std::vector<std::string> names(80, "P");
    names[0] = "   ";
    names[1] = " ";
    int status = -1;
    const std::string html = page_of(programs_file(names), Selection{}, status);
    EXPECT_EQ(status, 0);
    const char* const expected[] = {
        "<li><a href=\"#program-69\"><span class=\"num\">Dr&lt;</span> <span class=\"name\">P"
        "</span></a></li>\n",
        "<li><a href=\"#program-79\"><span class=\"num\">Dr&gt;</span>",
        "<article class=drum id=program-77>\n<h3><span class=\"num\">Dr&lt;</span>",
        "<figcaption><b>Pitch envelope</b> S +00, AT 00, A +00, DT 00, RT 00, R +00</figcaption>",
        "<tr><th>Oscillator mode<td>Drum<td>00\n",
        "<h3><span class=\"num\">D11</span> <span class=\"name\" title=\"3 blanks\"><wbr>   "
        "</span>",
        "<h3><span class=\"num\">D12</span> <span class=\"name\" title=\"1 blank\"><wbr> </span>",
    };
    for (const char* piece : expected) EXPECT_NE(html.find(piece), std::string::npos) << piece;
    // Two links and two headings of each; never the label unescaped.
    EXPECT_EQ(occurrences(html, "<span class=\"num\">Dr&lt;</span>"), 4);
    EXPECT_EQ(occurrences(html, "<span class=\"num\">Dr&gt;</span>"), 4);
    EXPECT_EQ(html.find("Dr<"), std::string::npos);
    EXPECT_EQ(html.find("Dr>"), std::string::npos);
    // No drum kit shares these labels: a drum program links to a kit only where the page has
    // its table.
    EXPECT_EQ(html.find("href=\"#kit-"), std::string::npos);
    EXPECT_EQ(tidy_complaints(html), "");
}

}  // namespace
