// The comparison of two files: both opened and checked as the report checks one, then the
// header and each chosen section walked record by record, one record buffer for each file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diff/compare_outside.h"
#include "diff/compare_records.h"
#include "diff/diff.h"
#include "diff/record_moves.h"
#include "format/pcg_file.h"
#include "format/program_label.h"
#include "format/section_pair.h"
#include "format/section_reader.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The files are read in records of a few dozen bytes; a buffer each makes few, large reads.
char old_read_buffer[std::size_t{64} * 1024];
char new_read_buffer[std::size_t{64} * 1024];

// The block each file's sections are read into: both readers are live at once.
SectionBlock old_block;
SectionBlock new_block;

// The records of the section being compared that stand whole at another place in OLD.
MoveTable moves;

// A section as the comparison shows it, at its place of the directory.
struct SectionKind {
    DiffSection section;
    const RecordLayout* layout;
    const char* title;  // as the messages name it
};

constexpr SectionKind section_kinds_shown[section_kinds] = {
    {DiffSection::names, &name_record_layout, "program-name"},
    {DiffSection::drums, &drum_entry_layout, "drum-kit"},
    {DiffSection::programs, &program_record_layout, "program-data"},
};

static_assert(name_record_layout.size == section_record_sizes[0] &&
                  drum_entry_layout.size == section_record_sizes[1] &&
                  program_record_layout.size == section_record_sizes[2],
              "each section's records are read in the size of their layout");

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

// Says on standard error that a file's section ended before its size, and keeps it for the
// end of the output.
void note_ended(const PcgFile& file, bool in_new, const SectionKind& kind, std::int64_t read,
                std::int32_t size, DiffOutcome& outcome)
{
    (void)std::fprintf(stderr,
                       "pcgdump: %s: the %s section ends early, after %lld of its %ld bytes; "
                       "compared as far as both files go\n",
                       shown_text(file.path).text, kind.title, static_cast<long long>(read),
                       static_cast<long>(size));
    const int room = static_cast<int>(sizeof outcome.ended / sizeof outcome.ended[0]);
    if (outcome.ended_count < room)
        outcome.ended[outcome.ended_count++] = EndedEarly{in_new, kind.section, read, size};
}

// Passes over the places from this index on up to the next that the move table holds, which
// hold equal records where the table saw every place both files hold, without reading them
// again; answers the index of the next place to compare. entry is the table's next place.
std::int32_t skip_equal(SectionPair& pair, std::int32_t index, std::int32_t& entry)
{
    if (!moves.complete || index >= moves.both) return index;
    while (entry < moves.count && moves.index[entry] < index) ++entry;
    const std::int32_t next = entry < moves.count ? moves.index[entry] : moves.both;
    if (next <= index) return index;
    skip_records(pair.reader[0], next - index);
    skip_records(pair.reader[1], next - index);
    return next;
}

// Compares the record at this index as each file holds it: both in part or whole, as far as
// both go; one whole and the other not at all, as added or removed.
void compare_held(const SectionKind& kind, std::int32_t index,
                  const std::uint8_t* const (&records)[2], const int (&held)[2],
                  const ChangePrinter& printer, DiffOutcome& outcome)
{
    // What one file holds of a record and the other lacks makes them differ, though no field
    // may show it.
    if (held[0] != held[1]) outcome.differ = true;
    // NEW's whole record, held whole at another place of OLD: one line for it, not its fields.
    const int size = kind.layout->size;
    const int entry = held[0] == size && held[1] == size ? move_at(moves, index) : -1;
    if (entry >= 0 && moves.source[entry] >= 0) {
        const ChangeSite site{kind.section, index, false, records[0], records[1]};
        printer.moved(site, moves.source[entry], !moves.source_moved[entry]);
        outcome.differ = true;
        return;
    }
    if (held[0] > 0 && held[1] > 0) {
        const ChangeSite site{kind.section, index, false, records[0], records[1]};
        if (compare_record(*kind.layout, site, printer, std::min(held[0], held[1])))
            outcome.differ = true;
    } else if (held[0] == kind.layout->size || held[1] == kind.layout->size) {
        const bool in_old = held[0] == kind.layout->size;
        const ChangeSite site{kind.section, index, false, in_old ? records[0] : nullptr,
                              in_old ? nullptr : records[1]};
        printer.record(site);
    }
}

