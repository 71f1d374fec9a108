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
// numbers; a label stands beside its value as the label routine answers it, or null where the
// report shows none.
#include "diff/change_printer.h"
#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "json/json_writer.h"

namespace pcgdump {

namespace {

// The names of a program record and of a name record, as the headings and lines show them.
constexpr const Field& program_name_field = model_field(program_record_layout, "name");
constexpr const Field& name_field = model_field(name_record_layout, "name");

// Whether a change has been printed: the ones after the first are preceded by a comma.
bool json_changed = false;

// Prints the members every change begins with: what kind of change, and where it lies.
void json_site(const ChangeSite& site, const char* change)
{
    out_printf("%s", json_changed ? ",\n    " : "\n    ");
    json_changed = true;
    char where[32];
    site_where(where, sizeof where, site);
    out_printf("{\"change\": \"%s\", \"section\": \"%s\", \"index\": %d, \"where\": ", change,
               section_key(site.section), site.index);
    json_text(where);
    if (site.tail) {
        out_printf(", \"tail\": true");
        return;
    }
    if (site.section == DiffSection::drums) {
        const KitPlace place = kit_place(site.index);
        out_printf(", \"kit\": \"Dr%d\", \"slot\": %d", place.kit, place.slot);
        return;
    }
    if (site.section == DiffSection::header || site.section == DiffSection::outside) return;
    char program[16];
    site_program(program, sizeof program, site.index);
    out_printf(", \"program\": \"%s\"", program);
    if (site.section == DiffSection::programs) {
        const std::uint8_t* record = site_record(site);
        out_printf(", \"name\": ");
        json_bytes_text(record, static_cast<std::size_t>(text_length(program_name_field, record)));
    }
}

// Prints the members that say which field changed: its name, offset, block and label.
void json_field_members(const char* path, int offset, const char* title, const char* label)
{
    out_printf(", \"field\": ");
    json_text_or_null(path);
    out_printf(", \"offset\": %d, \"block\": ", offset);
    json_text_or_null(title);
    out_printf(", \"report_label\": ");
    json_text_or_null(label);
}

// Prints one side of a field's change: {"value": ..., "label": ...}.
void json_value(const Field& f, const std::uint8_t* base, FieldPlace place, bool whole_text)
{
    out_printf("{\"value\": ");
    if (f.type == FieldType::text) {
        const int length = whole_text ? f.width : text_length(f, base);
        json_bytes_text(base + f.offset, static_cast<std::size_t>(length));
        out_printf(", \"label\": null}");
        return;
    }
    out_printf("%d, \"label\": ", static_cast<int>(field_value(f, base)));
    json_text_or_null(field_label(f, base, place));
    out_printf("}");
}

// Prints one side of a part's change; a sign's value is its sign.
void json_part_value(const FieldView& view, const FieldPart& part)
{
    const int value = view_part_value(view, part);
    if (part.kind == PartKind::sign)
        out_printf("{\"value\": \"%c\", \"label\": ", static_cast<char>(value));
    else
        out_printf("{\"value\": %d, \"label\": ", value);
    json_text_or_null(view_part_label(view, part));
    out_printf("}");
}

void json_begin(const char* old_path, const char* new_path)
{
    json_changed = false;
    out_printf("{\n  \"old\": ");
    json_path_text(old_path);
    out_printf(",\n  \"new\": ");
    json_path_text(new_path);
    out_printf(",\n  \"changes\": [");
}

void json_field(const ChangeSite& site, const Field* block, const Field& f)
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
    out_printf(", \"old\": ");
    json_value(f, was, place, whole);
    out_printf(", \"new\": ");
    json_value(f, now, place, whole);
    out_printf("}");
}

void json_part(const ChangeSite& site, const FieldView& was, const FieldView& now,
               const FieldPart& part)
{
    json_site(site, "changed");
    const Field& f = was.field;
    char path[64];
    field_path(path, sizeof path, was.block, f, &part);
    json_field_members(path, view_offset(was), block_title(f.block, site_place(was.block)),
                       f.report_label);
    out_printf(", \"old\": ");
    json_part_value(was, part);
    out_printf(", \"new\": ");
    json_part_value(now, part);
    out_printf("}");
}

void json_byte_change(const ChangeSite& site, int offset, const Field* container)
{
    json_site(site, "changed");
    const bool raw = container != nullptr && container->type == FieldType::raw;
    // A byte outside the records is at its offset in the file.
    const int shown = site.section == DiffSection::outside ? site.index + offset : offset;
    json_field_members(container != nullptr ? container->name : nullptr, shown, "",
                       raw ? container->report_label : "");
    out_printf(", \"uninterpreted\": true");
    const auto at = static_cast<std::size_t>(offset);
    out_printf(
        ", \"old\": {\"value\": %d, \"label\": null}, \"new\": {\"value\": %d, \"label\": null}}",
        site.old_record[at], site.new_record[at]);
}

void json_record(const ChangeSite& site)
{
    json_site(site, site.new_record != nullptr ? "added" : "removed");
    if (site.section == DiffSection::outside) {
        const std::uint8_t* const bytes = site_record(site);
        out_printf(", \"bytes\": \"");
        for (int i = 0; i < site.count; ++i) out_printf("%02X", bytes[i]);
        out_printf("\"}");
        return;
    }
    if (site.section == DiffSection::names) {
        const std::uint8_t* record = site_record(site);
        out_printf(", \"name\": ");
        json_bytes_text(record, static_cast<std::size_t>(text_length(name_field, record)));
    }
    out_printf("}");
}

void json_end(const DiffOutcome& outcome)
{
    out_printf("%s],\n  \"ended_early\": [", json_changed ? "\n  " : "");
    for (int i = 0; i < outcome.ended_count; ++i) {
        const EndedEarly& e = outcome.ended[i];
        out_printf("%s{\"file\": \"%s\", \"section\": \"%s\", \"read\": %lld, \"size\": %d}",
                   i > 0 ? ",\n    " : "\n    ", e.in_new ? "new" : "old", section_key(e.section),
                   static_cast<long long>(e.read), e.size);
    }
    out_printf("%s],\n", outcome.ended_count > 0 ? "\n  " : "");
    out_printf("  \"differ\": %s\n}\n", outcome.differ ? "true" : "false");
}

}  // namespace

const ChangePrinter json_change_printer = {json_begin,       json_field,  json_part,
                                           json_byte_change, json_record, json_end};

}  // namespace pcgdump
