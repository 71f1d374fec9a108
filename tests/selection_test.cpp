// Choosing what a run shows, end to end: the listing options and --program print their parts
// exactly as the full report does, and a program that the file does not hold is named.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/expected_text.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// The full report of the demo file cut into its parts: the title, the three listings, and
// within the program data its title line and each program's blocks by label.
struct ReportParts {
    std::string title;
    std::string names;
    std::string drums;
    std::string programs_title;
    std::vector<std::string> labels;  // in file order
    std::map<std::string, std::string> blocks;
};

// Cuts a full report at the listing titles it must hold, and the program data at each heading
// whose label differs from the one before.
ReportParts cut_demo_report(const std::string& report)
{
    ReportParts parts;
    parts.title = report_title(demo_path());
    const std::size_t names = report.find("66 PROGRAM NAMES: \n");
    const std::size_t drums = report.find("2 DRUM KITS of 60 drums: \n");
    parts.programs_title = "66 PROGRAM DATA: \n";
    const std::size_t programs = report.find(parts.programs_title);
    EXPECT_EQ(names, parts.title.size());
    EXPECT_TRUE(names < drums && drums < programs && programs != std::string::npos);
    parts.names = report.substr(names, drums - names);
    parts.drums = report.substr(drums, programs - drums);

    // A heading is "\nPROG ", ten columns of name, a blank, then the label.
    const std::string heading = "\nPROG ";
    std::size_t at = programs + parts.programs_title.size();
    while (at < report.size()) {
        EXPECT_EQ(report.compare(at, heading.size(), heading), 0) << "a heading at " << at;
        const std::string label = report.substr(at + heading.size() + 11, 3);
        std::size_t next = report.find(heading, at + 1);
        while (next != std::string::npos &&
               report.compare(next + heading.size() + 11, 3, label) == 0)
            next = report.find(heading, next + 1);
        if (next == std::string::npos) next = report.size();
        parts.labels.push_back(label);
        parts.blocks[label] = report.substr(at, next - at);
        at = next;
    }
    return parts;
}

// The demo's full report, cut once for all the tests.
const ReportParts& demo_parts()
{
    static const ReportParts parts = [] {
        const ToolRun run = dump(demo_path());
        EXPECT_EQ(run.status, 0);
        return cut_demo_report(run.out);
    }();
    return parts;
}

// Runs the tool on the demo with these options and expects this report, no message and
// status 0.
void expect_demo(const std::vector<std::string>& options, const std::string& report)
{
    std::vector<std::string> args = options;
    args.push_back(demo_path());
    const ToolRun run = run_pcgdump(args);
    std::string what;
    for (const std::string& a : options) what += a + " ";
    EXPECT_TRUE(run.out == report) << what << "\n" << run.out.substr(0, 400);
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(run.status, 0) << what;
}

TEST(Selection, TheDemoReportCutsIntoEveryProgram)
{
    const ReportParts& parts = demo_parts();
    ASSERT_EQ(parts.labels.size(), 66u);
    EXPECT_EQ(parts.labels[0], "D11");
    EXPECT_EQ(parts.labels[10], "D23");
    EXPECT_EQ(parts.labels[63], "D88");
    EXPECT_EQ(parts.labels[64], "Dr7");
    EXPECT_EQ(parts.labels[65], "Dr8");
}

TEST(Selection, ListingOptionsShowTheirListingsAsTheFullReportDoes)
{
    const ReportParts& p = demo_parts();
    const std::string programs = p.programs_title + [&] {
        std::string all;
        for (const std::string& label : p.labels) all += p.blocks.at(label);
        return all;
    }();
    struct Case {
        std::vector<std::string> options;
        std::string after_title;
    };
    const Case cases[] = {
        {{"--names"}, p.names},
        {{"--drums"}, p.drums},
        {{"--programs"}, programs},
        {{"--names", "--drums"}, p.names + p.drums},
        {{"--drums", "--names"}, p.names + p.drums},  // always in the report's order
        {{"--programs", "--names"}, p.names + programs},
        {{"--drums", "--programs"}, p.drums + programs},
        {{"--programs", "--drums", "--names"}, p.names + p.drums + programs},
        {{"--names", "--names"}, p.names},
        {{}, p.names + p.drums + programs},
    };
    for (const Case& c : cases) expect_demo(c.options, p.title + c.after_title);
}

