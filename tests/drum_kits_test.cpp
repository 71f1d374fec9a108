// The drum kit listing, end to end: the built tool on fixture files.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// An image whose drum section holds these bytes; the other sections are empty.
PcgImage with_drums(const Bytes& entries)
{
    // The name and program sections are left without bytes, so with_empty_neighbours can supply
    // the fixed text that surrounds the drum listing.
    PcgImage image;
    image.add_section(drums_entry, entries);
    return image;
}

// What follows the title in a report whose name and program sections are empty.
std::string with_empty_neighbours(const std::string& drum_listing)
{
    // The drum listing stands between the names and the programs. A change in the order of the
    // report's sections therefore has to be made here, and the cases below follow.
    return empty_names_listing + drum_listing + empty_program_listing;
}

// One drum entry: these leading bytes, then zeros up to 22.
Bytes entry_of(const std::string& leading)
{
    Bytes entry = hex_bytes(leading);
    // The resize pads a short entry, but it would also cut a longer one. The case that spells out
    // its whole entry therefore gives exactly 22 bytes.
    entry.resize(22, 0);
    return entry;
}

// The hexadecimal tail of an entry whose shown-in-hexadecimal bytes are all zero.
const std::string zero_hex = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ";

// The middle of a line of an entry whose bytes 2 to 21 are all zero.
const std::string zero_rest = "   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | " + zero_hex;

// The number at least `width` digits wide, zeros in front.
std::string padded(int number, std::size_t width)
{
    // The comparison comes before the subtraction because sizes are unsigned. For 32767 at width
    // 3, 3 - 5 would wrap to a huge length instead of giving no zeros.
    std::string digits = std::to_string(number);
    return std::string(digits.size() < width ? width - digits.size() : 0, '0') + digits;
}

// Entries 0 to count - 1, each holding its own index as its sound number, so that every line
// shows which entry it came from.
Bytes numbered_entries(int count)
{
    // The count must not exceed 32768. Entry 32767 stores 0x8000 and still prints as 32767, but
    // entry 32768 would store 0x8001, which prints as -32768, while numbered_kits would expect
    // 32768.
    Bytes entries;
    for (int i = 0; i < count; ++i) {
        Bytes entry(22, 0);
        // The sound is stored plus one, low byte first, because a stored 0 prints as "---". Entry
        // 0 holds 01 00 and prints 000; entry 255 holds 00 01 and prints 255.
        entry[0] = static_cast<std::uint8_t>((i + 1) & 0xFF);
        entry[1] = static_cast<std::uint8_t>((i + 1) >> 8);
        entries.insert(entries.end(), entry.begin(), entry.end());
    }
    return entries;
}

// The lines of numbered_entries(count) under their kit headings: Dr7 for entries 0 to 59,
// Dr8 for 60 to 119, and so on.
std::string numbered_kits(int count)
{
    std::string lines;
    for (int i = 0; i < count; ++i) {
        // A heading is written just before the first entry of a kit, so a last kit that is only
        // partly filled still has one and a count of 0 gives an empty text. Entry 60 gives 7 + 60
        // / 60, hence Dr8.
        if (i % 60 == 0) lines += "DRUMKIT Dr" + std::to_string(7 + i / 60) + "\n";
        // The first number restarts in each kit while the second runs on through the whole
        // section: entry 61 is "#01  061". The sound column is at least three digits wide and
        // grows for larger numbers.
        lines += "#" + padded(i % 60, 2) + "  " + padded(i, 3) + zero_rest + "\n";
    }
    return lines;
}

// One row of a test table: an image and what the tool must make of it. The listing covers the
// title with its kit count, the BEL if one is due, and the lines of the kits; expect_reports adds
// the neighbouring sections.
struct DrumCase {
    const char* what;
    PcgImage image;
    std::string listing;  // what the drum listing prints
    // The tool's exit status: 0 for a complete report, 3 when entries that the section promises
    // could not be read.
    int status;
};

