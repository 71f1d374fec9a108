// The comparison of the bytes that lie outside the header and the sections' records in two
// files (gaps between sections, bytes behind the last one), by their offsets in the files.
#pragma once

#include <cstdio>

#include "diff/change_printer.h"
#include "format/pcg_format.h"

namespace pcgdump {

// Compares the bytes outside the records at the offsets where both files have such bytes, and
// reports those that only the longer file holds behind the other's end; answers whether any
// differ. Files that cannot tell their size (a pipe) are not compared so.
bool compare_outside(std::FILE* old_stream, const PcgHeader& old_header, std::FILE* new_stream,
                     const PcgHeader& new_header, const ChangePrinter& printer);

}  // namespace pcgdump
