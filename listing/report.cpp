#include "format/pcg_file.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

SectionBlock section_block;

bool write_report(const Selection& selection, FileOutcome& outcome)
{
    // The path is the user's text, which a terminal is shown as safely as the file's.
    if (out_masks_control_bytes)
        out_printf("\nKORG PCG file %s\n\n", shown_text(pcg_path).text);
    else
        out_printf("\nKORG PCG file %s\n\n", pcg_path);

    // Every chosen listing runs, whatever became of the one before it.
    outcome = shown_outcome(selection);
    if (selection.names) outcome.names = list_program_names();
    if (selection.drums) outcome.drums = list_drum_kits();
    if (selection.programs) outcome.programs = list_program_data(selection);
    return complete(outcome);
}

}  // namespace pcgdump