// Runs the tool once for each case. The tables differ in length, so the count comes along with the
// pointer.
void expect_reports(const DrumCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const DrumCase& c = cases[i];
        expect_dump(c.image.bytes, with_empty_neighbours(c.listing), c.status, c.what);
    }
}

// Checks the helpers against typed text, since the other tests build their expected output from
// them. A slip in a helper shows here rather than as a puzzling difference in a report.
TEST(DrumKits, ExpectedTextHelpersHoldTheirShape)
{
    // Fifteen bytes of two digits and a space each make 45 characters; the last space stays at the
    // end of the line.
    ASSERT_EQ(zero_hex.size(), 45u);
    ASSERT_EQ(padded(5, 3), "005");
    ASSERT_EQ(padded(32767, 3), "32767");
    const std::string kits = numbered_kits(61);
    ASSERT_EQ(kits.substr(0, 12), "DRUMKIT Dr7\n");
    // The heading "DRUMKIT Dr7" with its line end takes 12 characters, and an entry line takes 54
    // before the hexadecimal tail, 45 for the tail and 1 for the line end, together 100.
    ASSERT_EQ(kits.substr(12, 100),
              "#00  000   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n");
    // The last 112 characters are a heading of 12 and one entry line of 100, which shows that
    // entry 60 opens a second kit and counts from #00 again.
    ASSERT_EQ(kits.substr(kits.size() - 112),
              "DRUMKIT Dr8\n"
              "#00  060   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
              "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n");
}

// Runs the tool on one entry at a time, so that each case shows how a few bytes turn into columns.
// Bytes 0 and 1 are the sound plus one, byte 2 the key, byte 3 the pan and the EX column, byte 6
// the L value, byte 8 the D value and byte 9 the C and D digits.
TEST(DrumKits, PrintsEachFieldOfAnEntry)
{
    // Traced from 0C 00 24 2F 00 7F FE 10 03 12: 12 - 1 is sound 011, key 36 is C2, FE is -2 as a
    // signed byte, 03 is D+03 and 12 splits into C=1 and D=2. In 2F the low five bits are 15,
    // shown as CNT, and the high three bits are 1, shown as EX1. Bytes 4, 5 and 7 open the tail as
    // 00 7F 10.
    const std::string worked_example =
        "#00  011   C2   -1   L-02 D+03 EX1 Pan=CNT C=1  D=2 | "
        "00 7F 10 00 00 00 00 00 00 00 00 00 00 00 00 ";
    ASSERT_EQ(worked_example.size(), 99u);

    struct Case {
        const char* what;
        Bytes entry;
        std::string line;  // without its line end
    };
    // Byte 3 splits into five low and three high bits: 0xDE is 30 and 6, shown as R15 and EX6,
    // while 0xFF is 31 and 7, shown as PRG and SLF. A nibble prints as the character '0' plus its
    // value, so 0xA gives ':' and 0xF gives '?'. Key 255 is 21 octaves and 3 semitones; with C-1
    // as key 0 that is D#20.
    const Case cases[] = {
        {"the worked example", entry_of("0C 00 24 2F 00 7F FE 10 03 12"), worked_example},
        {"all zero", entry_of(""),
         "#00  ---   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "},
        {"sound 000", entry_of("01 00"), "#00  000" + zero_rest},
        {"sound 255", entry_of("00 01"), "#00  255" + zero_rest},
        {"sound FF FF is -2", entry_of("FF FF"), "#00  -02" + zero_rest},
        {"sound 01 80 is the most negative 16-bit value", entry_of("01 80"),
         "#00  -32768" + zero_rest},
        {"key 60", entry_of("00 00 3C"),
         "#00  ---   C4   -1   L+00 D+00 --- Pan=L15 C=0  D=0 | " + zero_hex},
        {"key 1 is wider than its column", entry_of("00 00 01"),
         "#00  ---   C#-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | " + zero_hex},
        {"key 255 is wider than its column", entry_of("00 00 FF"),
         "#00  ---   D#20  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | " + zero_hex},
        {"level 0x80, D 0x7F", entry_of("00 00 00 00 00 00 80 00 7F"),
         "#00  ---   C-1  -1   L-128 D+127 --- Pan=L15 C=0  D=0 | " + zero_hex},
        {"level 0x7F, D 0x80", entry_of("00 00 00 00 00 00 7F 00 80"),
         "#00  ---   C-1  -1   L+127 D-128 --- Pan=L15 C=0  D=0 | " + zero_hex},
        {"byte 3 = 0xFF", entry_of("00 00 00 FF"),
         "#00  ---   C-1  -1   L+00 D+00 SLF Pan=PRG C=0  D=0 | " + zero_hex},
        {"byte 3 = 0x0F", entry_of("00 00 00 0F"),
         "#00  ---   C-1  -1   L+00 D+00 --- Pan=CNT C=0  D=0 | " + zero_hex},
        {"byte 3 = 0xE0", entry_of("00 00 00 E0"),
         "#00  ---   C-1  -1   L+00 D+00 SLF Pan=L15 C=0  D=0 | " + zero_hex},
        {"byte 3 = 0xDE", entry_of("00 00 00 DE"),
         "#00  ---   C-1  -1   L+00 D+00 EX6 Pan=R15 C=0  D=0 | " + zero_hex},
        {"byte 3 = 0x50", entry_of("00 00 00 50"),
         "#00  ---   C-1  -1   L+00 D+00 EX2 Pan=R01 C=0  D=0 | " + zero_hex},
        {"nibble digits above 9", entry_of("00 00 00 00 00 00 00 00 00 AF"),
         "#00  ---   C-1  -1   L+00 D+00 --- Pan=L15 C=:  D=? | " + zero_hex},
        {"the hexadecimal tail: bytes 4, 5, 7 and 10 to 21",
         entry_of("00 00 00 00 01 02 00 03 00 00 0A 1B 2C 3D 4E 5F 60 7F 80 9A FF 00"),
         "#00  ---   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
         "01 02 03 0A 1B 2C 3D 4E 5F 60 7F 80 9A FF 00 "},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.entry.size(), 22u) << c.what;
        // One entry: no whole kit, and 22 bytes leave a remainder by 60, hence the BEL.
        const std::string listing = "0 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n" + c.line + "\n";
        expect_dump(with_drums(c.entry).bytes, with_empty_neighbours(listing), 0, c.what);
    }
}

