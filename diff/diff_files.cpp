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

// A section as the comparison walks it.
struct SectionKind {
    DiffSection section;
    int entry;  // its directory entry in the header
    const RecordLayout* layout;
    const char* title;  // as the messages name it
};

constexpr SectionKind names_kind{DiffSection::names, names_entry, &name_record_layout,
                                 "program-name"};
constexpr SectionKind drums_kind{DiffSection::drums, drums_entry, &drum_entry_layout, "drum-kit"};
constexpr SectionKind programs_kind{DiffSection::programs, programs_entry, &program_record_layout,
                                    "program-data"};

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

// Answers whether the selection chooses the record at this index of the section; index -1
// stands for the bytes behind the last whole record, which no program label chooses.
bool chosen(const Selection& selection, DiffSection section, std::int32_t index)
{
    switch (section) {
    case DiffSection::names: return selection.names;
    case DiffSection::drums: return selection.drums;
    case DiffSection::programs:
        return index < 0 ? selection.programs && !selection.by_label
                         : shows_program(selection, index);
    default: return true;
    }
}

// One section as both files have it, each read by a reader of its own.
struct SectionWalk {
    const SectionKind* kind = nullptr;
    PcgSection section[2] = {};
    std::int32_t count[2] = {};  // whole records, 0 for a size of 0 or less
    SectionReader reader[2];
    bool ended[2] = {};  // the file's section has ended early and been said so
};

// Readies the walk of one section, a reader for each file at the section's start.
void start_walk(SectionWalk& walk, const PcgFile (&files)[2], const SectionKind& kind)
{
    SectionBlock* const blocks[2] = {&old_block, &new_block};
    walk.kind = &kind;
    for (int k = 0; k < 2; ++k) {
        walk.section[k] = pcg_section(files[k].header, kind.entry);
        walk.count[k] = std::max(section_count(walk.section[k], kind.layout->size), 0);
        walk.ended[k] = false;
        (void)start_section(walk.reader[k], *blocks[k], files[k].stream, walk.section[k],
                            static_cast<std::size_t>(kind.layout->size), walk.count[k]);
    }
}

// Takes the next record of each file whose section holds one at this index into records, or
// null; a section that ends early there is said so, once, and the bytes of the record it cut
// off are counted in held. Answers, for each file, how many bytes of the record it holds.
void take_records(const PcgFile (&files)[2], SectionWalk& walk, std::int32_t index,
                  const std::uint8_t* (&records)[2], int (&held)[2], DiffOutcome& outcome)
{
    const int record_size = walk.kind->layout->size;
    for (int k = 0; k < 2; ++k) {
        records[k] = nullptr;
        held[k] = 0;
        if (index >= walk.count[k] || walk.ended[k]) continue;
        records[k] = next_record(walk.reader[k]);
        if (records[k] != nullptr) {
            held[k] = record_size;
            continue;
        }
        const SectionOutcome& read = walk.reader[k].outcome;
        held[k] = static_cast<int>(read.partial);
        if (held[k] > 0) records[k] = partial_record(walk.reader[k]);
        walk.ended[k] = true;
        note_ended(files[k], k == 1, *walk.kind,
                   std::int64_t{index} * record_size + static_cast<std::int64_t>(held[k]),
                   walk.section[k].size, outcome);
    }
}

// Passes over the records from this index on that both files hold alike in their blocks, and
// answers how many: an equal record shows no change and makes the files differ in nothing,
// whatever the selection, so a stretch of them costs a memcmp and no field walk.
std::int32_t pass_equal(SectionWalk& walk, std::int32_t index)
{
    if (walk.ended[0] || walk.ended[1]) return 0;
    const std::int32_t most = std::min({records_held(walk.reader[0]), records_held(walk.reader[1]),
                                        walk.count[0] - index, walk.count[1] - index});
    const auto size = static_cast<std::size_t>(walk.kind->layout->size);
    const std::uint8_t* const was = record_ahead(walk.reader[0]);
    const std::uint8_t* const now = record_ahead(walk.reader[1]);
    // In groups, so that a record that differs costs no more than its group's bytes again.
    constexpr std::int32_t group = 32;
    std::int32_t equal = 0;
    while (equal < most) {
        const std::int32_t take = std::min(group, most - equal);
        const std::size_t at = static_cast<std::size_t>(equal) * size;
        if (std::memcmp(was + at, now + at, static_cast<std::size_t>(take) * size) != 0) break;
        equal += take;
    }
    pass_records(walk.reader[0], equal);
    pass_records(walk.reader[1], equal);
    return equal;
}

