// The generator of docs/pcgdump.schema.json, the JSON Schema of what pcgdump --json prints:
// the document of a file described from the field model (format/field_model.h) and the
// document's shape (format/document_shape.h), the comparison's definitions taken from the file
// that describes them (diff/comparison_schema.json), written with two blanks an indent.
//
//   pcgdump_schema COMPARISON_DEFINITIONS OUT           writes the schema to OUT
//   pcgdump_schema COMPARISON_DEFINITIONS --check FILE  answers whether FILE is that schema
//
// The build makes the schema so, and a test checks that the committed file is what the model
// makes: a field added to the model, or a member to the shape, is described with no hand edit.
// A build tool: it makes its text in memory, which the tool's forms never do.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format/document_shape.h"
#include "format/field_model.h"
#include "format/pcg_format.h"

using namespace pcgdump;

namespace {

// ---- JSON text, compact, then indented --------------------------------------------------------

// Answers a text as a JSON string.
std::string str(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string num(std::int64_t value) { return std::to_string(value); }

// One member of an object: its key and its value's JSON.
struct Member {
    std::string key;
    std::string value;
};

// Answers an object of the members that have a value, in their order.
std::string obj(std::initializer_list<Member> members)
{
    std::string out = "{";
    for (const Member& m : members) {
        if (m.value.empty()) continue;
        if (out.size() > 1) out += ",";
        out += str(m.key) + ":" + m.value;
    }
    return out + "}";
}

// Answers an object of members gathered one by one.
std::string obj_of(const std::string& members) { return "{" + members + "}"; }

// Adds a member to members gathered one by one.
void add(std::string& members, const std::string& key, const std::string& value)
{
    if (!members.empty()) members += ",";
    members += str(key) + ":" + value;
}

// Answers an array of texts as JSON strings.
std::string strings(std::initializer_list<std::string> texts)
{
    std::string out = "[";
    for (const std::string& t : texts) out += (out.size() > 1 ? "," : "") + str(t);
    return out + "]";
}

// Adds a text to an array of JSON strings gathered one by one, its brackets left off.
void add_string(std::string& items, const std::string& text)
{
    if (!items.empty()) items += ",";
    items += str(text);
}

// Writes JSON text with a line to every member and element, two blanks an indent, a blank
// behind each colon, and an empty object or array as "{}" or "[]"; white space outside strings
// is dropped first, so that a hand-written fragment comes out as the generated text does.
std::string indented(const std::string& in)
{
    std::string out;
    int depth = 0;
    const auto new_line = [&] {
        out += "\n" + std::string(static_cast<std::size_t>(2 * depth), ' ');
    };
    const auto next = [&](std::size_t at) {
        while (at < in.size() &&
               (in[at] == ' ' || in[at] == '\n' || in[at] == '\t' || in[at] == '\r'))
            ++at;
        return at;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        switch (c) {
        case ' ':
        case '\n':
        case '\t':
        case '\r': break;
        case '"': {
            out += c;
            for (++i; i < in.size() && in[i] != '"'; ++i) {
                out += in[i];
                if (in[i] == '\\' && i + 1 < in.size()) out += in[++i];
            }
            out += '"';
            break;
        }
        case '{':
        case '[': {
            const std::size_t after = next(i + 1);
            if (after < in.size() && in[after] == (c == '{' ? '}' : ']')) {
                out += c;
                out += in[after];
                i = after;
                break;
            }
            out += c;
            ++depth;
            new_line();
            break;
        }
        case '}':
        case ']':
            --depth;
            new_line();
            out += c;
            break;
        case ',':
            out += c;
            new_line();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out + "\n";
}

// ---- The field model's fields -------------------------------------------------------------------

constexpr const char* hex_ref = "\"#/$defs/hex\"";

// Answers the words of a label routine's texts.
const char* label_words(LabelKind kind)
{
    switch (kind) {
    case LabelKind::sound: return "the sound name the report shows, or \"Multi???\"";
    case LabelKind::drum_sound:
        return "the drum line's sound column: \"---\" for no sound, else the sound number, at "
               "least three digits";
    case LabelKind::note: return "the note name the report shows at this place, such as \"C4\"";
    case LabelKind::pan:
        return "the pan label, such as \"L15\", \"CNT\", \"R01\", \"PRG\" or \"OFF\"";
    case LabelKind::ex_code: return "the EX label: \"---\", \"EX1\" to \"EX6\" or \"SLF\"";
    case LabelKind::cd_pair: return "the output pair as the drum line shows it, \"C=1  D=2\"";
    case LabelKind::outputs:
        return "the output pair as the oscillator section shows it: one character a value for "
               "oscillator 1 (\"C=1  D=2\"), decimal numbers for oscillator 2 (\"C=15  D=10\")";
    case LabelKind::osc_mode: return "\"Single\" for 0, \"Double\" otherwise";
    case LabelKind::effect: return "the effect type's name, or \"FX???\"";
    case LabelKind::mod_source: return "the modulation source, or \"MOD???\"";
    case LabelKind::mg_wave: return "the waveform's name, or \"WAVE???\"";
    case LabelKind::on_off: return "\"ON\" or \"OFF\"";
    case LabelKind::sync: return "\"SYNC\" or \"OFF\"";
    case LabelKind::kbd_track_low:
    case LabelKind::kbd_track_high: return "\"OFF\", \"LOW\", \"HIGH\" or \"ALL\"";
    case LabelKind::mono_poly: return "\"Mono\" or \"Poly\"";
    case LabelKind::hold: return "\"On\" or \"Off\"";
    default: return "the label the report shows";
    }
}

// The range of a field's number.
struct Range {
    std::int64_t low;
    std::int64_t high;
};

Range range_of(const Field& f)
{
    switch (f.type) {
    case FieldType::s8: return {-128, 127};
    case FieldType::u16le: return {0, 65535};
    case FieldType::s16le: return {-32768, 32767};
    case FieldType::s32le: return {INT32_MIN, INT32_MAX};
    default: return {0, f.mask};
    }
}

std::string integer(const std::string& description, std::int64_t low, std::int64_t high)
{
    return obj({{"description", str(description)},
                {"type", str("integer")},
                {"minimum", num(low)},
                {"maximum", num(high)}});
}

// Answers "bits 0-4" for the bits a part's mask and shift take.
std::string bits_words(std::uint8_t mask, int shift)
{
    int width = 0;
    while (width < 8 && ((mask >> width) & 1) != 0) ++width;
    return "bits " + std::to_string(shift) + "-" + std::to_string(shift + width - 1);
}

// Answers the schema's rule that a field or part given as an object says its value in one of
// these members at least, as pcgdump -r takes it: its value, its label or one of its parts.
std::string any_of_members(const std::vector<std::string>& keys)
{
    std::string items;
    for (const std::string& key : keys) {
        if (!items.empty()) items += ",";
        items += "{\"required\":[" + str(key) + "]}";
    }
    return "[" + items + "]";
}

// Answers an object of a value and its label, either of which says the value.
std::string labelled(const std::string& description, const std::string& value, LabelKind label)
{
    return obj({{"description", str(description)},
                {"type", str("object")},
                {"properties", obj({{value_key, value},
                                    {label_key, obj({{"description", str(label_words(label))},
                                                     {"type", str("string")}})}})},
                {"anyOf", any_of_members({value_key, label_key})},
                {"additionalProperties", "false"}});
}

std::string part_schema(const FieldPart& part)
{
    switch (part.kind) {
    case PartKind::flag:
        return labelled(
            part.description,
            obj({{"description", str("whether the bits are set")}, {"type", str("boolean")}}),
            part.label);
    case PartKind::sign:
        return obj({{"description", str(std::string(part.description) +
                                        ": \"0\", \"+\", \"-\", or \"?\" for the high bit alone")},
                    {"enum", strings({"0", "+", "-", "?"})}});
    default:
        if (part.label == LabelKind::none)
            return integer(std::string(part.description) + ", " + bits_words(part.mask, part.shift),
                           0, part.mask);
        return labelled(part.description, integer(bits_words(part.mask, part.shift), 0, part.mask),
                        part.label);
    }
}

// Answers whether the document writes a field as an object of its value and label.
bool is_labelled(const Field& f)
{
    return f.label != LabelKind::none && f.type != FieldType::text && f.type != FieldType::raw &&
           f.type != FieldType::block && f.type != FieldType::bits;
}

// Adds a field's members to a record's properties and its keys to the record's required keys.
void add_field(std::string& properties, std::string& required, const Field& f)
{
    const std::string description = f.description;
    switch (f.type) {
    case FieldType::text:
        add(properties, f.name,
            obj({{"description", str(description + "; each byte one code point, U+0000 to U+00FF")},
                 {"type", str("string")},
                 {"maxLength", num(f.width)}}));
        add_string(required, f.name);
        add(properties, std::string(f.name) + raw_suffix,
            obj({{"description", str("the field's raw bytes, the ones behind its NUL among them")},
                 {"$ref", hex_ref}}));
        add_string(required, std::string(f.name) + raw_suffix);
        return;
    case FieldType::raw:
        add(properties, f.name,
            obj({{"description", str(description + (f.width == 1 ? ": the byte in hexadecimal"
                                                                 : ": the bytes in hexadecimal"))},
                 {"$ref", hex_ref}}));
        break;
    case FieldType::block:
        add(properties, f.name,
            obj({{"description", str(description)}, {"$ref", str("#/$defs/oscillator_block")}}));
        break;
    case FieldType::bits: {
        std::string members;
        std::vector<std::string> keys;
        add(members, value_key, integer("the whole byte", 0, 255));
        keys.emplace_back(value_key);
        if (f.label != LabelKind::none) {
            add(members, label_key,
                obj({{"description", str(label_words(f.label))}, {"type", str("string")}}));
            keys.emplace_back(label_key);
        }
        for (const FieldPart& part : f.parts) {
            add(members, part.name, part_schema(part));
            keys.emplace_back(part.name);
        }
        add(properties, f.name,
            obj({{"description", str(description)},
                 {"type", str("object")},
                 {"properties", obj_of(members)},
                 {"anyOf", any_of_members(keys)},
                 {"additionalProperties", "false"}}));
        break;
    }
    default: {
        const Range r = range_of(f);
        if (is_labelled(f))
            add(properties, f.name,
                labelled(
                    description,
                    integer(std::string("the number, ") + field_type_name(f.type), r.low, r.high),
                    f.label));
        else
            add(properties, f.name,
                integer(description + " (" + field_type_name(f.type) + ")", r.low, r.high));
    }
    }
    add_string(required, f.name);
}

// ---- The records ------------------------------------------------------------------------------

// Answers a record's extra member as the schema describes it.
std::string extra_schema(RecordKind kind, RecordExtra extra, const RecordLayout& layout)
{
    const bool entry = kind == RecordKind::drum;
    switch (extra) {
    case extra_index:
        return integer(entry ? "the entry's place in the section, from 0"
                             : "the record's place in the section, from 0",
                       0, INT32_MAX);
    case extra_program:
        return obj({{"description", str("the program number the report gives the record: D11 to "
                                        "D88, then Dr7, Dr8 and on")},
                    {"type", str("string")}});
    case extra_kind:
        return obj({{"description", str("drum from index 64 on; otherwise double when osc_mode is "
                                        "not 0, else single")},
                    {"enum", strings({program_kind_name(ProgramKind::single),
                                      program_kind_name(ProgramKind::double_osc),
                                      program_kind_name(ProgramKind::drum)})}});
    case extra_raw: {
        const std::string whose = kind == RecordKind::header ? "the header's "
                                  : entry                    ? "the entry's "
                                                             : "the record's ";
        return obj({{"description", str(whose + std::to_string(layout.size) + " bytes")},
                    {"$ref", hex_ref}});
    }
    case extra_slot: return integer("the entry's place in its kit", 0, kit_entries_max - 1);
    case extra_names_count:
        return integer("program names the section holds: its size divided by " +
                           std::to_string(program_name_size) + ", truncated toward zero",
                       INT32_MIN, INT32_MAX);
    case extra_drums_count:
        return integer("drum entries the section holds: its size divided by " +
                           std::to_string(drum_entry_size),
                       INT32_MIN, INT32_MAX);
    case extra_programs_count:
        return integer("program records the section holds: its size divided by " +
                           std::to_string(program_record_size),
                       INT32_MIN, INT32_MAX);
    case extra_size:
        return obj({{"description", str("the file's size in bytes: at least its header's, at "
                                        "most 2^33")},
                    {"type", str("integer")},
                    {"minimum", num(pcg_header_size)},
                    {"maximum", num(document_size_max)}});
    default: return "{}";
    }
}

// Answers a record's definition: its extras before its fields, its fields in the layout's
// order, its extras behind them, every member required.
std::string record_schema(const std::string& description, RecordKind kind,
                          const RecordLayout& layout)
{
    std::string properties;
    std::string required;
    const RecordExtras extras = record_extras_of(kind);
    for (int i = 0; i < extras.before_count; ++i) {
        add(properties, record_extra_keys[extras.before[i]],
            extra_schema(kind, extras.before[i], layout));
        add_string(required, record_extra_keys[extras.before[i]]);
    }
    for (const Field& f : layout.fields) add_field(properties, required, f);
    for (int i = 0; i < extras.after_count; ++i) {
        add(properties, record_extra_keys[extras.after[i]],
            extra_schema(kind, extras.after[i], layout));
        add_string(required, record_extra_keys[extras.after[i]]);
    }
    return obj({{"description", str(description)},
                {"type", str("object")},
                {"properties", obj_of(properties)},
                {"required", "[" + required + "]"},
                {"additionalProperties", "false"}});
}

// ---- The document -----------------------------------------------------------------------------

const char* const section_definitions[document_sections] = {"name_record", "kit", "program"};

std::string section_schema(int section)
{
    const DocumentMember& items = section_item_members[section];
    std::string properties;
    add(properties, items.key,
        obj({{"description", str(items.description)},
             {"type", str("array")},
             {"items",
              obj({{"$ref", str(std::string("#/$defs/") + section_definitions[section])}})}}));
    add(properties, section_result_members[section_read].key,
        integer(section_result_members[section_read].description, 0, INT32_MAX));
    add(properties, section_result_members[section_complete].key,
        obj({{"description", str(section_result_members[section_complete].description)},
             {"type", str("boolean")}}));
    add(properties, section_result_members[section_remainder].key,
        obj({{"description", str(section_result_members[section_remainder].description)},
             {"$ref", hex_ref}}));
    return obj({{"description", str(top_members[section_members[section]].description)},
                {"type", str("object")},
                {"properties", obj_of(properties)},
                {"required", strings({items.key, section_result_members[section_read].key,
                                      section_result_members[section_complete].key,
                                      section_result_members[section_remainder].key})},
                {"additionalProperties", "false"}});
}

std::string file_schema()
{
    std::string properties;
    add(properties, top_members[top_version].key,
        integer(top_members[top_version].description, 1, json_document_version));
    add(properties, top_members[top_path].key,
        obj({{"description", str(top_members[top_path].description)}, {"type", str("string")}}));
    add(properties, top_members[top_header].key, obj({{"$ref", str("#/$defs/header")}}));
    for (int section = 0; section < document_sections; ++section)
        add(properties, top_members[section_members[section]].key, section_schema(section));
    const std::string outside_item =
        obj({{"type", str("object")},
             {"properties",
              obj({{outside_members[outside_offset].key,
                    obj({{"description", str(outside_members[outside_offset].description)},
                         {"type", str("integer")},
                         {"minimum", num(0)},
                         {"maximum", num(document_size_max)}})},
                   {outside_members[outside_bytes].key,
                    obj({{"description", str(outside_members[outside_bytes].description)},
                         {"$ref", hex_ref}})}})},
             {"required",
              strings({outside_members[outside_offset].key, outside_members[outside_bytes].key})},
             {"additionalProperties", "false"}});
    add(properties, top_members[top_outside].key,
        obj({{"description", str(top_members[top_outside].description)},
             {"type", str("array")},
             {"items", outside_item}}));
    return obj({{"title", str("pcgdump --json FILE")},
                {"description",
                 str("The whole of a PCG file as pcgdump --json prints it: the header's directory, "
                     "every program name, every drum entry in its kit and every program record, "
                     "each field under the format's name with the number as the format reads it, "
                     "the label the report shows beside it, and the bytes no field interprets in "
                     "hexadecimal. A listing that a run does not choose is left out. A field "
                     "given as an object may say its value by its number, its label or its "
                     "parts alone, as pcgdump -r takes it.")},
                {"type", str("object")},
                {"properties", obj_of(properties)},
                {"required", strings({top_members[top_path].key, top_members[top_header].key})},
                {"additionalProperties", "false"}});
}

std::string kit_schema()
{
    return obj(
        {{"description", str("one drum kit")},
         {"type", str("object")},
         {"properties", obj({{kit_members[kit_label].key,
                              obj({{"description", str(kit_members[kit_label].description)},
                                   {"type", str("string")},
                                   {"pattern", str("^Dr[0-9]+$")}})},
                             {kit_members[kit_entries].key,
                              obj({{"description", str(kit_members[kit_entries].description)},
                                   {"type", str("array")},
                                   {"minItems", num(1)},
                                   {"maxItems", num(kit_entries_max)},
                                   {"items", obj({{"$ref", str("#/$defs/drum_entry")}})}})}})},
         {"required", strings({kit_members[kit_label].key, kit_members[kit_entries].key})},
         {"additionalProperties", "false"}});
}

std::string byte_count(const char* what, int size)
{
    return "one " + std::to_string(size) + "-byte " + what;
}

// Answers the whole schema, compact, the comparison's definitions (an object's members) spliced
// in behind the file's.
std::string schema(const std::string& comparison_definitions)
{
    std::string definitions;
    add(definitions, "file", file_schema());
    add(definitions, "hex",
        obj({{"description", str("bytes in upper-case hexadecimal, two digits a byte")},
             {"type", str("string")},
             {"pattern", str("^([0-9A-F]{2})*$")}}));
    add(definitions, "header",
        record_schema("the " + std::to_string(pcg_header_size) +
                          "-byte file header and its directory of sections",
                      RecordKind::header, header_layout));
    add(definitions, "name_record",
        record_schema(byte_count("program name", program_name_size), RecordKind::name,
                      name_record_layout));
    add(definitions, "kit", kit_schema());
    add(definitions, "drum_entry",
        record_schema(byte_count("drum entry", drum_entry_size), RecordKind::drum,
                      drum_entry_layout));
    add(definitions, "program",
        record_schema(byte_count("program record", program_record_size), RecordKind::program,
                      program_record_layout));
    add(definitions, "oscillator_block",
        record_schema(byte_count("oscillator block of a program record", osc_block_size),
                      RecordKind::block, osc_block_layout));
    std::string members;
    add(members, "$schema", str("https://json-schema.org/draft/2020-12/schema"));
    add(members, "$id", str("https://pcgdump.invalid/pcgdump.schema.json"));
    add(members, "title", str("pcgdump --json"));
    add(members, "description",
        str("What pcgdump --json prints: the whole of one PCG file (pcgdump --json FILE, the "
            "definition file), or what changed between two (pcgdump --diff --json OLD NEW, the "
            "definition comparison); also every document pcgdump -r takes."));
    add(members, "oneOf", "[{\"$ref\":\"#/$defs/file\"},{\"$ref\":\"#/$defs/comparison\"}]");
    // The fragment is an object; its members join the file's definitions.
    const std::size_t open = comparison_definitions.find('{');
    const std::size_t close = comparison_definitions.rfind('}');
    std::string spliced = definitions;
    if (open != std::string::npos && close != std::string::npos && close > open + 1)
        spliced += "," + comparison_definitions.substr(open + 1, close - open - 1);
    add(members, "$defs", obj_of(spliced));
    return obj_of(members);
}

// Answers a file's whole text, or false when it cannot be read.
bool read_file(const char* path, std::string& text)
{
    std::FILE* const in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
    const bool ok = std::ferror(in) == 0;
    (void)std::fclose(in);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::strcmp(argv[2], "--check") == 0;
    if (argc != 3 && !check) {
        (void)std::fprintf(stderr,
                           "usage: pcgdump_schema COMPARISON_DEFINITIONS (OUT | --check FILE)\n");
        return 2;
    }
    std::string fragment;
    if (!read_file(argv[1], fragment)) {
        (void)std::fprintf(stderr, "pcgdump_schema: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string text = indented(schema(fragment));
    if (check) {
        std::string committed;
        if (!read_file(argv[3], committed)) {
            (void)std::fprintf(stderr, "pcgdump_schema: cannot read %s\n", argv[3]);
            return 1;
        }
        if (committed == text) return 0;
        std::size_t at = 0;
        while (at < text.size() && at < committed.size() && text[at] == committed[at]) ++at;
        int line = 1;
        for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n' ? 1 : 0;
        (void)std::fprintf(stderr,
                           "%s is not the schema the field model and the document's shape make: "
                           "they differ from line %d on; write it anew with %s %s %s\n",
                           argv[3], line, argv[0], argv[1], argv[3]);
        return 1;
    }
    std::FILE* const out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
        (void)std::fprintf(stderr, "pcgdump_schema: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
