// Hostile and damaged files, end to end: files that are no PCG file, directories whose entries
// hold the extremes of their range, sections that overlap the header, each other or the end of
// the file, junk in every record, the demo file cut at every record and a file far larger than
// it. Each case states the whole standard output, standard error and exit status.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
// GCC 12 warns of a member that std::regex's own automaton leaves unset when it optimises with
// the sanitizers (GCC bug 105562): a fault of the warning, in the library's code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <regex>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/diff_support.h"
#include "tests/expected_text.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// A run of blanks, for the columns that right-aligned names leave.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// ---- Three small sections and what their listings print ---------------------------------------

// Two names, one drum entry (the worked example of the drum listing) and one program.
const Bytes names_section = name_records({"Alpha", "Beta"});
const Bytes drums_section =
    hex_bytes("0C 00 24 2F 00 7F FE 10 03 12 00 00 00 00 00 00 00 00 00 00 00 00");
const Bytes programs_section = program_bytes("Organ");

const std::string names_listing = "2 PROGRAM NAMES: \n   D11       Alpha   D12        Beta\n";

const std::string zero_hex = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ";

const std::string worked_drum_line =
    "#00  011   C2   -1   L-02 D+03 EX1 Pan=CNT C=1  D=2 | 00 7F 10 00 00 00 00 00 00 00 00 00 00 "
    "00 00 \n";

// One entry: no whole kit, and 22 bytes leave a remainder by 60, hence the BEL.
const std::string drums_listing = "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n" + worked_drum_line;

const std::string organ_program = zero_program("D11", Kind::single, "     Organ");
const std::string programs_listing = "1 PROGRAM DATA: \n" + organ_program;

// An image of the three sections back to back after the header, the one at `last` placed at the
// end of the file so that reading on past it meets the end of the file. With last = names_entry
// the names lie at 274, with drums_entry the drums at 272, with programs_entry the programs at
// 130; the file is 294 bytes long in each case.
PcgImage three_sections(int last)
{
    const std::pair<int, const Bytes*> sections[] = {
        {names_entry, &names_section},
        {drums_entry, &drums_section},
        {programs_entry, &programs_section},
    };
    PcgImage image;
    for (const auto& [entry, bytes] : sections)
        if (entry != last) image.add_section(entry, *bytes);
    for (const auto& [entry, bytes] : sections)
        if (entry == last) image.add_section(entry, *bytes);
    return image;
}

// The report of an image made by three_sections after its title, with one listing replaced.
std::string listings_with(int entry, const std::string& listing)
{
    return (entry == names_entry ? listing : names_listing) +
           (entry == drums_entry ? listing : drums_listing) +
           (entry == programs_entry ? listing : programs_listing);
}

struct ListingCase {
    std::string what;
    int entry;  // the section whose listing differs from the usual one
    PcgImage image;
    std::string listing;  // what that section's listing prints
    int status;
};

// Dumps each case's image and checks the whole report, with the case's listing in its place.
void expect_listings(const std::vector<ListingCase>& cases)
{
    for (const ListingCase& c : cases)
        expect_dump(c.image.bytes, listings_with(c.entry, c.listing), c.status, c.what);
}

TEST(BadInput, TheSmallSectionsListAsUsual)
{
    ASSERT_EQ(drums_section.size(), 22u);
    ASSERT_EQ(worked_drum_line.size(), 100u);
    for (const int last : {names_entry, drums_entry, programs_entry}) {
        const PcgImage image = three_sections(last);
        ASSERT_EQ(image.bytes.size(), 294u);
        expect_dump(image.bytes, names_listing + drums_listing + programs_listing, 0,
                    "last " + std::to_string(last));
    }
}

// ---- Files that make no report ----------------------------------------------------------------