// The title counts whole kits of 1320 bytes, while the BEL depends on the size in bytes leaving a
// remainder by 60. The two are independent: 90 entries are one kit and a half, yet their 1980
// bytes divide by 60 and no BEL sounds.
TEST(DrumKits, HeadsEachKitAndRingsForASizeThatIsNoMultipleOfSixty)
{
    // The extra byte makes the size 2641, which still holds 120 whole entries but leaves 1 by 60,
    // so the listing stays the same and gains a BEL.
    Bytes with_spare_byte = numbered_entries(120);
    with_spare_byte.push_back(0xFF);

    // These images set only the directory's offset and size and hold no drum bytes, which is
    // enough because none of these sizes promises an entry.
    PcgImage zero_size;
    zero_size.section(drums_entry, 88, 0);
    PcgImage minus_one;
    minus_one.section(drums_entry, 88, -1);
    // Minus 2640 is exactly -2 kits with no remainder, so the title shows a negative count without
    // a BEL. For -1 the division truncates to 0 but the remainder is -1, which does ring.
    PcgImage minus_two_kits;
    minus_two_kits.section(drums_entry, 88, -2640);
    // Dividing -2147483648 by 1320 truncates toward zero to -1626881, and the remainder by 60 is
    // -8, so the BEL rings.
    PcgImage most_negative;
    most_negative.section(drums_entry, 88, INT32_MIN);

    const DrumCase cases[] = {
        {"1 entry", with_drums(numbered_entries(1)),
         "0 DRUM KITS of 60 drums: \n\a" + numbered_kits(1), 0},
        {"61 entries", with_drums(numbered_entries(61)),
         "1 DRUM KITS of 60 drums: \n\a" + numbered_kits(61), 0},
        {"90 entries: 1980 bytes are a multiple of 60", with_drums(numbered_entries(90)),
         "1 DRUM KITS of 60 drums: \n" + numbered_kits(90), 0},
        {"120 entries", with_drums(numbered_entries(120)),
         "2 DRUM KITS of 60 drums: \n" + numbered_kits(120), 0},
        {"120 entries and a spare byte, never read", with_drums(with_spare_byte),
         "2 DRUM KITS of 60 drums: \n\a" + numbered_kits(120), 0},
        {"181 entries: the headings go on", with_drums(numbered_entries(181)),
         "3 DRUM KITS of 60 drums: \n\a" + numbered_kits(181), 0},
        {"size 0", zero_size, "0 DRUM KITS of 60 drums: \n", 0},
        {"size -1", minus_one, "0 DRUM KITS of 60 drums: \n\a", 0},
        {"a negative count lists nothing", minus_two_kits, "-2 DRUM KITS of 60 drums: \n", 0},
        {"the most negative size", most_negative, "-1626881 DRUM KITS of 60 drums: \n\a", 0},
    };
    expect_reports(cases, std::size(cases));

    // Headings past the second kit, typed out.
    const std::string kits = numbered_kits(181);
    // The newline in front makes sure that the heading starts a line. Entry 120 opens the third
    // kit, Dr9, and entry 180 the fourth, Dr10, where the number grows to two digits.
    EXPECT_NE(kits.find("\nDRUMKIT Dr9\n#00  120   C-1  -1"), std::string::npos);
    EXPECT_NE(kits.find("\nDRUMKIT Dr10\n#00  180   C-1  -1"), std::string::npos);
}

