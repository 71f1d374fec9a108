// The grouping of a section's drum entries into kits of 60, Dr7 first: where an entry lies, and
// the one loop that hands a section's entries on kit by kit, for every form that shows kits.
#pragma once

#include <cstdint>

#include "format/pcg_format.h"
#include "format/section_reader.h"

namespace pcgdump {

// Where a drum entry lies among the kits.
struct KitPlace {
    std::int32_t kit;   // the kit's number as its label shows it: 7 for Dr7
    std::int32_t slot;  // the entry's place in its kit, 0 to 59
};

// Answers the kit and slot of the drum entry at this index of its section.
constexpr KitPlace kit_place(std::int32_t index)
{
    return KitPlace{index / drums_per_kit + first_drum_kit, index % drums_per_kit};
}

// Hands on the entries that the reader reads, at most count of them, kit by kit: kits.begin_kit
// (kit) once a kit's first entry has been read (so that a kit whose entries are all missing is
// not begun), kits.entry(index, place, bytes) for each entry, and kits.end_kit() after the last
// entry read of a kit that was begun. Answers how many entries were read; the reader's outcome
// says why it stopped.
template <class Kits>
std::int32_t group_drum_kits(SectionReader& reader, std::int32_t count, Kits& kits)
{
    std::int32_t read = 0;
    while (read < count) {
        const std::uint8_t* const bytes = next_record(reader);
        if (bytes == nullptr) break;
        const KitPlace place = kit_place(read);
        if (place.slot == 0) {
            if (read > 0) kits.end_kit();
            kits.begin_kit(place.kit);
        }
        kits.entry(read, place, bytes);
        ++read;
    }
    if (read > 0) kits.end_kit();
    return read;
}

}  // namespace pcgdump
