// What the comparison hands its printers: where a change lies and which field, bit or byte it
// is in, each record of both files at hand, so that a printer reads the values and labels
// itself. The text printer and the JSON printer sit behind the same set of calls; the walk over
// the records never knows which form it writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"
#include "format/record_walk.h"
#include "output/out.h"

namespace pcgdump {

// The parts of a file the comparison walks, in the order it walks them.
enum class DiffSection : std::uint8_t { header, names, drums, programs, outside };

// Where a change lies: a record of a section, with its bytes in each file.
//
// Bytes outside the records are sites of their own: the index is the file offset of the first
// of up to 64 bytes at hand in old_record and new_record, and a byte's offset counts from it.
struct ChangeSite {
    DiffSection section = DiffSection::header;
    std::int32_t index = 0;  // the record's index in its section; 0 for the header
    bool tail = false;       // the bytes behind the section's last whole record, not a record
    const std::uint8_t* old_record = nullptr;  // null when only NEW holds the record
    const std::uint8_t* new_record = nullptr;  // null when only OLD holds it
    std::int32_t count = 0;                    // bytes outside the records that only one file holds
};

// A section that ended before its size in one of the files.
struct EndedEarly {
    bool in_new;          // in NEW, else in OLD
    DiffSection section;  // names, drums or programs
    std::int64_t read;    // the bytes of the section that could be read
    std::int32_t size;    // the section's size in the header
};

// What the whole comparison found, for the end of the output and the exit status.
struct DiffOutcome {
    EndedEarly ended[6];  // at most one for each section of each file
    int ended_count;
    bool differ;  // a change was printed, or one file holds bytes the other lacks
};

// The calls of an output form, in the order the comparison makes them: begin, then the changes
// in file order, then end.
struct ChangePrinter {
    void (*begin)(const char* old_path, const char* new_path);
    // A field whose value differs; for a bits field, its byte as a whole. block is the field of
    // the oscillator block that holds it, or null for a field of the record itself.
    void (*field)(const ChangeSite& site, const Field* block, const Field& field);
    // A part of a bits field whose value differs, with the field as the walk hands on each copy.
    void (*part)(const ChangeSite& site, const FieldView& was, const FieldView& now,
                 const FieldPart& part);
    // A byte that no field interprets, at this offset from the record's (or tail's) first
    // byte; container is the raw field or the block that holds it, or null.
    void (*byte)(const ChangeSite& site, int offset, const Field* container);
    // A record that one file holds and the other does not.
    void (*record)(const ChangeSite& site);
    // A record of NEW that OLD holds whole at another place, `from`: moved there when OLD's
    // record at `from` is not NEW's there any more, copied when it stays.
    void (*moved)(const ChangeSite& site, std::int32_t from, bool copied);
    void (*end)(const DiffOutcome& outcome);
};

extern const ChangePrinter text_change_printer;
extern const ChangePrinter json_change_printer;
extern const ChangePrinter stat_change_printer;

// ---- What both printers say about a site ------------------------------------------------------

// Answers the section's key as the JSON document has it: "header", "names", "drums", "programs".
const char* section_key(DiffSection section);

// Writes the record's place as every change line begins with it: "header", "names D12",
// "Dr7 #05", "D23", "programs tail"; from index 72 on, where the program labels repeat, the
// index follows the label ("Dr7/72").
void site_where(char* buffer, std::size_t size, const ChangeSite& site);

// Writes bytes of a record's text, printable ASCII as it stands and every other byte, the
// quotation mark and the backslash escaped (\x0A, \"), so that a line holds no control
// characters.
void escape_text(char* buffer, std::size_t size, const std::uint8_t* bytes, int length);

// Writes the name of a name record or a program record as escape_text writes it, the record
// as the site shows it; nothing for any other site.
void site_name(char* buffer, std::size_t size, const ChangeSite& site);

// Writes the program label of a name or program record, with the index from 72 on.
void site_program(char* buffer, std::size_t size, std::int32_t index);

// Answers the record as the site shows it: NEW's copy, or OLD's for a record only OLD holds.
const std::uint8_t* site_record(const ChangeSite& site);

// Answers the place of the field's labels and octaves: the block's, or the record's.
FieldPlace site_place(const Field* block);

// Answers the first byte of the field's record or block in one file's copy of the record.
const std::uint8_t* field_base(const std::uint8_t* record, const Field* block);

// Answers whether a changed text field is shown with its whole width rather than up to its
// first NUL: when both files have the same text up to the NUL, so that the bytes after the end
// of a name, where the change lies, show.
bool whole_text_shown(const Field& field, const std::uint8_t* old_base,
                      const std::uint8_t* new_base);

// Writes the field's name as the change names it: "vdf_cutoff", "osc1.vdf_cutoff", and with a
// part, "osc1.kbd_track_modes.vdf_mode".
void field_path(char* buffer, std::size_t size, const Field* block, const Field& field,
                const FieldPart* part);

}  // namespace pcgdump
