// The program-name listing, end to end: the built tool on fixture files.
#include <string>

#include <gtest/gtest.h>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// Builds small images in memory, runs the tool on them and compares the program-name listing and
// exit status with literal expected text. Each case pairs an image with its listing. The loops
// append the text for the empty later sections, so a case spells out only the names part. The
// first test covers layout and damaged sizes or offsets, the second the cap of 64 names.
struct NamesCase {
    const char* what;
    PcgImage image;
    std::string listing;  // what follows the title
    // 0 for a listing that completes, 3 when a seek or read fails.
    int status;
};

// An image whose names section holds these records; the other sections are empty.
PcgImage with_names(const Bytes& records)
{
    PcgImage image;
    image.add_section(names_entry, records);
    return image;
}

std::vector<std::string> numbered_names(int count)
{
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    // From 100 up to 999 the names are all seven letters long, so their padding stays constant.
    for (int i = 0; i < count; ++i) names.push_back("Prog" + std::to_string(100 + i));
    return names;
}

TEST(ProgramNames, ListsNamesFourToALine)
{
    Bytes twenty_five = name_records({"A.Piano 1", "WarmPad", "Strings"});
    // Two whole ten-byte records and half of a third: 25 / 10 gives 2.
    twenty_five.resize(25);

    PcgImage seek_fails;
    seek_fails.section(names_entry, -1, 30);
    PcgImage seek_fails_nothing_to_read;
    // Same bad offset as above, but with size 0 it must not count as a failure.
    seek_fails_nothing_to_read.section(names_entry, -1, 0);
    PcgImage beyond_end;
    beyond_end.section(names_entry, 100000, 30);
    Bytes five_promised = name_records({"A.Piano 1", "WarmPad", "Strings"});
    PcgImage short_section;
    // The second call redirects the entry to the same records at 88 but claims 50 bytes, so five
    // names are promised and three are present.
    short_section.add_section(names_entry, five_promised).section(names_entry, 88, 50);
    PcgImage negative;
    negative.section(names_entry, 88, -10);
    PcgImage most_negative;
    // Division truncates toward zero: -2147483648 / 10 gives the -214748364 in the title.
    most_negative.section(names_entry, 88, INT32_MIN);

    // A line end follows each fourth name, and one more closes a completed listing. So three names
    // end in one line end and four in two.
    const NamesCase cases[] = {
        {"three names", with_names(name_records({"A.Piano 1", "WarmPad", "Strings"})),
         "3 PROGRAM NAMES: \n   D11   A.Piano 1   D12     WarmPad   D13     Strings\n", 0},
        {"a remainder is ignored", with_names(twenty_five),
         "2 PROGRAM NAMES: \n   D11   A.Piano 1   D12     WarmPad\n", 0},
        {"four names close their line, then the closing line end",
         with_names(name_records({"One", "Two", "Three", "Four"})),
         "4 PROGRAM NAMES: \n   D11         One   D12         Two   D13       Three   D14        "
         "Four\n\n",
         0},
        {"empty section", with_names({}), "0 PROGRAM NAMES: \n\n", 0},
        {"ten letters fill the column, a NUL ends a name early",
         with_names(hex_bytes("41 42 43 44 45 46 47 48 49 4A 57 61 72 6D 00 50 61 64 21 21")),
         "2 PROGRAM NAMES: \n   D11  ABCDEFGHIJ   D12        Warm\n", 0},
        {"negative size lists nothing", negative, "-1 PROGRAM NAMES: \n\n", 0},
        {"most negative size", most_negative, "-214748364 PROGRAM NAMES: \n\n", 0},
        {"a failed seek ends the listing after its title", seek_fails, "3 PROGRAM NAMES: \n", 3},
        {"a failed seek with nothing to read changes nothing", seek_fails_nothing_to_read,
         "0 PROGRAM NAMES: \n\n", 0},
        {"a section beyond the end of the file", beyond_end, "3 PROGRAM NAMES: \n", 3},
        {"a short read leaves the line open", short_section,
         "5 PROGRAM NAMES: \n   D11   A.Piano 1   D12     WarmPad   D13     Strings", 3},
    };
    for (const NamesCase& c : cases) {
        // The later listings are expected even after a failed names section.
        expect_dump(c.image.bytes, c.listing + empty_later_listings, c.status, c.what);
    }
}

// The lines of a full listing of the names Prog100, Prog101, ...: sixteen lines of four.
std::string sixteen_lines_of_names()
{
    std::string lines;
    for (int i = 0; i < 64; ++i) {
        // Eight labels per bank digit: i = 10 gives D23, i = 63 gives D88.
        const std::string label = "D" + std::to_string(1 + i / 8) + std::to_string(1 + i % 8);
        lines += "   " + label + "     Prog" + std::to_string(100 + i);
        if (i % 4 == 3) lines += "\n";
    }
    return lines;
}

TEST(ProgramNames, ListsAtMostTheSixtyFourNormalPrograms)
{
    const std::string listing = sixteen_lines_of_names();
    // Checks the helper against literal text first. An entry takes 18 characters, so a line is 4 *
    // 18 + 1 = 73.
    ASSERT_EQ(listing.substr(0, 73),
              "   D11     Prog100   D12     Prog101   D13     Prog102   D14     Prog103\n");
    ASSERT_EQ(listing.substr(listing.size() - 73),
              "   D85     Prog160   D86     Prog161   D87     Prog162   D88     Prog163\n");

    // 66 records: the drum programs' names are not shown.
    PcgImage sixty_six = with_names(name_records(numbered_names(66)));
    // A size of 400000 bytes promises 40000 names; listing 64 of them is the whole listing.
    PcgImage huge = with_names(name_records(numbered_names(66)));
    // Held in 16 signed bits, 40000 would become -25536.
    huge.section(names_entry, 88, 400000);

    const NamesCase cases[] = {
        {"66 names", sixty_six, "66 PROGRAM NAMES: \n" + listing + "\n", 0},
        {"a count beyond 16 bits does not wrap", huge, "40000 PROGRAM NAMES: \n" + listing + "\n",
         0},
    };
    for (const NamesCase& c : cases) {
        expect_dump(c.image.bytes, c.listing + empty_later_listings, c.status, c.what);
    }
}

}  // namespace