// The comparison as a printer of the two files' section loop: each section's records both
// hold, field by field, as far as both hold them where a section ends early; then those one
// holds and the other lacks, listed as added or removed; then the bytes behind the last whole
// record. Records equal at their place are passed over unread where the move table saw them,
// and by a memcmp of both blocks elsewhere.
class SectionChanges {
public:
    SectionChanges(const PcgFile (&diff_files)[2], const ChangePrinter& change_printer,
                   DiffOutcome& diff_outcome)
        : files(diff_files), printer(change_printer), outcome(diff_outcome)
    {
    }

    // Finds the section's moved and copied records first, from reads of their own.
    bool section(const SectionPair& pair)
    {
        if (out_error != 0) return false;
        kind = &section_kinds_shown[pair.side[0].number];
        entry = 0;
        std::FILE* const streams[2] = {files[0].stream, files[1].stream};
        const PcgSection sections[2] = {pair.side[0].section, pair.side[1].section};
        const std::int32_t counts[2] = {pair.side[0].count, pair.side[1].count};
        find_moves(moves, streams, sections, counts, kind->layout->size);
        return true;
    }

    std::int32_t pass(SectionPair& pair, std::int32_t index)
    {
        index = skip_equal(pair, index, entry);
        return index + pass_equal_records(pair, index);
    }

    void ended(const SectionPair& pair, int side, std::int64_t bytes) const
    {
        note_ended(files[side], side == 1, *kind, bytes, pair.side[side].section.size, outcome);
    }

    bool records(const SectionPair& /*pair*/, std::int32_t index,
                 const std::uint8_t* const (&records)[2], const int (&held)[2]) const
    {
        compare_held(*kind, index, records, held, printer, outcome);
        // Once output cannot be written, the rest of the comparison could only be dropped.
        return out_error == 0;
    }

    // Compares the bytes behind the two sections' last whole records, over the length both
    // hold.
    void tails(const SectionPair& pair, const SectionTail (&tails)[2]) const
    {
        const ChangeSite site{kind->section, pair.last, true, tails[0].bytes, tails[1].bytes};
        for (std::size_t at = 0; at < std::min(tails[0].size, tails[1].size); ++at) {
            if (tails[0].bytes[at] == tails[1].bytes[at]) continue;
            printer.byte(site, static_cast<int>(at), nullptr);
            outcome.differ = true;
        }
        if (tails[0].size != tails[1].size) outcome.differ = true;
    }

private:
    const PcgFile (&files)[2];
    const ChangePrinter& printer;
    DiffOutcome& outcome;
    const SectionKind* kind = nullptr;
    std::int32_t entry = 0;  // the next place of the move table
};

// Answers whether the selection is the whole file: only then is the header compared, which
// belongs to no listing.
bool whole_file(const Selection& selection)
{
    return selection.names && selection.drums && selection.programs && !selection.by_label;
}

// Names on standard error every program that the selection asks for by its label and that
// neither file holds, and answers whether there was one: a comparison of nothing is trouble.
bool program_in_neither(const Selection& selection, const PcgFile (&files)[2])
{
    if (!selection.by_label) return false;
    const std::int32_t count =
        std::max(program_count(files[0].header), program_count(files[1].header));
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot) {
        if (!selection.label_chosen[slot] || holds_label(slot, count)) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s in %s or in %s\n", program_label(slot),
                           shown_text(files[0].path).text, shown_text(files[1].path).text);
        missing = true;
    }
    for (int i = 0; i < selection.record_chosen_count; ++i) {
        const std::int32_t index = selection.record_chosen[i];
        if (index < count) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s/%d in %s or in %s\n",
                           program_label(index), static_cast<int>(index),
                           shown_text(files[0].path).text, shown_text(files[1].path).text);
        missing = true;
    }
    for (int i = 0; i < selection.name_chosen_count; ++i) {
        if (name_matched(i)) continue;
        (void)std::fprintf(stderr, "pcgdump: no program named \"%s\" in %s or in %s\n",
                           shown_text(selection.name_chosen[i]).text,
                           shown_text(files[0].path).text, shown_text(files[1].path).text);
        missing = true;
    }
    return missing;
}

