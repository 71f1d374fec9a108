// The comparison as text: a line for each change, under a heading for each group of records
// (the header, the names, each drum kit, each program), behind two lines that name the files.
//
//   --- old.pcg
//   +++ new.pcg
//
//   PROG D11 Organ
//   D11 osc1.vdf_cutoff (2: VDF 1, Cutoff): 40 -> 45
//
// Each change line stands alone: where, the field's name, the report's block and label for
// it, and the old and new values as the report prints them.
#include <cstring>

#include "diff/change_printer.h"
#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The names of a program record and of a name record, as the headings and lines show them.
constexpr const Field& program_name_field = model_field(program_record_layout, "name");
constexpr const Field& name_field = model_field(name_record_layout, "name");

// What the printer has printed so far: the file lines, and the group of the last heading.
struct TextState {
    const char* old_path;
    const char* new_path;
    bool started;
    bool grouped;
    DiffSection section;
    std::int32_t group;
};

TextState text_state;

// Room for a value's text: a name of ten bytes, each shown as up to four characters, quoted.
constexpr std::size_t value_room = 64;

// Writes a label without the blanks that some labels carry to keep the report's columns.
void trimmed(char* buffer, std::size_t size, const char* label)
{
    (void)format_into(buffer, size, "%s", label);
    std::size_t length = std::strlen(buffer);
    while (length > 0 && buffer[length - 1] == ' ') buffer[--length] = '\0';
}

// Writes the value as the report prints it: a number in its format, a label, or a number and
// its label where the report shows both. Answers whether the text is a label alone, which two
// different codes can share.
bool value_text(char* buffer, std::size_t size, const Field& f, const std::uint8_t* base,
                FieldPlace place, bool whole_text)
{
    if (f.type == FieldType::text) {
        char text[value_room];
        escape_text(text, sizeof text, base + f.offset,
                    whole_text ? f.width : text_length(f, base));
        (void)format_into(buffer, size, "\"%s\"", text);
        return false;
    }
    const int value = static_cast<int>(field_value(f, base));
    const char* label = field_label(f, base, place);
    if (label == nullptr) {
        (void)field_number_text(f, value, buffer, size);
        return false;
    }
    char name[value_room];
    trimmed(name, sizeof name, label);
    if (f.label == LabelKind::sound) {
        (void)format_into(buffer, size, "%03d:%s", value, name);
        return false;
    }
    if (f.label == LabelKind::effect) {
        (void)format_into(buffer, size, "%02d:%s", value, name);
        return false;
    }
    (void)format_into(buffer, size, "%s", name);
    return true;
}

// Writes a part's value: its label, or its number where it has none.
void part_text(char* buffer, std::size_t size, const FieldView& view, const FieldPart& part)
{
    const char* label = view_part_label(view, part);
    if (label != nullptr)
        trimmed(buffer, size, label);
    else
        (void)format_into(buffer, size, "%d", view_part_value(view, part));
}

// Adds the numbers behind two equal labels, such as "MOD??? (7)", so that the change shows.
void tell_apart(char* old_text, char* new_text, int old_value, int new_value)
{
    if (std::strcmp(old_text, new_text) != 0) return;
    const std::size_t old_length = std::strlen(old_text);
    const std::size_t new_length = std::strlen(new_text);
    (void)format_into(old_text + old_length, value_room - old_length, " (%d)", old_value);
    (void)format_into(new_text + new_length, value_room - new_length, " (%d)", new_value);
}

// Answers the group of records that a site's heading stands over: the header, the names, one
// drum kit, one program, or the tail of the drum or program section.
std::int32_t site_group(const ChangeSite& site)
{
    if (site.section == DiffSection::drums) return site.tail ? -1 : kit_place(site.index).kit;
    if (site.section == DiffSection::programs) return site.tail ? -1 : site.index;
    return 0;
}

// Prints the heading of a site's group: HEADER, PROGRAM NAMES, DRUMKIT Dr7, PROG D11 Organ,
// DRUM KITS or PROGRAM DATA for a section's tail.
void print_heading(const ChangeSite& site)
{
    switch (site.section) {
    case DiffSection::header: out_printf("\nHEADER\n"); return;
    case DiffSection::names: out_printf("\nPROGRAM NAMES\n"); return;
    case DiffSection::drums:
        if (site.tail)
            out_printf("\nDRUM KITS\n");
        else
            out_printf("\nDRUMKIT Dr%d\n", kit_place(site.index).kit);
        return;
    case DiffSection::outside: out_printf("\nOUTSIDE THE RECORDS\n"); return;
    case DiffSection::programs: break;
    }
    if (site.tail) {
        out_printf("\nPROGRAM DATA\n");
        return;
    }
    char program[16];
    site_program(program, sizeof program, site.index);
    const std::uint8_t* record = site_record(site);
    char name[value_room];
    escape_text(name, sizeof name, record, text_length(program_name_field, record));
    if (name[0] != '\0')
        out_printf("\nPROG %s %s\n", program, name);
    else
        out_printf("\nPROG %s\n", program);
}

// Prints the file lines before the first change, and a heading where a new group begins.
void begin_group(const ChangeSite& site)
{
    TextState& s = text_state;
    if (!s.started) {
        // The paths are the user's text, which a terminal is shown safely.
        if (out_masks_control_bytes)
            out_printf("--- %s\n+++ %s\n", shown_text(s.old_path).text,
                       shown_text(s.new_path).text);
        else
            out_printf("--- %s\n+++ %s\n", s.old_path, s.new_path);
        s.started = true;
    }
    const std::int32_t group = site_group(site);
    if (!s.grouped || s.section != site.section || s.group != group) {
        print_heading(site);
        s.grouped = true;
        s.section = site.section;
        s.group = group;
    }
}

