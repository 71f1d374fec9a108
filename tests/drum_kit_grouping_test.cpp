// The one grouping of drum entries into kits: each kit begun once its first entry is read and
// ended after its last, a kit cut short ended where the entries stop, and none begun for a
// section without entries.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/kit_grouping.h"
#include "tests/temp_stream.h"

using namespace pcgdump;

namespace {

// Writes what the grouping hands on: "[7" for a kit begun, the slots of its entries, "]" at its
// end; an entry whose first byte is not its index's low byte shows as "!".
class KitTrace {
public:
    [[nodiscard]] const std::string& words() const { return text; }

    void begin_kit(std::int32_t kit) { text += "[" + std::to_string(kit); }

    void entry(std::int32_t index, KitPlace place, const std::uint8_t* bytes)
    {
        if (place.slot == 0 || place.slot == drums_per_kit - 1 || bytes[0] != (index & 0xFF))
            text += " " + std::to_string(place.slot);
        if (bytes[0] != (index & 0xFF)) text += "!";
    }

    void end_kit() { text += "]"; }

private:
    std::string text;
};

struct GroupingCase {
    std::size_t file_bytes;  // of the section's entries that the file holds
    std::int32_t wanted;
    std::int32_t read;
    const char* trace;
};

class DrumKitGrouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(DrumKitGrouping, KitsBegunAndEndedAsTheEntriesCome)
{
    const GroupingCase& c = GetParam();
    std::vector<std::uint8_t> bytes(c.file_bytes);
    for (std::size_t at = 0; at < bytes.size(); at += drum_entry_size)
        bytes[at] = static_cast<std::uint8_t>(at / drum_entry_size);
    const TempStream file(bytes);
    SectionBlock block{};
    SectionReader reader;
    ASSERT_TRUE(
        start_section(reader, block, file.stream, PcgSection{0, 0}, drum_entry_size, c.wanted));
    KitTrace kits;
    EXPECT_EQ(group_drum_kits(reader, c.wanted, kits), c.read);
    EXPECT_EQ(kits.words(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, DrumKitGrouping,
    ::testing::Values(
        GroupingCase{120 * std::size_t{drum_entry_size}, 120, 120, "[7 0 59][8 0 59]"},
        // Cut inside the third kit's sixth entry: five entries of Dr9.
        GroupingCase{125 * std::size_t{drum_entry_size} + 7, 130, 125, "[7 0 59][8 0 59][9 0]"},
        // Cut right after a kit: the next is never begun.
        GroupingCase{60 * std::size_t{drum_entry_size}, 61, 60, "[7 0 59]"},
        // More entries than wanted: only those wanted.
        GroupingCase{70 * std::size_t{drum_entry_size}, 61, 61, "[7 0 59][8 0]"},
        GroupingCase{0, 0, 0, ""}, GroupingCase{10, 3, 0, ""}));

TEST(KitPlace, KitsOfSixtyFromDr7)
{
    EXPECT_EQ(kit_place(0).kit, 7);
    EXPECT_EQ(kit_place(59).kit, 7);
    EXPECT_EQ(kit_place(59).slot, 59);
    EXPECT_EQ(kit_place(60).kit, 8);
    EXPECT_EQ(kit_place(60).slot, 0);
    EXPECT_EQ(kit_place(125).kit, 9);
    EXPECT_EQ(kit_place(125).slot, 5);
}

}  // namespace
