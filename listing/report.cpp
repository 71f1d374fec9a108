#include "driver/driver.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

int write_report(const Selection& selection)
{
    // The path is the user's text, which a terminal is shown as safely as the file's.
    if (out_masks_control_bytes)
        out_printf("\nKORG PCG file %s\n\n", shown_text(pcg_path).text);
    else
        out_printf("\nKORG PCG file %s\n\n", pcg_path);

    // Every chosen listing runs, whatever became of the one before it.
    const bool names_complete = !selection.names || list_program_names();
    const bool drums_complete = !selection.drums || list_drum_kits();
    const bool programs_complete = !selection.programs || list_program_data(selection);
    return names_complete && drums_complete && programs_complete ? exit_complete : exit_incomplete;
}

}  // namespace pcgdump