// The title is printed before any entry is read, so it shows the promised kit count even when
// nothing follows. The status becomes 3 only if at least one whole entry was promised and could
// not be read.
TEST(DrumKits, EndsEarlyOnAFailedSeekOrAShortRead)
{
    // An offset of -1 cannot be reached by a seek. The four images differ in size alone: 22 and
    // 1320 bytes promise entries and end with status 3, while 0 and 21 bytes promise none and end
    // with 0.
    PcgImage seek_fails;
    seek_fails.section(drums_entry, -1, 22);
    PcgImage seek_fails_whole_kit;
    seek_fails_whole_kit.section(drums_entry, -1, 1320);
    PcgImage seek_fails_nothing_to_read;
    seek_fails_nothing_to_read.section(drums_entry, -1, 0);
    PcgImage seek_fails_less_than_an_entry;
    seek_fails_less_than_an_entry.section(drums_entry, -1, 21);
    // The section starts past the end of the file, so the first read gets no bytes. No kit heading
    // appears either, since a heading comes only with an entry that was read.
    PcgImage beyond_end;
    beyond_end.section(drums_entry, 100000, 2640);
    // One and a half entries where two are promised.
    Bytes half_entry = numbered_entries(2);
    // 33 bytes are one entry of 22 and 11 bytes of the next.
    half_entry.resize(33);
    PcgImage inside_an_entry = with_drums(half_entry);
    // The directory is rewritten to promise 44 bytes, two entries, while the bytes stay as they
    // are. Entry 0 can be listed only if 88 is where add_section put the section, so this number
    // has to follow the image's layout.
    inside_an_entry.section(drums_entry, 88, 44);
    // The largest size promises 97612893 entries; the file holds two.
    PcgImage largest = with_drums(numbered_entries(2));
    // 2147483647 bytes are 1626881 whole kits and leave 7 by 60, hence the title and the BEL. The
    // tool has to stop at the first missing entry instead of running through the promised count.
    largest.section(drums_entry, 88, INT32_MAX);

    const DrumCase cases[] = {
        {"a failed seek ends the listing after its title and BEL", seek_fails,
         "0 DRUM KITS of 60 drums: \n\a", 3},
        {"a failed seek with a whole kit promised", seek_fails_whole_kit,
         "1 DRUM KITS of 60 drums: \n", 3},
        {"a failed seek with nothing to read changes nothing", seek_fails_nothing_to_read,
         "0 DRUM KITS of 60 drums: \n", 0},
        {"a failed seek with less than an entry to read", seek_fails_less_than_an_entry,
         "0 DRUM KITS of 60 drums: \n\a", 0},
        {"a section beyond the end of the file", beyond_end, "2 DRUM KITS of 60 drums: \n", 3},
        {"a section that ends inside an entry", inside_an_entry,
         "0 DRUM KITS of 60 drums: \n\a" + numbered_kits(1), 3},
        {"the largest size", largest, "1626881 DRUM KITS of 60 drums: \n\a" + numbered_kits(2), 3},
    };
    expect_reports(cases, std::size(cases));
}