TEST(BadInput, FilesThatAreNoPcgFileMakeNoReport)
{
    const Bytes demo = demo_bytes();
    ASSERT_EQ(demo.size(), 14212u);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty file", {}},
        {"one byte", {'K'}},
        {"the magic alone", {'K', 'O', 'R', 'G'}},
        {"87 bytes of the demo's header", Bytes(demo.begin(), demo.begin() + 87)},
    };
    // The demo file with each of these in place of its magic: the comparison is exact.
    const char* const near_misses[] = {
        "korg", "Korg", "KORg", "KOR\0", " KOR", "GROK", "\xCB\xCF\xD2\xC7"};
    for (const char* magic : near_misses) {
        Bytes bytes = demo;
        for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(magic[i]);
        cases.push_back({magic, bytes});
    }
    for (const Case& c : cases) {
        expect_not_pcg(c.bytes, c.what);
    }

    // Devices: one that is empty, one that never ends.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        const ToolRun run = dump(device);
        EXPECT_EQ(run.out, "") << device;
        EXPECT_EQ(run.err, std::string(device) + " is not a KORG pcg file\n") << device;
        EXPECT_EQ(run.status, 1) << device;
    }
}

TEST(BadInput, ADirectoryIsReportedWithTheSystemsReason)
{
    const std::string dir = temp_path("dir");
    std::filesystem::remove(dir);
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    const ToolRun run = dump(dir);
    std::filesystem::remove(dir);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, dir + ": " + directory_reason + "\n");
    EXPECT_EQ(run.status, 1);
}

// ---- The header alone --------------------------------------------------------------------------

TEST(BadInput, AHeaderAloneMakesTheTitles)
{
    // The demo's header without its sections: every listing stops at its first read.
    const Bytes demo = demo_bytes();
    expect_dump(Bytes(demo.begin(), demo.begin() + 88),
                "66 PROGRAM NAMES: \n"
                "2 DRUM KITS of 60 drums: \n"
                "66 PROGRAM DATA: \n",
                3, "the demo's header");

    // The magic and 84 bytes of 0xFF: every offset and size is -1, so no section has a record to
    // read, and the failed seeks change nothing.
    Bytes all_ff(88, 0xFF);
    all_ff[0] = 'K';
    all_ff[1] = 'O';
    all_ff[2] = 'R';
    all_ff[3] = 'G';
    expect_dump(all_ff,
                "0 PROGRAM NAMES: \n\n"
                "0 DRUM KITS of 60 drums: \n\a"
                "0 PROGRAM DATA: \n",
                0, "the magic and 84 bytes of 0xFF");
}

// ---- Directory entries at the limits of their range ------------------------------------------

// The program D11 read from the file's first 164 bytes in the image three_sections(programs_entry)
// pointed at offset 0: the name "KORG", byte 24 (the names offset, 88) as DT, byte 28 (the names
// size, 20) as L, and byte 60 (the programs size, 164 or 0xA4) as the filter envelope's B. Bytes
// 88 to 163 are the names, the drum entry and the program's first bytes, of which only the effect
// bytes 135 to 163 are printed, all 0.
const std::string header_as_program =
    "\nPROG       KORG D11 1: OSCILLATOR\n"
    "Single Oscillator  Hold Off  Polyphonic\n"
    "000:  A.Piano 1 L00  0' PEG+00 Pan=L15\n"
    "                              C=0  D=0\n"
    "S+00 AT00 A+00 DT88 RT00 R+00 L+20 T+00\n"
    "\nPROG       KORG D11 2: VDF 1\n"
    "Cutoff=00  EG Intensity=00  Color=00\n"
    "KBD Track: Amount=+00     Key=C-2 OFF\n"
    "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
    "Vel.Sense: Amount=+00       Color=+00\n"
    "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
    "AT00 A+00 DT00 B-92 ST00 S+00 RT00 R+00\n"
    "\nPROG       KORG D11 4: VDA 1\n"
    "KBD Track: Amount=+00     Key=C-1 OFF\n"
    "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
    "Vel.Sense: Amount=+00\n"
    "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
    "AT00 A+00 DT00 B+00 ST00 S+00 RT00\n"
    "\nPROG       KORG D11 7: VDF MG/JS\n"
    "VDFMG TRIANGLE  Freq=00 DL00 I:00\n"
    "      OSC:OFF        AT00 JS00 S:OFF \n"
    "\n"
    "Pitch Bend: Joystick=+00 Aftertouch=+00\n"
    "    Cutoff: Joystick=+00 Aftertouch=+00\n"
    "     Level: Aftertouch=+00\n"
    "\nPROG       KORG D11 8: EFFECT\n"
    "FX1 00:FX???        :OFF Mod:NONE  I:+00\n"
    "each effect has own params\n"
    "\n"
    "FX2 00:FX???        :OFF Mod:NONE  I:+00\n"
    "each effect has own params\n"
    "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";

