/*
 * Prints the title and the entries of the name listing, working on a terminated copy of each name
 * so that the record's bytes stay unchanged.
 */
#include <cstring>

#include "format/field_model.h"
#include "format/pcg_format.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

void print_names_title(const FormSection& section)
{
    out_printf("%d %s: \n", section_count(section.section, program_name_size),
               listing_title<"names_size">());
}

void print_name(std::int32_t index, const std::uint8_t* record)
{
    char name[program_name_size + 1];
    std::memcpy(name, record, program_name_size);
    name[program_name_size] = '\0';
    if (out_masks_control_bytes) mask_control_bytes(name, program_name_size);
    out_printf("  %4s  %10s", program_label(index), name);
    // Index 3 ends the first line, index 63 the sixteenth.
    if (index % 4 == 3) out_printf("\n");
}

}  // namespace pcgdump
