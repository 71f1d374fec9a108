// The comparison as one JSON document, one change to a line:
//
//   {
//     "old": "old.pcg",
//     "new": "new.pcg",
//     "changes": [
//       {"change": "changed", "section": "programs", "index": 0, "where": "D11", ...},
//       ...
//     ],
//     "ended_early": [],
//     "differ": true
//   }
//
// docs/pcgdump.schema.json describes every member (its definition "comparison"). Numbers stay
// numbers and flags true or false, as the file's document writes them; a label stands beside its
// value as the label routine answers it, or null where the report shows none. The output
// layer's JSON writer lays down every key and value, in its spaced form.
#include <cstdio>

#include "diff/change_printer.h"
#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "output/json_writer.h"

namespace pcgdump {

namespace {

// The names of a program record and of a name record, as the headings and lines show them.
constexpr const Field& program_name_field = model_field(program_record_layout, "name");
constexpr const Field& name_field = model_field(name_record_layout, "name");

// Whether a change has been printed: the array of changes closes on a line of its own after one.
bool json_changed = false;

// Writes a member whose value is a text of the program's own (a kind of change, a section's key).
void text_member(const JsonKey& key, const char* text)
{
    json_spaced_key(key);
    json_text(text);
}

// Writes a member whose value is a number.
void int_member(const JsonKey& key, long long value)
{
    json_spaced_key(key);
    json_int(value);
}

// Prints the members every change begins with: what kind of change, and where it lies.
void json_site(const ChangeSite& site, const char* change)
{
    json_changed = true;
    json_item(true);
    json_open_object();
    text_member("change", change);
    text_member("section", section_key(site.section));
    int_member("index", site.index);
    char where[32];
    site_where(where, sizeof where, site);
    text_member("where", where);
    if (site.tail) {
        json_spaced_key("tail");
        json_bool(true);
        return;
    }
    if (site.section == DiffSection::drums) {
        const KitPlace place = kit_place(site.index);
        char kit[16];
        (void)std::snprintf(kit, sizeof kit, "Dr%d", place.kit);
        text_member("kit", kit);
        int_member("slot", place.slot);
        return;
    }
    if (site.section == DiffSection::header || site.section == DiffSection::outside) return;
    char program[16];
    site_program(program, sizeof program, site.index);
    text_member("program", program);
    if (site.section == DiffSection::programs) {
        const std::uint8_t* record = site_record(site);
        json_spaced_key("name");
        json_bytes_text(record, static_cast<std::size_t>(text_length(program_name_field, record)));
    }
}

// Prints the members that say which field changed: its name, offset, block and label.
void json_field_members(const char* path, int offset, const char* title, const char* label)
{
    json_spaced_key("field");
    json_text_or_null(path);
    int_member("offset", offset);
    json_spaced_key("block");
    json_text_or_null(title);
    json_spaced_key("report_label");
    json_text_or_null(label);
}

// Prints one side of a field's change: {"value": ..., "label": ...}.
void json_value(const Field& f, const std::uint8_t* base, FieldPlace place, bool whole_text)
{
    json_open_object();
    json_spaced_key("value");
    if (f.type == FieldType::text) {
        const int length = whole_text ? f.width : text_length(f, base);
        json_bytes_text(base + f.offset, static_cast<std::size_t>(length));
        json_spaced_key("label");
        json_null();
    } else {
        json_int(field_value(f, base));
        json_spaced_key("label");
        json_text_or_null(field_label(f, base, place));
    }
    json_close_object();
}

// Prints one side of a part's change; a flag's value is true or false, a sign's its sign.
void json_part_value(const FieldView& view, const FieldPart& part)
{
    const int value = view_part_value(view, part);
    json_open_object();
    json_spaced_key("value");
    if (part.kind == PartKind::sign) {
        const char sign[2] = {static_cast<char>(value), '\0'};
        json_text(sign);
    } else if (part.kind == PartKind::flag) {
        json_bool(value != 0);
    } else {
        json_int(value);
    }
    json_spaced_key("label");
    json_text_or_null(view_part_label(view, part));
    json_close_object();
}

// Prints one side of an uninterpreted byte's change: its value, and no label.
void json_byte_value(const JsonKey& key, std::uint8_t byte)
{
    json_spaced_key(key);
    json_open_object();
    int_member("value", byte);
    json_spaced_key("label");
    json_null();
    json_close_object();
}

void change_begin(const char* old_path, const char* new_path)
{
    json_changed = false;
    json_begin();
    json_open_object();
    json_spaced_key("old", true);
    json_path_text(old_path);
    json_spaced_key("new", true);
    json_path_text(new_path);
    json_spaced_key("changes", true);
    json_open_array();
}

void change_field(const ChangeSite& site, const Field* block, const Field& f)
{
    json_site(site, "changed");
    const FieldPlace place = site_place(block);
    const std::uint8_t* was = field_base(site.old_record, block);
    const std::uint8_t* now = field_base(site.new_record, block);
    char path[48];
    field_path(path, sizeof path, block, f, nullptr);
    const int base = block != nullptr ? block->offset : 0;
    json_field_members(path, base + f.offset, block_title(f.block, place), f.report_label);
    const bool whole = f.type == FieldType::text && whole_text_shown(f, was, now);
    json_spaced_key("old");
    json_value(f, was, place, whole);
    json_spaced_key("new");
    json_value(f, now, place, whole);
    json_close_object();
}

void change_part(const ChangeSite& site, const FieldView& was, const FieldView& now,
                 const FieldPart& part)
{
    json_site(site, "changed");
    const Field& f = was.field;
    char path[64];
    field_path(path, sizeof path, was.block, f, &part);
    json_field_members(path, view_offset(was), block_title(f.block, site_place(was.block)),
                       part.report_label);
    json_spaced_key("old");
    json_part_value(was, part);
    json_spaced_key("new");
    json_part_value(now, part);
    json_close_object();
}

void change_byte(const ChangeSite& site, int offset, const Field* container)
{
    json_site(site, "changed");
    const bool raw = container != nullptr && container->type == FieldType::raw;
    // A byte outside the records is at its offset in the file.
    const int shown = site.section == DiffSection::outside ? site.index + offset : offset;
    json_field_members(container != nullptr ? container->name : nullptr, shown, "",
                       raw ? container->report_label : "");
    json_spaced_key("uninterpreted");
    json_bool(true);
    const auto at = static_cast<std::size_t>(offset);
    json_byte_value("old", site.old_record[at]);
    json_byte_value("new", site.new_record[at]);
    json_close_object();
}

void change_record(const ChangeSite& site)
{
    json_site(site, site.new_record != nullptr ? "added" : "removed");
    if (site.section == DiffSection::outside) {
        json_spaced_key("bytes");
        json_hex(site_record(site), static_cast<std::size_t>(site.count));
    } else if (site.section == DiffSection::names) {
        const std::uint8_t* record = site_record(site);
        json_spaced_key("name");
        json_bytes_text(record, static_cast<std::size_t>(text_length(name_field, record)));
    }
    json_close_object();
}

// {"change": "moved", ..., "from_index": 1, "from": "D12"}, or "copied".
void change_moved(const ChangeSite& site, std::int32_t from, bool copied)
{
    json_site(site, copied ? "copied" : "moved");
    ChangeSite source = site;
    source.index = from;
    char was[32];
    site_where(was, sizeof was, source);
    int_member("from_index", from);
    text_member("from", was);
    json_close_object();
}

void change_end(const DiffOutcome& outcome)
{
    json_close_array(json_changed);
    json_spaced_key("ended_early", true);
    json_open_array();
    for (int i = 0; i < outcome.ended_count; ++i) {
        const EndedEarly& e = outcome.ended[i];
        json_item(true);
        json_open_object();
        text_member("file", e.in_new ? "new" : "old");
        text_member("section", section_key(e.section));
        int_member("read", e.read);
        int_member("size", e.size);
        json_close_object();
    }
    json_close_array(outcome.ended_count > 0);
    json_spaced_key("differ", true);
    json_bool(outcome.differ);
    json_close_object(true);
    out_write("\n", 1);
}

}  // namespace

const ChangePrinter json_change_printer = {change_begin,  change_field, change_part, change_byte,
                                           change_record, change_moved, change_end};

}  // namespace pcgdump