TEST(BadInput, DirectoryEntriesAtTheLimitsOfTheirRange)
{
    // Each entry in turn: its section lies last in the file, at its usual place and size, and
    // either its offset or its size takes one of the extremes.
    struct Entry {
        int entry;
        std::int32_t offset;  // where three_sections puts it
        std::int32_t size;
        // What the listing prints for each size, at the usual offset.
        std::string size_0, size_minus_1, size_min, size_max;
        int size_max_status;
        // What it prints when the section starts at the file's first byte, with the usual size.
        std::string offset_0;
        // What it prints when its section cannot be reached: the seek fails (-1, INT32_MIN) or
        // lands past the end of the file (INT32_MAX).
        std::string unreachable;
    };
    const Entry entries[] = {
        {names_entry, 274, 20, "0 PROGRAM NAMES: \n\n", "0 PROGRAM NAMES: \n\n",
         "-214748364 PROGRAM NAMES: \n\n",
         // The two names, then the end of the file: the line stays open.
         "214748364 PROGRAM NAMES: \n   D11       Alpha   D12        Beta", 3,
         // The header's bytes read as names: "KORG" and six NULs, then ten NULs.
         "2 PROGRAM NAMES: \n   D11        KORG   D12" + blanks(12) + "\n", "2 PROGRAM NAMES: \n"},
        {drums_entry, 272, 22, "0 DRUM KITS of 60 drums: \n", "0 DRUM KITS of 60 drums: \n\a",
         "-1626881 DRUM KITS of 60 drums: \n\a",
         "1626881 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n" + worked_drum_line, 3,
         // The header's bytes read as an entry: 4B 4F is sound 20298, 52 the key A#5, 47 pan L08
         // and EX2; the rest of the first 22 bytes are 0.
         "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n"
         "#00  20298   A#5  -1   L+00 D+00 EX2 Pan=L08 C=0  D=0 | " +
             zero_hex + "\n",
         "0 DRUM KITS of 60 drums: \n\a"},
        {programs_entry, 130, 164, "0 PROGRAM DATA: \n", "0 PROGRAM DATA: \n",
         "-13094412 PROGRAM DATA: \n", "13094412 PROGRAM DATA: \n" + organ_program, 3,
         "1 PROGRAM DATA: \n" + header_as_program, "1 PROGRAM DATA: \n"},
    };

    std::vector<ListingCase> cases;
    for (const Entry& e : entries) {
        const std::string name = e.entry == names_entry   ? "names"
                                 : e.entry == drums_entry ? "drums"
                                                          : "programs";
        auto with = [&](std::int32_t offset, std::int32_t size) {
            PcgImage image = three_sections(e.entry);
            image.section(e.entry, offset, size);
            return image;
        };
        const struct {
            const char* what;
            std::string listing;
            std::int32_t size;
            int status;
        } sizes[] = {
            {"size 0", e.size_0, 0, 0},
            {"size -1", e.size_minus_1, -1, 0},
            {"size INT32_MIN", e.size_min, INT32_MIN, 0},
            {"size INT32_MAX", e.size_max, INT32_MAX, e.size_max_status},
        };
        for (const auto& s : sizes)
            cases.push_back(
                {name + ", " + s.what, e.entry, with(e.offset, s.size), s.listing, s.status});
        cases.push_back({name + ", offset 0", e.entry, with(0, e.size), e.offset_0, 0});
        for (const std::int32_t offset : {-1, INT32_MIN, INT32_MAX})
            cases.push_back({name + ", offset " + std::to_string(offset), e.entry,
                             with(offset, e.size), e.unreachable, 3});
        // Where nothing is to be read, no offset matters, however wild.
        for (const std::int32_t offset : {-1, INT32_MIN, INT32_MAX}) {
            cases.push_back({name + ", size 0 at offset " + std::to_string(offset), e.entry,
                             with(offset, 0), e.size_0, 0});
            cases.push_back({name + ", size INT32_MIN at offset " + std::to_string(offset), e.entry,
                             with(offset, INT32_MIN), e.size_min, 0});
        }
    }
    expect_listings(cases);
}

