// The comparison of one record held by both files, field by field as the field model lists
// them, and byte by byte where no field reads.
#pragma once

#include "diff/change_printer.h"

namespace pcgdump {

// Hands the printer every difference between the site's two copies of a record of this layout,
// in the order of their offsets: each field whose value differs, each part of a bits field
// whose value differs (and the byte as a whole when bits outside those parts differ too), and
// each byte that no field interprets. Only the first length bytes are compared where both files
// hold no more of the record (a section that ends early); -1 compares the whole record. Answers
// whether anything differed.
bool compare_record(const RecordLayout& layout, const ChangeSite& site,
                    const ChangePrinter& printer, int length = -1);

}  // namespace pcgdump
