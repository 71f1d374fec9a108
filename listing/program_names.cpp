#include <cstring>

#include "format/pcg_format.h"
#include "format/section_reader.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

SectionOutcome list_program_names()
{
    const PcgSection section = pcg_section(pcg_header, names_entry);
    const std::int32_t count = section_count(section, program_name_size);
    out_printf("%d PROGRAM NAMES: \n", count);
    // Only the 64 normal programs are named here; the drum programs' names are skipped.
    const std::int32_t listed = count < normal_program_count ? count : normal_program_count;
    SectionReader reader;
    if (!start_section(reader, section_block, pcg_stream, section, program_name_size, listed))
        return reader.outcome;

    char name[program_name_size + 1];
    for (std::int32_t index = 0; index < listed; ++index) {
        // A short read leaves the line open; the next listing's title follows on it.
        const std::uint8_t* const record = next_record(reader);
        if (record == nullptr) return reader.outcome;
        std::memcpy(name, record, program_name_size);
        name[program_name_size] = '\0';
        if (out_masks_control_bytes) mask_control_bytes(name, program_name_size);
        out_printf("  %4s  %10s", program_label(index), name);
        if (index % 4 == 3) out_printf("\n");
    }
    out_printf("\n");
    return reader.outcome;
}

}  // namespace pcgdump