// ---- Sections that overlap the header or each other --------------------------------------------

TEST(BadInput, SectionsThatOverlapTheHeaderOrEachOther)
{
    // The names section covers the whole header, whose spare bytes 4 to 23 hold text: eight names
    // of ten bytes, and eight bytes over. The directory's bytes show where they are not NUL: the
    // drums offset 88 as "X" and the programs size 164 as the byte 0xA4.
    PcgImage over_header;
    over_header.add_section(drums_entry, drums_section);
    over_header.add_section(programs_entry, programs_section);
    over_header.section(names_entry, 0, 88);
    const std::string spare = "0123456789ABCDEFGHIJ";
    for (std::size_t i = 0; i < spare.size(); ++i) over_header.put8(4 + i, spare[i]);
    const std::string header_names =
        "8 PROGRAM NAMES: \n"
        "   D11  KORG012345   D12  6789ABCDEF   D13        GHIJ   D14" +
        blanks(12) + "\n" + "   D15           X   D16" + blanks(12) +
        "   D17           \xA4   D18" + blanks(12) +
        "\n"
        "\n";

    // All three sections start at the program record: the names read its first 20 bytes, the
    // drum entry its first 22 (4F 72 is sound 29262, 67 the key G7, 61 pan L14 and EX3, 6E the
    // first byte shown in hexadecimal).
    PcgImage shared;
    shared.add_section(programs_entry, programs_section);
    shared.section(names_entry, 88, 20);
    shared.section(drums_entry, 88, 22);
    expect_dump(shared.bytes,
                "2 PROGRAM NAMES: \n   D11       Organ   D12" + blanks(12) +
                    "\n"
                    "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n"
                    "#00  29262   G7   -1   L+00 D+00 EX3 Pan=L14 C=0  D=0 | "
                    "6E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n" +
                    programs_listing,
                0, "all three sections at the program record");

    expect_listings({{"names over the header", names_entry, over_header, header_names, 0}});
}

// ---- Sections that end inside a record or past the end of the file ---------------------------

TEST(BadInput, SectionsThatRunPastTheEndOfTheFile)
{
    auto cut = [](int last, std::size_t drop) {
        PcgImage image = three_sections(last);
        image.bytes.erase(image.bytes.end() - static_cast<std::ptrdiff_t>(drop), image.bytes.end());
        return image;
    };
    auto pointed = [](int last, std::int32_t offset, std::int32_t size) {
        PcgImage image = three_sections(last);
        image.section(last, offset, size);
        return image;
    };
    const std::int32_t max = INT32_MAX;
    const std::vector<ListingCase> cases = {
        // The file ends inside a record.
        {"the file ends inside the second name", names_entry, cut(names_entry, 5),
         "2 PROGRAM NAMES: \n   D11       Alpha", 3},
        {"the file ends one byte short of the drum entry", drums_entry, cut(drums_entry, 1),
         "0 DRUM KITS of 60 drums: \n\a", 3},
        {"the file ends one byte short of the program", programs_entry, cut(programs_entry, 1),
         "1 PROGRAM DATA: \n", 3},
        // The section's size ends inside a record: the spare bytes are never read.
        {"a size that ends inside the second name", names_entry, pointed(names_entry, 274, 19),
         "1 PROGRAM NAMES: \n   D11       Alpha\n", 0},
        {"a size that ends inside the program", programs_entry, pointed(programs_entry, 130, 163),
         "0 PROGRAM DATA: \n", 0},
        // The section starts inside the file, in the program's zero bytes, and ends past its end:
        // an entry of zeros, the real entry, then the end of the file.
        {"drums that start inside the program and end past the file", drums_entry,
         pointed(drums_entry, 250, 3 * 22),
         "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n"
         "#00  ---   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | " +
             zero_hex + "\n" + "#01" + worked_drum_line.substr(3),
         3},
        {"names that promise five", names_entry, pointed(names_entry, 274, 50),
         "5 PROGRAM NAMES: \n   D11       Alpha   D12        Beta", 3},
        // Offsets and sizes whose sum is past 32 bits: nothing adds them up.
        {"names at INT32_MAX - 5 with two names", names_entry, pointed(names_entry, max - 5, 20),
         "2 PROGRAM NAMES: \n", 3},
        {"drums at their place with a size past 32 bits from there", drums_entry,
         pointed(drums_entry, 272, max - 100),
         "1626881 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n" + worked_drum_line, 3},
        {"programs at INT32_MAX with size INT32_MAX", programs_entry,
         pointed(programs_entry, max, max), "13094412 PROGRAM DATA: \n", 3},
        {"drums at INT32_MAX with size INT32_MAX", drums_entry, pointed(drums_entry, max, max),
         "1626881 DRUM KITS of 60 drums: \n\a", 3},
    };
    expect_listings(cases);
}