TEST(Selection, ProgramShowsTheBlocksOfTheProgramsNamedInFileOrder)
{
    const ReportParts& p = demo_parts();
    const auto& b = p.blocks;
    const std::string data = p.programs_title;
    struct Case {
        std::vector<std::string> options;
        std::string after_title;
    };
    const Case cases[] = {
        {{"--program", "D23"}, data + b.at("D23")},
        {{"--program=D11"}, data + b.at("D11")},
        {{"--program", "Dr8", "--program", "D88", "--program=D11"},
         data + b.at("D11") + b.at("D88") + b.at("Dr8")},
        {{"--program", "D23", "--program", "D23"}, data + b.at("D23")},
        {{"--program", "Dr7"}, data + b.at("Dr7")},
        {{"--programs", "--program", "D12"}, data + b.at("D12")},
        {{"--program", "D12", "--programs"}, data + b.at("D12")},
        {{"--names", "--program", "D88"}, p.names + data + b.at("D88")},
        {{"--program", "D21", "--drums"}, p.drums + data + b.at("D21")},
    };
    for (const Case& c : cases) expect_demo(c.options, p.title + c.after_title);
}

// D23 of the demo, record 10, typed from its bytes: "PipeOrgan", one oscillator, hold off,
// polyphonic, sound 265, and so on.
TEST(Selection, ProgramD23OfTheDemoPrintsTheseBlocks)
{
    const std::string prog = "\nPROG  PipeOrgan D23 ";
    const std::string d23 = prog + "1: OSCILLATOR\n" +
                            "Single Oscillator  Hold Off  Polyphonic\n"
                            "265:   Multi??? L62  0' PEG+01 Pan=L04\n"
                            "                              C=2  D=3\n"
                            "S+72 AT25 A-67 DT39 RT76 R+72 L+63 T-25\n" +
                            prog + "2: VDF 1\n" +
                            "Cutoff=63  EG Intensity=87  Color=68\n"
                            "KBD Track: Amount=+60     Key=E1  LOW\n"
                            "           Time=15  AT:0 DT:0 ST:0 RT:+\n"
                            "Vel.Sense: Amount=-60       Color=+11\n"
                            "           Time=15  AT:+ DT:+ ST:0 RT:+\n"
                            "AT15 A-98 DT74 B-76 ST09 S+79 RT07 R+44\n" +
                            prog + "4: VDA 1\n" +
                            "KBD Track: Amount=-07     Key=D#2 ALL\n"
                            "           Time=09  AT:0 DT:0 ST:+ RT:+\n"
                            "Vel.Sense: Amount=-12\n"
                            "           Time=02  AT:0 DT:0 ST:+ RT:0\n"
                            "AT52 A-85 DT37 B+71 ST95 S+14 RT04\n" +
                            prog + "7: VDF MG/JS\n" +
                            "VDFMG SAW DOWN  Freq=23 DL97 I:65\n"
                            "      OSC:OFF        AT95 JS90 S:OFF \n"
                            "\n"
                            "Pitch Bend: Joystick=-01 Aftertouch=+09\n"
                            "    Cutoff: Joystick=-10 Aftertouch=-27\n"
                            "     Level: Aftertouch=+19\n" +
                            prog + "8: EFFECT\n" +
                            "FX1 05:FX???        :ON  Mod:AFTT  I:+80\n"
                            "each effect has own params\n"
                            "\n"
                            "FX2 34:Rotary Speaker:ON  Mod:PEDAL1 I:-09\n"
                            "each effect has own params\n"
                            "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    expect_demo({"--program", "D23"}, report_title(demo_path()) + "66 PROGRAM DATA: \n" + d23);
    EXPECT_EQ(demo_parts().blocks.at("D23"), d23);
}

// A programs section of this many records of zeros, each named after its index.
Bytes zero_programs(int count)
{
    Bytes records;
    for (int i = 0; i < count; ++i) {
        const Bytes record = program_bytes("P" + std::to_string(i));
        records.insert(records.end(), record.begin(), record.end());
    }
    return records;
}

// The ten columns the name of record i fills.
std::string name_column(int i)
{
    const std::string name = "P" + std::to_string(i);
    return std::string(10 - name.size(), ' ') + name;
}

