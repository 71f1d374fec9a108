#include <cstring>

#include "format/kit_grouping.h"
#include "format/pcg_format.h"
#include "format/section_reader.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// Prints the line of one drum entry at its slot in the kit, the line end included.
void print_drum_entry(const DrumEntry& entry, std::int32_t slot)
{
    OutCursor line = out_cursor();
    out_printf(line, "#%02d  ", slot);
    if (sound_plus_one(entry) == 0)
        out_printf(line, "---");
    else
        out_printf(line, "%03d", static_cast<std::int16_t>(sound_plus_one(entry) - 1));

    // The plus flag has no effect on a string and the minus flag overrides the zero flag; the
    // report's format keeps both as they stand.
    out_printf(line, "   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ", note_text(key(entry), -1),
               -1, level_offset(entry), d_value(entry), ex_code_text(ex_code(entry)),
               pan_text(pan(entry)), cd_byte_text(cd_pair(entry), 0));

    // Bytes 6, 8 and 9 are shown above and are not repeated here; the others go out as one run.
    std::uint8_t shown[15];
    std::memcpy(shown, entry.bytes + drum_byte4, 2);
    shown[2] = entry.bytes[drum_byte7];
    std::memcpy(shown + 3, entry.bytes + drum_bytes10_21, 12);
    out_hex_bytes(line, shown, sizeof shown);
    out_printf(line, "\n");
    out_commit(line);
}

// Prints the kits as the grouping hands them on: a heading, once a kit's first entry has been
// read, and a line for each entry.
class KitLines {
public:
    static void begin_kit(std::int32_t kit) { out_printf("DRUMKIT Dr%d\n", kit); }

    void entry(std::int32_t /*index*/, KitPlace place, const std::uint8_t* bytes)
    {
        std::memcpy(held.bytes, bytes, drum_entry_size);
        print_drum_entry(held, place.slot);
    }

    static void end_kit() {}

private:
    DrumEntry held{};  // the entry's bytes, aligned for the accessors
};

}  // namespace

SectionOutcome list_drum_kits()
{
    const PcgSection section = pcg_section(pcg_header, drums_entry);
    const std::int32_t count = section_count(section, drum_entry_size);
    out_printf("%d DRUM KITS of %d drums: \n", count / drums_per_kit, drums_per_kit);
    // The remainder is of the byte size, not of the entry count.
    if (section.size % drums_per_kit != 0) out_putc(7);
    SectionReader reader;
    if (!start_section(reader, section_block, pcg_stream, section, drum_entry_size, count))
        return reader.outcome;

    // A short read ends the listing after its last complete line.
    KitLines kits;
    (void)group_drum_kits(reader, count, kits);
    return reader.outcome;
}

}  // namespace pcgdump