// ---- Junk in every record -----------------------------------------------------------------------

TEST(BadInput, JunkBytesInEveryRecord)
{
    // Every byte of every record 0xFF.
    PcgImage all_ff;
    all_ff.add_section(names_entry, Bytes(20, 0xFF));
    all_ff.add_section(drums_entry, Bytes(22, 0xFF));
    all_ff.add_section(programs_entry, Bytes(164, 0xFF));
    // Ten bytes of 0xFF fill each name column with nothing to end them.
    const std::string ten_ff = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
    expect_dump(all_ff.bytes,
                "2 PROGRAM NAMES: \n   D11  " + ten_ff + "   D12  " + ten_ff +
                    "\n"
                    "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n"
                    "#00  -02   D#20  -1   L-01 D-01 SLF Pan=PRG C=?  D=? | "
                    "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF \n"
                    "1 PROGRAM DATA: \n" +
                    all_ff_program("D11", ten_ff),
                0, "every byte of every record 0xFF");

    // Control characters and bytes of 0x80 and above, in the names and in a program's name, are
    // printed as they stand; a drum entry of 0x80 bytes reads -128 in each signed field.
    PcgImage controls;
    controls.add_section(names_entry,
                         hex_bytes("01 07 09 0A 0D 1B 5B 32 4A 7F 80 9B C3 A9 00 41 42 43 44 45"));
    controls.add_section(drums_entry, Bytes(22, 0x80));
    Bytes program = program_bytes("");
    const Bytes program_name = hex_bytes("1B 5B 33 31 6D 0A 08 00 FF FF");
    std::copy(program_name.begin(), program_name.end(), program.begin());
    controls.add_section(programs_entry, program);
    expect_dump(controls.bytes,
                "2 PROGRAM NAMES: \n"
                "   D11  \x01\a\t\n\r\x1B[2J\x7F   D12        \x80\x9B\xC3\xA9\n"
                "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n"
                "#00  -32641   G#9  -1   L-128 D-128 EX4 Pan=L15 C=8  D=0 | "
                "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 \n"
                "1 PROGRAM DATA: \n" +
                    zero_program("D11", Kind::single, "   \x1B[31m\n\b"),
                0, "control characters and bytes above 0x7F");
}

// A small fixed-seed generator (xorshift32), so that the random file is the same on every run.
struct Random {
    std::uint32_t state = 0x2545F491u;
    std::uint8_t next_byte()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::uint8_t>(state >> 24);
    }
    Bytes bytes(std::size_t count)
    {
        Bytes out(count);
        for (std::uint8_t& b : out) b = next_byte();
        return out;
    }
};

