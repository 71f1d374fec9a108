// The comparison of two files: both opened and checked as the report checks one, then the
// header and each chosen section walked record by record, one record buffer for each file.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diff/compare_records.h"
#include "diff/diff.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// One of the two files: its path as the user typed it, its stream and its header.
struct DiffFile {
    const char* path;
    std::FILE* stream;
    PcgHeader header;
};

// The files are read in records of a few dozen bytes; a buffer each makes few, large reads.
char old_read_buffer[std::size_t{64} * 1024];
char new_read_buffer[std::size_t{64} * 1024];

// The record of each file being compared; a program record is the largest.
std::uint8_t old_record[program_record_size];
std::uint8_t new_record[program_record_size];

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

// Opens a file and checks its header, with the report's messages for a file that cannot be
// opened or read or is not a PCG file. Answers whether the file can be compared.
bool open_file(DiffFile& file, char* read_buffer, std::size_t buffer_size)
{
    file.stream = std::fopen(file.path, "rb");
    if (file.stream == nullptr) {
        (void)std::fprintf(stderr, "%s: %s\n", shown_text(file.path).text, std::strerror(errno));
        return false;
    }
    // Should the stream refuse the buffer, it keeps its own, and only the reads are smaller.
    (void)std::setvbuf(file.stream, read_buffer, _IOFBF, buffer_size);
    if (is_pcg_file(file.stream, &file.header) != 0) return true;
    // A read that failed for a reason other than the end of the file (the path names a
    // directory, say) is no verdict on the contents: report the reason instead.
    if (std::ferror(file.stream))
        (void)std::fprintf(stderr, "%s: %s\n", shown_text(file.path).text, std::strerror(errno));
    else
        (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", shown_text(file.path).text);
    return false;
}

// Says on standard error that a file's section ended before its size, and keeps it for the
// end of the output.
void note_ended(const DiffFile& file, bool in_new, const SectionKind& kind, std::int64_t read,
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

// Reads up to `size` bytes of a file's section, none where its section could not be reached;
// answers how many arrived.
std::size_t read_part(const DiffFile& file, bool reachable, std::uint8_t* buffer, int size)
{
    if (!reachable || size <= 0) return 0;
    return std::fread(buffer, 1, static_cast<std::size_t>(size), file.stream);
}

// One section as both files have it, for the walk over its records.
struct SectionWalk {
    const SectionKind* kind;
    PcgSection section[2];
    std::int32_t count[2];  // whole records, 0 for a size of 0 or less
    bool reachable[2];      // whether the stream stands at the section's first byte
};

// Answers the walk of one section, each file's stream moved to its first byte.
SectionWalk start_walk(const DiffFile (&files)[2], const SectionKind& kind)
{
    SectionWalk walk{&kind, {}, {}, {}};
    for (int k = 0; k < 2; ++k) {
        walk.section[k] = pcg_section(files[k].header, kind.entry);
        walk.count[k] = std::max(section_count(walk.section[k], kind.layout->size), 0);
        walk.reachable[k] =
            walk.section[k].size <= 0 || seek_section(files[k].stream, walk.section[k]);
    }
    return walk;
}

// Reads record `index` into each file's record buffer where that file's section holds it.
// Answers false when a section ended early there, after saying so; what one file then holds
// and the other lacks makes them differ, though no field can show it.
bool read_records(const DiffFile (&files)[2], const SectionWalk& walk, std::int32_t index,
                  bool (&held)[2], DiffOutcome& outcome)
{
    const int record_size = walk.kind->layout->size;
    std::uint8_t* records[2] = {old_record, new_record};
    std::size_t got[2] = {};
    bool cut = false;
    for (int k = 0; k < 2; ++k) {
        held[k] = index < walk.count[k];
        if (!held[k]) continue;
        got[k] = read_part(files[k], walk.reachable[k], records[k], record_size);
        if (got[k] == static_cast<std::size_t>(record_size)) continue;
        note_ended(files[k], k == 1, *walk.kind,
                   std::int64_t{index} * record_size + static_cast<std::int64_t>(got[k]),
                   walk.section[k].size, outcome);
        cut = true;
    }
    if (cut && (got[0] != got[1] || std::memcmp(old_record, new_record, got[0]) != 0))
        outcome.differ = true;
    return !cut;
}

// Compares the bytes behind the two sections' last whole records, over the length both hold.
void compare_tails(const DiffFile (&files)[2], const SectionWalk& walk,
                   const ChangePrinter& printer, DiffOutcome& outcome)
{
    const int record_size = walk.kind->layout->size;
    std::uint8_t* records[2] = {old_record, new_record};
    std::size_t got[2] = {};
    for (int k = 0; k < 2; ++k) {
        const int tail = walk.section[k].size > 0 ? walk.section[k].size % record_size : 0;
        got[k] = read_part(files[k], walk.reachable[k], records[k], tail);
        if (got[k] < static_cast<std::size_t>(tail))
            note_ended(
                files[k], k == 1, *walk.kind,
                std::int64_t{walk.count[k]} * record_size + static_cast<std::int64_t>(got[k]),
                walk.section[k].size, outcome);
    }
    const ChangeSite site{walk.kind->section, std::max(walk.count[0], walk.count[1]), true,
                          old_record, new_record};
    for (std::size_t at = 0; at < std::min(got[0], got[1]); ++at) {
        if (old_record[at] == new_record[at]) continue;
        printer.byte(site, static_cast<int>(at), nullptr);
        outcome.differ = true;
    }
    if (got[0] != got[1]) outcome.differ = true;
}

// Compares one section of the two files, record by record as far as both go: the records both
// hold, then those one holds beyond the other's count (added or removed), then the bytes behind
// the last whole record. A section that ends early in either file ends the walk there.
void compare_section(const DiffFile (&files)[2], const SectionKind& kind,
                     const Selection& selection, const ChangePrinter& printer, DiffOutcome& outcome)
{
    const SectionWalk walk = start_walk(files, kind);
    const std::int32_t last = std::max(walk.count[0], walk.count[1]);
    for (std::int32_t index = 0; index < last; ++index) {
        bool held[2];
        if (!read_records(files, walk, index, held, outcome)) return;
        if (!chosen(selection, kind.section, index)) continue;
        const ChangeSite site{kind.section, index, false, held[0] ? old_record : nullptr,
                              held[1] ? new_record : nullptr};
        if (held[0] && held[1]) {
            if (compare_record(*kind.layout, site, printer)) outcome.differ = true;
        } else {
            printer.record(site);
            outcome.differ = true;
        }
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

}  // namespace

int diff_paths(const char* old_path, const char* new_path, const Selection& selection, bool as_json)
{
    DiffFile files[2] = {{old_path, nullptr, {}}, {new_path, nullptr, {}}};
    // Both files are checked, so that each trouble is told at once.
    const bool old_ok = open_file(files[0], old_read_buffer, sizeof old_read_buffer);
    const bool new_ok = open_file(files[1], new_read_buffer, sizeof new_read_buffer);

    int status = diff_trouble;
    if (old_ok && new_ok) {
        const ChangePrinter& printer = as_json ? json_change_printer : text_change_printer;
        DiffOutcome outcome{};
        printer.begin(old_path, new_path);
        if (whole_file(selection)) {
            const ChangeSite site{DiffSection::header, 0, false, files[0].header.bytes,
                                  files[1].header.bytes};
            if (compare_record(header_layout, site, printer)) outcome.differ = true;
        }
        for (const SectionKind* kind : {&names_kind, &drums_kind, &programs_kind})
            if (out_error == 0 && section_chosen(selection, kind->section))
                compare_section(files, *kind, selection, printer, outcome);
        printer.end(outcome);
        status = outcome.differ ? diff_differ : diff_same;
    }
    // The files were only read: closing them can lose nothing.
    for (DiffFile& file : files)
        if (file.stream != nullptr) (void)std::fclose(file.stream);

    const int write_error = out_flush();
    if (write_error != 0) {
        // A reader that went away (a closed pipe) is no error worth a word.
        if (write_error != EPIPE)
            (void)std::fprintf(stderr, "pcgdump: write error: %s\n", std::strerror(write_error));
        status = diff_trouble;
    }
    return status;
}

}  // namespace pcgdump