// Compares the bytes outside the header and the sections' records, which belong to no listing,
// like the header: only when the whole file is compared.
void compare_unsectioned(const PcgFile (&files)[2], const Selection& selection,
                         const ChangePrinter& printer, DiffOutcome& outcome)
{
    if (out_error != 0 || !whole_file(selection)) return;
    if (compare_outside(files[0].stream, files[0].header, files[1].stream, files[1].header,
                        printer))
        outcome.differ = true;
}

// Stands for a side that holds no file: a bank of a header alone, whose sections hold no
// record, with no stream, since nothing of it is ever read.
bool open_absent_file(PcgFile& file, const char* path)
{
    file.path = path;
    file.header = PcgHeader{};
    std::memcpy(file.header.bytes, pcg_magic, std::strlen(pcg_magic));
    file.stream = nullptr;
    return true;
}

// Opens one side of the comparison: the file at the path, or a bank of no records for a side
// that holds none.
bool open_side(PcgFile& file, const char* path, bool absent, char* buffer, std::size_t size)
{
    return absent ? open_absent_file(file, path) : open_pcg_file(file, path, buffer, size);
}

// Answers the printer of the comparison's form.
const ChangePrinter& form_printer(bool as_json, const DiffRequest& request)
{
    if (as_json) return json_change_printer;
    return request.stat ? stat_change_printer : text_change_printer;
}

// Compares the two open files in the request's form, the files named by their labels or paths,
// and answers diff_same, diff_differ or diff_trouble; output errors are the caller's.
int compare_files(const PcgFile (&files)[2], const Selection& selection, bool as_json,
                  const DiffRequest& request)
{
    const bool both_present = !request.old_absent && !request.new_absent;
    // Programs chosen by name are those of that name in either file.
    mark_named_programs(selection, files[0], false);
    mark_named_programs(selection, files[1], true);
    const ChangePrinter& printer = form_printer(as_json, request);
    DiffOutcome outcome{};
    printer.begin(request.old_label != nullptr ? request.old_label : files[0].path,
                  request.new_label != nullptr ? request.new_label : files[1].path);
    if (whole_file(selection) && both_present) {
        const ChangeSite site{DiffSection::header, 0, false, files[0].header.bytes,
                              files[1].header.bytes};
        if (compare_record(header_layout, site, printer)) outcome.differ = true;
    }
    SectionChanges changes{files, printer, outcome};
    SectionBlock* const blocks[2] = {&old_block, &new_block};
    print_section_pairs(files, selection, blocks, changes);
    if (both_present) compare_unsectioned(files, selection, printer, outcome);
    printer.end(outcome);
    if (program_in_neither(selection, files)) return diff_trouble;
    return outcome.differ ? diff_differ : diff_same;
}

}  // namespace

int diff_paths(const char* old_path, const char* new_path, const Selection& selection, bool as_json,
               const DiffRequest& request)
{
    PcgFile files[2];
    // Both files are checked, so that each trouble is told at once.
    const bool old_ok =
        open_side(files[0], old_path, request.old_absent, old_read_buffer, sizeof old_read_buffer);
    const bool new_ok =
        open_side(files[1], new_path, request.new_absent, new_read_buffer, sizeof new_read_buffer);
    const int status =
        old_ok && new_ok ? compare_files(files, selection, as_json, request) : diff_trouble;
    // The files were only read: closing them can lose nothing. Standard input named twice is
    // one stream, closed once.
    if (files[1].stream == files[0].stream) files[1].stream = nullptr;  // null for an absent side
    for (PcgFile& file : files) close_pcg_file(file);

    const int write_error = out_flush();
    if (write_error == 0) return status;
    // A reader that went away (a closed pipe) is no error worth a word.
    if (write_error != EPIPE)
        (void)std::fprintf(stderr, "pcgdump: write error: %s\n", std::strerror(write_error));
    return diff_trouble;
}

}  // namespace pcgdump