// Runs the tool with these options on a file of these bytes and expects the report to be the
// title followed by after_title, these messages (with PATH standing for the file's path) and
// this status.
void expect_selected(const std::vector<std::string>& options, const Bytes& bytes,
                     const std::string& after_title, const std::string& err, int status)
{
    TempFile file(bytes);
    std::vector<std::string> args = options;
    args.push_back(file.path());
    const ToolRun run = run_pcgdump(args);
    std::string messages = err;
    for (std::size_t at = messages.find("PATH"); at != std::string::npos;
         at = messages.find("PATH", at))
        messages.replace(at, 4, file.path());
    const std::string what = options.empty() ? "" : options.back();
    EXPECT_EQ(run.out, report_title(file.path()) + after_title) << what;
    EXPECT_EQ(run.err, messages) << what;
    EXPECT_EQ(run.status, status) << what;
}

TEST(Selection, ALabelSelectsEveryRecordThatCarriesIt)
{
    // Records 64 and 72 both carry Dr7; 71 carries Dr>, 66 Dr9.
    PcgImage image;
    image.add_section(programs_entry, zero_programs(73));
    const std::string data = "73 PROGRAM DATA: \n";
    expect_selected({"--program", "Dr7"}, image.bytes,
                    data + zero_program("Dr7", Kind::drum, name_column(64)) +
                        zero_program("Dr7", Kind::drum, name_column(72)),
                    "", 0);
    expect_selected({"--program", "Dr>", "--program", "Dr9"}, image.bytes,
                    data + zero_program("Dr9", Kind::drum, name_column(66)) +
                        zero_program("Dr>", Kind::drum, name_column(71)),
                    "", 0);
}

TEST(Selection, ALabelInAnyCaseSelectsAsItsReportFormDoes)
{
    PcgImage image;
    image.add_section(programs_entry, zero_programs(73));
    const std::string data = "73 PROGRAM DATA: \n";
    const std::string d23 = zero_program("D23", Kind::single, name_column(10));
    const std::string dr9 = zero_program("Dr9", Kind::drum, name_column(66));
    for (const char* label : {"D23", "d23"})
        expect_selected({"--program", label}, image.bytes, data + d23, "", 0);
    for (const char* label : {"Dr9", "dr9", "DR9", "dR9"})
        expect_selected({"--program", label}, image.bytes, data + dr9, "", 0);
}

TEST(Selection, ALabelWithItsIndexSelectsThatRecordAlone)
{
    // Records 64 and 72 both carry Dr7, 65 and 73 Dr8; the comparison writes 72 as Dr7/72.
    PcgImage image;
    image.add_section(programs_entry, zero_programs(74));
    const std::string data = "74 PROGRAM DATA: \n";
    const std::string dr7_72 = zero_program("Dr7", Kind::drum, name_column(72));
    expect_selected({"--program", "Dr7/72"}, image.bytes, data + dr7_72, "", 0);
    expect_selected({"--program=dr7/72"}, image.bytes, data + dr7_72, "", 0);
    expect_selected({"--program", "Dr7/64"}, image.bytes,
                    data + zero_program("Dr7", Kind::drum, name_column(64)), "", 0);
    // With the label alone besides, both records show, each once, in file order.
    expect_selected({"--program", "Dr8/73", "--program", "Dr7/72", "--program", "Dr8"}, image.bytes,
                    data + zero_program("Dr8", Kind::drum, name_column(65)) + dr7_72 +
                        zero_program("Dr8", Kind::drum, name_column(73)),
                    "", 0);
    // A record beyond the file is named as it was asked for.
    expect_selected({"--program", "Dr7/80", "--program", "Dr7/72"}, image.bytes, data + dr7_72,
                    "pcgdump: no program Dr7/80 in PATH\n", 4);
}

