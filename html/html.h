// The page: the file shown as one self-contained HTML5 document, with inline CSS and SVG and
// nothing fetched from elsewhere: the file's sections, the programs at a glance, a panel with
// the settings and envelope plots of each program, and a table of each drum kit. It walks the
// field model (format/field_model.h), so that its values and labels are those of every other
// form, and it streams as the file is read.
#pragma once

#include "format/pcg_file.h"
#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// Writes the page of an open file, whose header has the magic, showing what the selection chose.
// Keeps in outcome what the page measured of each section and answers whether every chosen listing
// was complete, as the report would.
bool write_html(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

}  // namespace pcgdump
