#include "format/pcg_format.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

bool list_program_names()
{
    const PcgSection section = pcg_section(pcg_header, names_entry);
    const std::int32_t count = section_count(section, program_name_size);
    out_printf("%d PROGRAM NAMES: \n", count);
    if (count > 0 && !seek_section(pcg_stream, section)) return false;

    // Only the 64 normal programs are named here; the drum programs' names are skipped.
    char name[program_name_size + 1];
    for (std::int32_t index = 0; index < count && index < normal_program_count; ++index) {
        // A short read leaves the line open; the next listing's title follows on it.
        if (read_program_name(pcg_stream, name) == 0) return false;
        out_printf("  %4s  %10s", program_label(index), name);
        if (index % 4 == 3) out_printf("\n");
    }
    out_printf("\n");
    return true;
}

}  // namespace pcgdump