TEST(Selection, AProgramTheFileDoesNotHoldIsNamedAndGivesStatus4)
{
    PcgImage three;
    three.add_section(programs_entry, zero_programs(3));
    const std::string data = "3 PROGRAM DATA: \n";
    expect_selected({"--program", "D12", "--program", "Dr7", "--program", "D14"}, three.bytes,
                    data + zero_program("D12", Kind::single, name_column(1)),
                    "pcgdump: no program D14 in PATH\npcgdump: no program Dr7 in PATH\n", 4);
    expect_selected({"--program", "D14"}, three.bytes, data, "pcgdump: no program D14 in PATH\n",
                    4);
    // The other listings are printed all the same.
    PcgImage with_names = three;
    with_names.add_section(names_entry, name_records({"Organ"}));
    expect_selected({"--names", "--program", "D88"}, with_names.bytes,
                    "1 PROGRAM NAMES: \n   D11       Organ\n" + data,
                    "pcgdump: no program D88 in PATH\n", 4);

    expect_selected({"--program", "D11"}, PcgImage().bytes, empty_program_listing,
                    "pcgdump: no program D11 in PATH\n", 4);
}

TEST(Selection, AListingThatEndsEarlyOutweighsAMissingProgram)
{
    // The section promises three records; the file ends inside the third.
    PcgImage cut;
    cut.section(programs_entry, pcg_header_size, 3 * program_record_size);
    Bytes programs = zero_programs(3);
    programs.resize(2 * program_record_size + 100);
    cut.append(programs);
    const std::string data = "3 PROGRAM DATA: \n";
    // Each record is read whether it is shown or not, so the listing ends where the full one does.
    expect_selected({"--program", "D11"}, cut.bytes,
                    data + zero_program("D11", Kind::single, name_column(0)),
                    "pcgdump: PATH: the file holds 2 of its 3 program records\n", 3);
    expect_selected({"--program", "D11", "--program", "D14"}, cut.bytes,
                    data + zero_program("D11", Kind::single, name_column(0)),
                    "pcgdump: PATH: the file holds 2 of its 3 program records\npcgdump: no program "
                    "D14 in PATH\n",
                    3);
    // A label within the count whose record the file cut off is named as not in the part that
    // could be read, alone or with its index, beside one beyond the count.
    expect_selected({"--program", "D13"}, cut.bytes, data,
                    "pcgdump: PATH: the file holds 2 of its 3 program records\n"
                    "pcgdump: PATH: no program D13 in the part of the file that could be read\n",
                    3);
    expect_selected({"--program", "D13/2", "--program", "D14", "--program", "D12"}, cut.bytes,
                    data + zero_program("D12", Kind::single, name_column(1)),
                    "pcgdump: PATH: the file holds 2 of its 3 program records\n"
                    "pcgdump: no program D14 in PATH\n"
                    "pcgdump: PATH: no program D13/2 in the part of the file that could be read\n",
                    3);
}

TEST(Selection, AWriteErrorOutweighsAMissingProgram)
{
    TempFile file(PcgImage().bytes);
    const ToolRun run = run_pcgdump({"--program", "D11", file.path()}, "/dev/full");
    EXPECT_EQ(run.err,
              "pcgdump: write error: No space left on device\n"
              "pcgdump: no program D11 in " +
                  file.path() + "\n");
    EXPECT_EQ(run.status, 1);
}

TEST(Selection, AFileThatIsNoPcgFileHasNoMissingProgram)
{
    TempFile file(Bytes(100, 'x'));
    const ToolRun run = run_pcgdump({"--program", "D11", file.path()});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, file.path() + " is not a KORG pcg file\n");
    EXPECT_EQ(run.status, 1);
}

TEST(Selection, ANameListingCutShortStaysOpenAsInTheFullReport)
{
    // Three names promised, one and a half in the file: the line stays open, and the drum
    // listing's title follows on it.
    PcgImage cut;
    cut.section(names_entry, pcg_header_size, 30);
    Bytes names = name_records({"Organ", "Strings"});
    names.resize(15);
    cut.append(names);
    expect_selected({"--names"}, cut.bytes, "3 PROGRAM NAMES: \n   D11       Organ",
                    "pcgdump: PATH: the file holds 1 of its 3 program names\n", 3);
    expect_selected({"--drums", "--names"}, cut.bytes,
                    "3 PROGRAM NAMES: \n   D11       Organ" + empty_drum_listing,
                    "pcgdump: PATH: the file holds 1 of its 3 program names\n", 3);
    // A listing not shown is not read, and cannot end early.
    expect_selected({"--drums"}, cut.bytes, empty_drum_listing, "", 0);
}

}  // namespace