// Answers how often a text occurs in another.
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Random bytes in the header's spare bytes and in every record of full-sized sections: the
// report is whole, and its drum lines and program blocks keep their shape whatever the bytes.
TEST(BadInput, RandomBytesInEveryRecord)
{
    Random random;
    PcgImage image;
    const Bytes spare = random.bytes(84);
    for (std::size_t i = 4; i < 88; ++i) image.put8(i, spare[i - 4]);
    image.add_section(names_entry, random.bytes(660));
    image.add_section(drums_entry, random.bytes(std::size_t{120} * 22));
    image.add_section(programs_entry, random.bytes(std::size_t{66} * 164));
    TempFile file(image.bytes);
    const ToolRun run = dump(file.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    const std::string names_title = report_title(file.path()) + "66 PROGRAM NAMES: \n";
    ASSERT_EQ(run.out.substr(0, names_title.size()), names_title);
    const std::size_t drums_at = run.out.find("2 DRUM KITS of 60 drums: \nDRUMKIT Dr7\n");
    const std::size_t programs_at = run.out.find("66 PROGRAM DATA: \n");
    ASSERT_NE(drums_at, std::string::npos);
    ASSERT_NE(programs_at, std::string::npos);
    // Sixty-four names of 18 columns each, a line end behind every fourth, then the closing one.
    EXPECT_EQ(drums_at - names_title.size(), 64u * 18 + 16 + 1);

    // The drum lines: a slot, a sound number, a key, the constant column, two signed values, the
    // EX and pan labels, the output pair, and fifteen hexadecimal bytes.
    const std::regex drum_line(
        "#[0-5][0-9]  (---|-?[0-9]{2,5})   [CDEFGAH?]#?-?[0-9]{1,2} {0,2}  -1   L[-+][0-9]{2,3} "
        "D[-+][0-9]{2,3} (---|EX[1-6]|SLF) Pan=(L[0-9]{2}|R[0-9]{2}|CNT|PRG) C=[0-?]  D=[0-?] \\| "
        "([0-9A-F]{2} ){15}");
    std::size_t drum_lines = 0;
    std::size_t from = drums_at + std::string("2 DRUM KITS of 60 drums: \n").size();
    while (from < programs_at) {
        const std::size_t end = run.out.find('\n', from);
        const std::string line = run.out.substr(from, end - from);
        if (line != "DRUMKIT Dr7" && line != "DRUMKIT Dr8") {
            EXPECT_TRUE(std::regex_match(line, drum_line)) << line;
            ++drum_lines;
        }
        from = end + 1;
    }
    EXPECT_EQ(drum_lines, 120u);

    // Every program has its first, filter, amplifier, modulation and effect blocks, and the report
    // ends with the last one's effect block.
    const std::string programs = run.out.substr(programs_at);
    for (const char* block :
         {" 1: OSCILLATOR\n", " 2: VDF 1\n", " 4: VDA 1\n", " 7: VDF MG/JS\n", " 8: EFFECT\n"})
        EXPECT_EQ(occurrences(programs, block), 66u) << block;
    EXPECT_EQ(occurrences(programs, " 3: VDF 2\n"), occurrences(programs, " 5: VDA 2\n"));
    const std::string last_line = "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    EXPECT_EQ(programs.substr(programs.size() - last_line.size()), last_line);
}

// ---- Every truncation of the demo file
// -----------------------------------------------------------

// The demo's report without its title, cut into its three listings.
struct Listings {
    std::string names, drums, programs;
};

// Answers the three listings of a report whose title has been taken off.
Listings split_listings(const std::string& report)
{
    const std::size_t drums_at = report.find("2 DRUM KITS of 60 drums: \n");
    const std::size_t programs_at = report.find("66 PROGRAM DATA: \n");
    return {report.substr(0, drums_at), report.substr(drums_at, programs_at - drums_at),
            report.substr(programs_at)};
}

// Answers where the line after the nth line that starts with `start` begins; n = 0 answers the
// end of the first line, the listing's title.
std::size_t after_nth_line(const std::string& listing, const std::string& start, long n)
{
    std::size_t next = listing.find('\n') + 1;
    for (long seen = 0; seen < n;) {
        const bool counts = listing.compare(next, start.size(), start) == 0;
        next = listing.find('\n', next) + 1;
        if (counts) ++seen;
    }
    return next;
}

// Answers where the nth program's heading of its first block begins, less the empty line before
// it: the end of the program before it. n counts from 1.
std::size_t start_of_program(const std::string& listing, long n)
{
    std::size_t at = 0;
    for (long seen = 0; seen < n; ++seen) at = listing.find(" 1: OSCILLATOR\n", at) + 1;
    return listing.rfind("\nPROG ", at);
}

long records_held(long available_bytes, long record_size, long most)
{
    if (available_bytes < 0) return 0;
    return std::min(available_bytes / record_size, most);
}

// Dumps the demo file cut to each length and checks that each listing is the whole report's
// listing up to the last record that the cut file still holds.
void expect_truncations(const std::vector<long>& lengths)
{
    const Bytes demo = demo_bytes();
    TempFile whole_file(demo);
    const ToolRun whole = dump(whole_file.path());
    ASSERT_EQ(whole.status, 0);
    const std::string title = report_title(whole_file.path());
    ASSERT_EQ(whole.out.substr(0, title.size()), title);
    const Listings full = split_listings(whole.out.substr(title.size()));
    ASSERT_EQ(full.names.substr(0, 38), "66 PROGRAM NAMES: \n   D11   A.Piano 1 ");
    ASSERT_EQ(full.drums.substr(0, 38), "2 DRUM KITS of 60 drums: \nDRUMKIT Dr7\n");
    ASSERT_EQ(full.programs.substr(0, 38), "66 PROGRAM DATA: \n\nPROG  A.Piano 1 D11");
    ASSERT_EQ(after_nth_line(full.drums, "#", 0), 26u);
    ASSERT_EQ(full.drums.substr(after_nth_line(full.drums, "#", 60), 13), "DRUMKIT Dr8\n#");
    ASSERT_EQ(start_of_program(full.programs, 1), 18u);

    // The demo's sections: 66 names at 88, 120 drum entries at 748, 66 programs at 3388.
    const long names_at = 88;
    const long drums_at = 748;
    const long programs_at = 3388;
    const long end = 14212;
    ASSERT_EQ(static_cast<long>(demo.size()), end);
    for (const long length : lengths) {
        TempFile file(Bytes(demo.begin(), demo.begin() + length));
        const ToolRun run = dump(file.path());
        if (length < 88) {
            EXPECT_EQ(run.out, "") << length;
            EXPECT_EQ(run.err, file.path() + " is not a KORG pcg file\n") << length;
            EXPECT_EQ(run.status, 1) << length;
            continue;
        }
        // At most 64 names are read: a cut among the drum programs' names changes nothing. Each
        // name takes 18 columns, with a line end behind every fourth.
        const long names = records_held(length - names_at, 10, 64);
        const long drums = records_held(length - drums_at, 22, 120);
        const long programs = records_held(length - programs_at, 164, 66);
        const std::string names_part =
            names == 64
                ? full.names
                : full.names.substr(0, static_cast<std::size_t>(19 + names * 18 + names / 4));
        const std::string drums_part =
            drums == 120 ? full.drums
                         : full.drums.substr(0, after_nth_line(full.drums, "#", drums));
        const std::string programs_part =
            programs == 66 ? full.programs
                           : full.programs.substr(0, start_of_program(full.programs, programs + 1));
        EXPECT_EQ(run.out, report_title(file.path()) + names_part + drums_part + programs_part)
            << length;
        // Each section the cut reaches says so once, in the tool's words.
        std::string messages;
        // The words count the section's records, the names the report does not list among them.
        const auto say = [&](long held, long wanted, long at, const char* section,
                             const char* records, long count, long size) {
            if (held == wanted) return;
            const std::string start = "pcgdump: " + file.path() + ": the ";
            if (length <= at)
                messages += start + section + " section, at offset " + std::to_string(at) +
                            ", lies outside the file\n";
            else
                messages += start.substr(0, start.size() - 4) + "the file holds " +
                            std::to_string(records_held(length - at, size, count)) + " of its " +
                            std::to_string(count) + " " + records + "\n";
        };
        say(names, 64, names_at, "program-name", "program names", 66, 10);
        say(drums, 120, drums_at, "drum-kit", "drum entries", 120, 22);
        say(programs, 66, programs_at, "program-data", "program records", 66, 164);
        EXPECT_EQ(run.err, messages) << length;
        EXPECT_EQ(run.status, length == end ? 0 : 3) << length;
    }
}

TEST(BadInput, EveryCutWithinTheHeaderAndTheFirstNames)
{
    std::vector<long> lengths;
    for (long length = 0; length <= 100; ++length) lengths.push_back(length);
    expect_truncations(lengths);
}

// A cut one byte short of a record's end and a cut right behind it, for every name and drum
// entry.
TEST(BadInput, EveryCutAtANameOrDrumEntry)
{
    std::vector<long> lengths;
    for (long end = 88 + 10; end <= 748; end += 10) lengths.insert(lengths.end(), {end - 1, end});
    for (long end = 748 + 22; end <= 3388; end += 22) lengths.insert(lengths.end(), {end - 1, end});
    expect_truncations(lengths);
}

// A cut one byte short of a program record's end, right behind it, and in its middle, for every
// program; the last is the whole file.
TEST(BadInput, EveryCutAtAProgramRecord)
{
    std::vector<long> lengths;
    for (long end = 3388 + 164; end <= 14212; end += 164)
        lengths.insert(lengths.end(), {end - 82, end - 1, end});
    expect_truncations(lengths);
}

// A file far larger than the demo, made by the generator: every entry and record it holds is
// listed, under the counts its header gives.
TEST(BadInput, ALargeGeneratedFileListsEveryRecord)
{
    const std::string path = temp_path("large");
    const ToolRun generating = run_program({PCG_GENERATE_BIN, "--size", "1000000", path});
    ASSERT_EQ(generating.status, 0) << generating.out;
    const Bytes bytes = read_bytes(path);
    const ToolRun run = dump(path);
    std::remove(path.c_str());
    ASSERT_GE(bytes.size(), 88u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    PcgHeader header{};
    std::copy(bytes.begin(), bytes.begin() + 88, header.bytes);
    const std::int32_t drums_size = pcg_section(header, drums_entry).size;
    const std::int32_t drums = drums_size / 22;
    const std::int32_t programs = pcg_section(header, programs_entry).size / 164;
    ASSERT_GT(drums, 20000);
    ASSERT_GT(programs, 3000);

    const std::string names_title = report_title(path) + "66 PROGRAM NAMES: \n";
    EXPECT_EQ(run.out.substr(0, names_title.size()), names_title);
    const std::string drums_title = "\n\n" + std::to_string(drums / 60) +
                                    " DRUM KITS of 60 drums: \n" +
                                    (drums_size % 60 != 0 ? "\a" : "") + "DRUMKIT Dr7\n";
    EXPECT_NE(run.out.find(drums_title), std::string::npos);
    EXPECT_EQ(occurrences(run.out, "\n#"), static_cast<std::size_t>(drums));
    // Every kit's heading, the first behind the BEL where the section's size is no multiple of
    // 60.
    EXPECT_EQ(occurrences(run.out, "DRUMKIT Dr"), static_cast<std::size_t>((drums + 59) / 60));
    EXPECT_NE(run.out.find("\nDRUMKIT Dr" + std::to_string(7 + (drums - 1) / 60) + "\n#00  "),
              std::string::npos);
    EXPECT_NE(run.out.find("\n" + std::to_string(programs) + " PROGRAM DATA: \n\nPROG "),
              std::string::npos);
    EXPECT_EQ(occurrences(run.out, " 1: OSCILLATOR\n"), static_cast<std::size_t>(programs));
    EXPECT_EQ(occurrences(run.out, " 8: EFFECT\n"), static_cast<std::size_t>(programs));
    const std::string last_line = "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    EXPECT_EQ(run.out.substr(run.out.size() - last_line.size()), last_line);
}

}  // namespace
