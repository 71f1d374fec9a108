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
#include <cstring>

#include "diff/change_printer.h"
#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "output/json_writer.h"

namespace pcgdump {

namespace {

// The names of a program record and of a name record, as the headings and lines show them.
constexpr const Field& program_name_field = model_field(program_record_layout, "name");
constexpr const Field& name_field = model_field(name_record_layout, "name");

// The members' keys, made while compiling and kept as constants, so that a key's text is one
// move from the program's data rather than built on the stack at every change.
namespace keys {
constexpr JsonKey block{"block"};
constexpr JsonKey bytes{"bytes"};
constexpr JsonKey change{"change"};
constexpr JsonKey changes{"changes"};
constexpr JsonKey differ{"differ"};
constexpr JsonKey ended_early{"ended_early"};
constexpr JsonKey field{"field"};
constexpr JsonKey file{"file"};
constexpr JsonKey from{"from"};
constexpr JsonKey from_index{"from_index"};
constexpr JsonKey index{"index"};
constexpr JsonKey kit{"kit"};
constexpr JsonKey label{"label"};
constexpr JsonKey name{"name"};
constexpr JsonKey new_side{"new"};
constexpr JsonKey offset{"offset"};
constexpr JsonKey old_side{"old"};
constexpr JsonKey program{"program"};
constexpr JsonKey read{"read"};
constexpr JsonKey report_label{"report_label"};
constexpr JsonKey section{"section"};
constexpr JsonKey size{"size"};
constexpr JsonKey slot{"slot"};
constexpr JsonKey tail{"tail"};
constexpr JsonKey uninterpreted{"uninterpreted"};
constexpr JsonKey value{"value"};
constexpr JsonKey where{"where"};
}  // namespace keys

// Whether a change has been printed: the array of changes closes on a line of its own after one.
bool json_changed = false;

// Lays down a NUL-terminated text as a JSON string at `at`, which has json_short_room, each byte
// its code point, the text's end found as it is copied; answers the end, or null for a text
// longer than json_short_most, which the caller then writes the long way.
OUT_INLINE char* put_short_c_text(char* at, const char* text)
{
    *at++ = '"';
    for (std::size_t i = 0; i < json_short_most; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0) {
            *at++ = '"';
            return at;
        }
        const JsonEscape& escape = json_escapes.entry[byte];
        std::memcpy(at, &escape, sizeof escape);
        at += escape.length;
    }
    return nullptr;
}

// Writes a member whose value is a text, or null for none: its key and its value laid down in
// one room where the text is short, as most are; each byte is its code point.
OUT_INLINE void text_member(const JsonKey& key, const char* text)
{
    char* at = json_put_spaced_key(out_room(json_spaced_key_room + json_short_room), key);
    if (text == nullptr) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, "null", 4);
        out_advance(at + 4);
        return;
    }
    char* const end = put_short_c_text(at, text);
    if (end != nullptr) {
        out_advance(end);
        return;
    }
    out_advance(at);
    json_text(text);
}

// Writes a member whose value is a number, in one room.
OUT_INLINE void int_member(const JsonKey& key, long long value)
{
    char* at = json_put_spaced_key(out_room(json_spaced_key_room + json_int_room), key);
    out_advance(json_put_int(at, value));
}

// Writes a member whose value is a text of the file's bytes, count of them.
OUT_INLINE void bytes_member(const JsonKey& key, const std::uint8_t* bytes, std::size_t count)
{
    if (count > json_short_most) {
        json_spaced_key(key);
        json_bytes_text(bytes, count);
        return;
    }
    char* at = json_put_spaced_key(out_room(json_spaced_key_room + json_short_room), key);
    out_advance(json_put_short_text(at, bytes, count));
}

// Prints the members every change begins with: what kind of change, and where it lies.
void json_site(const ChangeSite& site, const char* change)
{
    json_changed = true;
    json_item(true);
    json_open_object();
    text_member(keys::change, change);
    text_member(keys::section, section_key(site.section));
    int_member(keys::index, site.index);
    char where[32];
    site_where(where, sizeof where, site);
    text_member(keys::where, where);
    if (site.tail) {
        json_spaced_key(keys::tail);
        json_bool(true);
        return;
    }
    if (site.section == DiffSection::drums) {
        const KitPlace place = kit_place(site.index);
        char kit[16];
        (void)std::snprintf(kit, sizeof kit, "Dr%d", place.kit);
        text_member(keys::kit, kit);
        int_member(keys::slot, place.slot);
        return;
    }
    if (site.section == DiffSection::header || site.section == DiffSection::outside) return;
    char program[16];
    site_program(program, sizeof program, site.index);
    text_member(keys::program, program);
    if (site.section == DiffSection::programs) {
        const std::uint8_t* record = site_record(site);
        bytes_member(keys::name, record,
                     static_cast<std::size_t>(text_length(program_name_field, record)));
    }
}

