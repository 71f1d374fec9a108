// The JSON document's shape beside the field model: the members of its objects that are not
// fields of a record (the document's own, a section's, a kit's, a record's place and bytes, the
// runs outside the records), their keys, the order the document gives them and what each holds.
// The document's writer lays its keys down from these tables, pcgdump -r's reader knows its
// members by them, and the schema's generator describes them from them, so that the three
// cannot drift apart; the fields themselves come from the model's layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"
#include "format/pcg_format.h"

namespace pcgdump {

// One member of an object of the document: its key and what it holds, in a few words.
struct DocumentMember {
    const char* key;
    const char* description;
};

// The key a text field's raw bytes stand under is the field's name with this behind it:
// "name_raw" beside "name".
inline constexpr char raw_suffix[] = "_raw";

// Answers the index of a layout's text field, whose raw bytes the document writes behind it
// under its name with raw_suffix, or -1 for a layout without one; a layout has one at most.
constexpr int raw_companion_of(const RecordLayout& layout)
{
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].type == FieldType::text) return static_cast<int>(i);
    return -1;
}

// Answers whether a key is the raw companion's key of the text field: its name, raw_suffix.
constexpr bool is_raw_companion_key(const Field& text, const char* key, std::size_t length)
{
    std::size_t at = 0;
    for (; text.name[at] != '\0'; ++at)
        if (at >= length || key[at] != text.name[at]) return false;
    for (std::size_t s = 0; raw_suffix[s] != '\0'; ++s, ++at)
        if (at >= length || key[at] != raw_suffix[s]) return false;
    return at == length;
}

// The document's own members, in the order it writes them.
enum TopMember : std::uint8_t {
    top_version,
    top_path,
    top_header,
    top_names,
    top_drums,
    top_programs,
    top_outside,
    top_member_count,
};

inline constexpr DocumentMember top_members[top_member_count] = {
    {"version",
     "the version of the document's shape: 2, whose labels are words, without the blanks the "
     "report pads some of them with (\"ON\", not \"ON \"); pcgdump -r also reads the documents "
     "before it, which had no version and kept the padding"},
    {"path",
     "the path as given on the command line; its UTF-8 kept, the bytes of an invalid sequence as "
     "U+FFFD"},
    {"header", ""},
    {"names", "the program-name section"},
    {"drums", "the drum-kit section"},
    {"programs", "the program-data section"},
    {"outside",
     "every run of the file's bytes that neither the header nor a section's records and remainder "
     "hold (gaps between sections, bytes behind the last one, bytes before the first), in file "
     "order, at most 64 bytes to an entry; present only in a document of the whole file, without a "
     "selection, which is what pcgdump -r needs to give the file back"},
};

// The sections, in their order (format/pcg_format.h's section_entries), and their members in the
// document's object.
inline constexpr int document_sections = 3;
inline constexpr TopMember section_members[document_sections] = {top_names, top_drums,
                                                                 top_programs};

// A section's members, in the order the document writes them: its records (the drum section's
// kits), then what reading it came to.
enum SectionMember : std::uint8_t {
    section_items,
    section_read,
    section_complete,
    section_remainder,
    section_member_count,
};

inline constexpr DocumentMember section_item_members[document_sections] = {
    {"records",
     "every name record of the section, in file order (the report lists only the first 64)"},
    {"kits", "the kits of 60 entries, the first Dr7; the last may hold fewer"},
    {"records", "every program record the run chooses, in file order"},
};

inline constexpr DocumentMember section_result_members[section_member_count] = {
    {"", ""},  // the section's items, above
    {"read", "how many whole records were read"},
    {"complete",
     "whether every byte the section promises was read, its records and the bytes behind its "
     "last whole record; false when a failed seek or a short read ended it early"},
    {"remainder",
     "the bytes read behind the last whole record: a record cut short, or the section's bytes "
     "beyond its last whole record"},
};

// A kit's members, in order.
enum KitMember : std::uint8_t { kit_label, kit_entries, kit_member_count };

inline constexpr DocumentMember kit_members[kit_member_count] = {
    {"kit", "the kit's label: Dr7, Dr8, ..."},
    {"entries", "the kit's entries, slot 0 first"},
};

// The most entries a kit of the document holds: a kit's slots.
inline constexpr int kit_entries_max = drums_per_kit;

// The members of a record beside its fields. A record of each kind has some of them, every one
// it has required, in the order of record_extras_of.
enum RecordExtra : std::uint8_t {
    extra_index,
    extra_program,
    extra_kind,
    extra_raw,
    extra_slot,
    extra_text_raw,  // a text field's bytes, under its name with raw_suffix, behind it
    extra_names_count,
    extra_drums_count,
    extra_programs_count,
    extra_size,
    extra_count,
};

inline constexpr const char* record_extra_keys[extra_count] = {
    "index",       "program",     "kind",           "raw", "slot", "",
    "names_count", "drums_count", "programs_count", "size"};

// The kinds of record of the document; each has its own members beside its fields.
enum class RecordKind : std::uint8_t { header, name, drum, program, block };

// A record kind's extras in the document's order: the ones before its fields, then (the
// header's counts and size) the ones behind them. The text field's raw bytes follow the text.
struct RecordExtras {
    RecordExtra before[4];
    int before_count;
    RecordExtra after[4];
    int after_count;
};

constexpr RecordExtras record_extras_of(RecordKind kind)
{
    switch (kind) {
    case RecordKind::header:
        return {{extra_raw},
                1,
                {extra_names_count, extra_drums_count, extra_programs_count, extra_size},
                4};
    case RecordKind::name: return {{extra_index, extra_program}, 2, {}, 0};
    case RecordKind::drum: return {{extra_index, extra_slot, extra_raw}, 3, {}, 0};
    case RecordKind::program:
        return {{extra_index, extra_program, extra_kind, extra_raw}, 4, {}, 0};
    default: return {{}, 0, {}, 0};
    }
}

// The largest size a document may give the file, and the largest offset of a run outside the
// records: the header's 32-bit offsets and sizes reach 2^32 - 2 bytes at most, and the document
// may give as many again behind the sections.
inline constexpr std::int64_t document_size_max = std::int64_t{1} << 33;

// The members of a run of bytes outside the records, in order.
enum OutsideMember : std::uint8_t { outside_offset, outside_bytes, outside_member_count };

inline constexpr DocumentMember outside_members[outside_member_count] = {
    {"offset", "where the bytes begin, from the start of the file"},
    {"bytes", "the bytes, at most 64"},
};

// The members of a field given as an object, before its parts: its number and its label.
inline constexpr char value_key[] = "value";
inline constexpr char label_key[] = "label";

// The numbers of a field object's members: its value, its label, then its parts from
// member_first_part on, in the order of the field's parts; a part's object has the first two.
enum FieldMember : std::uint8_t { member_value, member_label, member_first_part };

}  // namespace pcgdump
