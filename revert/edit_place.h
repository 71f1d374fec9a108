// The places and values of the command line's edits: a program ("D23", "Dr7/72") or a drum
// entry ("Dr7#03"), a field as the JSON document names it ("osc1.vdf_cutoff",
// "voice_flags.hold"), and a value given as a number or a label, read on the field model's
// tables with -r's checks of ranges and labels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"
#include "revert/field_input.h"

namespace pcgdump {

// A record of the file: a drum entry (section 1) or a program record (section 2).
struct EditRecord {
    int section = 2;
    std::int32_t index = 0;
};

// Where a --set puts its value.
struct SetPlace {
    EditRecord record;
    const Field* field = nullptr;  // the field, of the record or of a block
    const Field* block = nullptr;  // the oscillator block that holds it, or null
    int field_index = 0;           // its place among its layout's fields
    int part = -1;                 // the part of a bit field, or -1 for the whole field
};

// What a --set gives: a number (a part's value for a part: 0 or 1 for a flag, the code for a
// number, the sign character for a sign), or the bytes of a text or raw field.
struct SetValue {
    std::int64_t number = 0;
    int byte_count = 0;
    std::uint8_t bytes[input_bytes_max] = {};
};

struct SetEdit {
    SetPlace place;
    SetValue value;
};

// Reads a program's label as the command line gives it ("D23", "d23", "Dr7/72") into the index
// of the record it names first; answers false when the text is none.
bool read_program_label(const char* text, std::size_t length, std::int32_t* index);

// Reads a --set argument, PLACE=VALUE; answers false after saying on standard error, in one
// line that names the argument, what was expected.
bool read_set(const char* argument, SetEdit& edit);

// Writes into `to` how messages name a record: "D23", "Dr7/72" for a label that repeats, or
// "Dr7#03" for a drum entry.
void record_name(const EditRecord& record, char* to, std::size_t size);

}  // namespace pcgdump