// Prints the members that say which field changed: its name, offset, block and label.
void json_field_members(const char* path, int offset, const char* title, const char* label)
{
    text_member(keys::field, path);
    int_member(keys::offset, offset);
    text_member(keys::block, title);
    text_member(keys::report_label, label);
}

// Prints one side of a field's change: {"value": ..., "label": ...}.
void json_value(const Field& f, const std::uint8_t* base, FieldPlace place, bool whole_text)
{
    json_open_object();
    if (f.type == FieldType::text) {
        const int length = whole_text ? f.width : text_length(f, base);
        bytes_member(keys::value, base + f.offset, static_cast<std::size_t>(length));
        text_member(keys::label, nullptr);
    } else {
        int_member(keys::value, field_value(f, base));
        text_member(keys::label, field_label(f, base, place));
    }
    json_close_object();
}

// Prints one side of a part's change; a flag's value is true or false, a sign's its sign.
void json_part_value(const FieldView& view, const FieldPart& part)
{
    const int value = view_part_value(view, part);
    json_open_object();
    if (part.kind == PartKind::sign) {
        const char sign[2] = {static_cast<char>(value), '\0'};
        text_member(keys::value, sign);
    } else if (part.kind == PartKind::flag) {
        json_spaced_key(keys::value);
        json_bool(value != 0);
    } else {
        int_member(keys::value, value);
    }
    text_member(keys::label, view_part_label(view, part));
    json_close_object();
}

// Prints one side of an uninterpreted byte's change: its value, and no label.
void json_byte_value(const JsonKey& key, std::uint8_t byte)
{
    json_spaced_key(key);
    json_open_object();
    int_member(keys::value, byte);
    text_member(keys::label, nullptr);
    json_close_object();
}

void change_begin(const char* old_path, const char* new_path)
{
    json_changed = false;
    json_begin();
    json_open_object();
    json_spaced_key(keys::old_side, true);
    json_path_text(old_path);
    json_spaced_key(keys::new_side, true);
    json_path_text(new_path);
    json_spaced_key(keys::changes, true);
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
    json_spaced_key(keys::old_side);
    json_value(f, was, place, whole);
    json_spaced_key(keys::new_side);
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
    json_spaced_key(keys::old_side);
    json_part_value(was, part);
    json_spaced_key(keys::new_side);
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
    json_spaced_key(keys::uninterpreted);
    json_bool(true);
    const auto at = static_cast<std::size_t>(offset);
    json_byte_value(keys::old_side, site.old_record[at]);
    json_byte_value(keys::new_side, site.new_record[at]);
    json_close_object();
}

void change_record(const ChangeSite& site)
{
    json_site(site, site.new_record != nullptr ? "added" : "removed");
    if (site.section == DiffSection::outside) {
        json_spaced_key(keys::bytes);
        json_hex(site_record(site), static_cast<std::size_t>(site.count));
    } else if (site.section == DiffSection::names) {
        const std::uint8_t* record = site_record(site);
        json_spaced_key(keys::name);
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
    int_member(keys::from_index, from);
    text_member(keys::from, was);
    json_close_object();
}

void change_end(const DiffOutcome& outcome)
{
    json_close_array(json_changed);
    json_spaced_key(keys::ended_early, true);
    json_open_array();
    for (int i = 0; i < outcome.ended_count; ++i) {
        const EndedEarly& e = outcome.ended[i];
        json_item(true);
        json_open_object();
        text_member(keys::file, e.in_new ? "new" : "old");
        text_member(keys::section, section_key(e.section));
        int_member(keys::read, e.read);
        int_member(keys::size, e.size);
        json_close_object();
    }
    json_close_array(outcome.ended_count > 0);
    json_spaced_key(keys::differ, true);
    json_bool(outcome.differ);
    json_close_object(true);
    out_write("\n", 1);
}

}  // namespace

const ChangePrinter json_change_printer = {change_begin,  change_field, change_part, change_byte,
                                           change_record, change_moved, change_end};

}  // namespace pcgdump