// Describes where two long texts first differ, line by line, or answers "" when they are equal.
std::string first_difference(const std::string& actual, const std::string& expected)
{
    if (actual == expected) return "";
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    // The search starts one before the difference, so that a line end at the difference itself is
    // not taken for the start of the line. Both texts are equal up to there, so one start serves
    // for both.
    const std::size_t line_start = actual.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = line_start == std::string::npos ? 0 : line_start + 1;
    // 120 characters are enough for a whole entry line, which takes about 100, and keep the
    // message short for texts of several million characters.
    return "texts differ at byte " + std::to_string(at) +
           "\n  actual:   " + actual.substr(from, 120) +
           "\n  expected: " + expected.substr(from, 120);
}

// Uses 32768 entries, one more than a signed 16-bit counter can hold, so a narrow loop variable or
// entry number would show as a wrong or endless listing.
TEST(DrumKits, ACountBeyondSixteenBitsNeitherWrapsNorStops)
{
    // 2^15 entries: 546 whole kits and 8 entries of a 547th; 720896 bytes leave 56 by 60.
    const std::string last_lines =
        "DRUMKIT Dr553\n"
        "#00  32760   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#01  32761   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#02  32762   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#03  32763   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#04  32764   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#05  32765   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#06  32766   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
        "#07  32767   C-1  -1   L+00 D+00 --- Pan=L15 C=0  D=0 | "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n";
    // The expected text is generated, and its last eight lines are then held against the typed
    // ones. The last kit has number 7 + 546 = 553.
    const std::string all_kits = numbered_kits(32768);
    ASSERT_EQ(all_kits.substr(all_kits.size() - last_lines.size()), last_lines);

    // The file holds every entry the section promises.
    {
        // The file object stays in scope until the run is over, because the tool opens it by its
        // path and the title of the report is built from that same path.
        TempFile file(with_drums(numbered_entries(32768)).bytes);
        const ToolRun run = dump(file.path());
        const std::string expected =
            report_title(file.path()) +
            with_empty_neighbours("546 DRUM KITS of 60 drums: \n\a" + all_kits);
        // Comparing the description of the difference with "" keeps a failure to one line of each
        // text instead of printing both reports whole.
        EXPECT_EQ(first_difference(run.out, expected), "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
    }
    // The file holds three of them: those are listed, and the report is incomplete.
    {
        PcgImage image = with_drums(numbered_entries(3));
        // The directory promises 32768 * 22 = 720896 bytes while only 66 are there. The title and
        // BEL follow the promise, the lines follow the bytes.
        image.section(drums_entry, 88, 32768 * 22);
        const std::string listing = "546 DRUM KITS of 60 drums: \n\aDRUMKIT Dr7\n#00  000" +
                                    zero_rest + "\n#01  001" + zero_rest + "\n#02  002" +
                                    zero_rest + "\n";
        expect_dump(image.bytes, with_empty_neighbours(listing), 3, "three entries of 2^15");
    }
}

}  // namespace
