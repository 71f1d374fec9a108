// The report's listings and the block printers of the program-data listing. Each listing
// seeks to its own section, prints its title and then one record after another; it answers
// true when it listed every record its section promised, false when a failed seek or a short
// read ended it early.
#pragma once

#include <cstdint>

// Answers the keyboard's three-character program number for a program index: D11 to D88 for
// the indices 0 to 63, Dr7 and Dr8 for the two drum programs that follow them. The text lives
// in a static buffer that the next call rewrites.
const char* program_label(std::int32_t index);

// The program names, four to a line, each behind its program number; at most 64.
bool list_program_names();

// ---- The drum kits ---------------------------------------------------------------------------

// Every drum entry, one line each, under a heading for each kit of 60; a BEL follows the title
// when the section's byte size is not a multiple of 60.
bool list_drum_kits();

// ---- The program data and its blocks ---------------------------------------------------------