// Passes over the places from this index on up to the next that the move table holds, which
// hold equal records where the table saw every place both files hold, without reading them
// again; answers the index of the next place to compare. entry is the table's next place.
std::int32_t skip_equal(SectionWalk& walk, std::int32_t index, std::int32_t& entry)
{
    if (!moves.complete || index >= moves.both) return index;
    while (entry < moves.count && moves.index[entry] < index) ++entry;
    const std::int32_t next = entry < moves.count ? moves.index[entry] : moves.both;
    if (next <= index) return index;
    skip_records(walk.reader[0], next - index);
    skip_records(walk.reader[1], next - index);
    return next;
}

// Compares the bytes behind the two sections' last whole records, over the length both hold.
void compare_tails(const PcgFile (&files)[2], SectionWalk& walk, const ChangePrinter& printer,
                   DiffOutcome& outcome)
{
    const int record_size = walk.kind->layout->size;
    const std::uint8_t* tails[2] = {};
    std::size_t got[2] = {};
    for (int k = 0; k < 2; ++k) {
        const auto size = static_cast<std::size_t>(record_size);
        if (walk.ended[k] || section_tail_size(walk.section[k], size) == 0) continue;
        const SectionTail tail = read_section_tail(walk.reader[k], files[k].stream, walk.section[k],
                                                   size, walk.count[k]);
        tails[k] = tail.bytes;
        got[k] = tail.size;
        if (tail.whole) continue;
        note_ended(files[k], k == 1, *walk.kind,
                   std::int64_t{walk.count[k]} * record_size + static_cast<std::int64_t>(got[k]),
                   walk.section[k].size, outcome);
    }
    const ChangeSite site{walk.kind->section, std::max(walk.count[0], walk.count[1]), true,
                          tails[0], tails[1]};
    for (std::size_t at = 0; at < std::min(got[0], got[1]); ++at) {
        if (tails[0][at] == tails[1][at]) continue;
        printer.byte(site, static_cast<int>(at), nullptr);
        outcome.differ = true;
    }
    if (got[0] != got[1]) outcome.differ = true;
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

// Compares one section of the two files, record by record as far as both go: the records both
// hold, field by field, as far as both hold them where a section ends early; then those one
// holds and the other lacks, listed as added or removed; then the bytes behind the last whole
// record.
void compare_section(const PcgFile (&files)[2], const SectionKind& kind, const Selection& selection,
                     const ChangePrinter& printer, DiffOutcome& outcome)
{
    SectionWalk walk{};
    {
        std::FILE* const streams[2] = {files[0].stream, files[1].stream};
        const PcgSection sections[2] = {pcg_section(files[0].header, kind.entry),
                                        pcg_section(files[1].header, kind.entry)};
        const std::int32_t counts[2] = {std::max(section_count(sections[0], kind.layout->size), 0),
                                        std::max(section_count(sections[1], kind.layout->size), 0)};
        find_moves(moves, streams, sections, counts, kind.layout->size);
    }
    start_walk(walk, files, kind);
    const std::int32_t last = std::max(walk.count[0], walk.count[1]);
    std::int32_t entry = 0;  // the next place of the move table
    for (std::int32_t index = 0; index < last; ++index) {
        index = skip_equal(walk, index, entry);
        index += pass_equal(walk, index);
        if (index >= last) break;
        if ((walk.ended[0] || index >= walk.count[0]) && (walk.ended[1] || index >= walk.count[1]))
            break;
        const std::uint8_t* records[2];
        int held[2];
        take_records(files, walk, index, records, held, outcome);
        if (chosen(selection, kind.section, index))
            compare_held(kind, index, records, held, printer, outcome);
        // Once output cannot be written, the rest of the comparison could only be dropped.
        if (out_error != 0) return;
    }
    if (chosen(selection, kind.section, -1)) compare_tails(files, walk, printer, outcome);
}

// Answers whether the selection chooses anything of the section at all.
bool section_chosen(const Selection& selection, DiffSection section)
{
    switch (section) {
    case DiffSection::names: return selection.names;
    case DiffSection::drums: return selection.drums;
    default: return selection.programs;
    }
}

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
    for (const SectionKind* kind : {&names_kind, &drums_kind, &programs_kind})
        if (out_error == 0 && section_chosen(selection, kind->section))
            compare_section(files, *kind, selection, printer, outcome);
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