// Prints what comes before a change line, and its start: the site's place.
void begin_line(const ChangeSite& site)
{
    begin_group(site);
    char where[32];
    site_where(where, sizeof where, site);
    out_printf("%s ", where);
}

// Prints the rest of a change line: the field's name, the report's block and label for it,
// and the two values.
void finish_line(const char* path, const char* title, const char* label, const char* old_text,
                 const char* new_text)
{
    out_printf("%s", path);
    if (title[0] != '\0' && label[0] != '\0')
        out_printf(" (%s, %s)", title, label);
    else if (title[0] != '\0' || label[0] != '\0')
        out_printf(" (%s)", title[0] != '\0' ? title : label);
    out_printf(": %s -> %s\n", old_text, new_text);
}

void text_begin(const char* old_path, const char* new_path)
{
    text_state = TextState{old_path, new_path, false, false, DiffSection::header, 0};
}

void text_field(const ChangeSite& site, const Field* block, const Field& f)
{
    begin_line(site);
    const FieldPlace place = site_place(block);
    const std::uint8_t* was = field_base(site.old_record, block);
    const std::uint8_t* now = field_base(site.new_record, block);
    const bool whole = f.type == FieldType::text && whole_text_shown(f, was, now);
    char old_text[value_room];
    char new_text[value_room];
    const bool labels_alone = value_text(old_text, sizeof old_text, f, was, place, whole);
    (void)value_text(new_text, sizeof new_text, f, now, place, whole);
    if (labels_alone)
        tell_apart(old_text, new_text, static_cast<int>(field_value(f, was)),
                   static_cast<int>(field_value(f, now)));
    char path[48];
    field_path(path, sizeof path, block, f, nullptr);
    finish_line(path, block_title(f.block, place), f.report_label, old_text, new_text);
}

void text_part(const ChangeSite& site, const FieldView& was, const FieldView& now,
               const FieldPart& part)
{
    begin_line(site);
    char old_text[value_room];
    char new_text[value_room];
    part_text(old_text, sizeof old_text, was, part);
    part_text(new_text, sizeof new_text, now, part);
    tell_apart(old_text, new_text, view_part_value(was, part), view_part_value(now, part));
    const Field& f = was.field;
    char path[64];
    field_path(path, sizeof path, was.block, f, &part);
    finish_line(path, block_title(f.block, site_place(was.block)), part.report_label, old_text,
                new_text);
}

void text_byte(const ChangeSite& site, int offset, const Field* container)
{
    begin_line(site);
    const auto at = static_cast<std::size_t>(offset);
    // A byte outside the records is shown at its offset in the file.
    if (site.section == DiffSection::outside)
        out_printf("byte 0x%02llX", static_cast<unsigned long long>(site.index) + at);
    else
        out_printf("byte 0x%02X", static_cast<unsigned>(offset));
    if (container != nullptr) out_printf(" (%s)", container->name);
    out_printf(": 0x%02X -> 0x%02X\n", site.old_record[at], site.new_record[at]);
}

void text_record(const ChangeSite& site)
{
    begin_line(site);
    if (site.section == DiffSection::outside) {
        const std::uint8_t* const bytes = site_record(site);
        out_printf("%s: %d bytes at 0x%02X:", site.new_record != nullptr ? "added" : "removed",
                   site.count, static_cast<unsigned>(site.index));
        for (int i = 0; i < site.count; ++i) out_printf(" %02X", bytes[i]);
        out_printf("\n");
        return;
    }
    out_printf("%s", site.new_record != nullptr ? "added" : "removed");
    if (site.section == DiffSection::names || site.section == DiffSection::programs) {
        const std::uint8_t* record = site_record(site);
        char name[value_room];
        escape_text(name, sizeof name, record, text_length(name_field, record));
        out_printf(": \"%s\"", name);
    }
    out_printf("\n");
}

// Prints "D12 moved to D11", or "copied", the place the record came from first, under the
// heading of the place it stands at.
void text_moved(const ChangeSite& site, std::int32_t from, bool copied)
{
    begin_group(site);
    ChangeSite source = site;
    source.index = from;
    char was[32];
    char now[32];
    site_where(was, sizeof was, source);
    site_where(now, sizeof now, site);
    out_printf("%s %s to %s\n", was, copied ? "copied" : "moved", now);
}

// Says, after the changes of files that differ, which section ended early in which file and
// after how many of its bytes, so that files that differ only there still show why.
void text_end(const DiffOutcome& outcome)
{
    TextState& s = text_state;
    if (outcome.ended_count == 0 || !outcome.differ) return;
    if (!s.started) {
        out_printf("--- %s\n+++ %s\n", s.old_path, s.new_path);
        s.started = true;
    }
    out_printf("\nENDED EARLY\n");
    for (int i = 0; i < outcome.ended_count; ++i) {
        const EndedEarly& e = outcome.ended[i];
        out_printf("%s %s: after %lld of its %d bytes\n", e.in_new ? "new" : "old",
                   section_key(e.section), static_cast<long long>(e.read), e.size);
    }
}

}  // namespace

const ChangePrinter text_change_printer = {text_begin,  text_field, text_part, text_byte,
                                           text_record, text_moved, text_end};

}  // namespace pcgdump
