#include <cstdio>
#include <utility>

#include "driver/driver.h"
#include "format/field_model.h"
#include "format/pcg_format.h"
#include "json/json.h"
#include "json/json_writer.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// The record being written, whatever its kind; the program record is the largest.
std::uint8_t record_buffer[program_record_size];

// What reading one section came to.
struct SectionResult {
    std::int32_t read = 0;  // whole records read
    bool complete = true;   // every record the section promises was read
    // The bytes read behind the last whole record: a record cut short, or the section's bytes
    // beyond its last whole record.
    std::size_t remainder = 0;
};

// Writes a value with the label the report shows beside it, or the bare number where it shows
// none.
void write_number(long value, const char* label)
{
    if (label == nullptr) {
        json_int(value);
        return;
    }
    json_open_object();
    json_key("value");
    json_int(value);
    json_key("label");
    json_text(label);
    json_close_object();
}

// Writes a bit field: its whole byte, its label if the report shows one, and its parts.
void write_bits(const Field& field, const std::uint8_t* record, FieldPlace place)
{
    const auto byte = static_cast<std::uint8_t>(field_value(field, record));
    json_open_object();
    json_key("value");
    json_int(byte);
    const char* const label = field_label(field, record, place);
    if (label != nullptr) {
        json_key("label");
        json_text(label);
    }
    for (const FieldPart& part : field.parts) {
        json_key(part.name);
        const char* const part_text = part_label(part, byte);
        if (part.kind == PartKind::sign) {
            json_text(part_text);
        } else if (part.kind == PartKind::flag) {
            json_open_object();
            json_key("value");
            json_bool(part_value(part, byte) != 0);
            json_key("label");
            json_text(part_text);
            json_close_object();
        } else {
            write_number(part_value(part, byte), part_text);
        }
    }
    json_close_object();
}

// Writes the value of one field other than a block: a text with its raw bytes beside it under
// the field's name with "_raw", bytes shown in hexadecimal, a bit field, or a number.
void write_value(const Field& field, const std::uint8_t* record, FieldPlace place)
{
    const std::uint8_t* const at = record + field.offset;
    switch (field.type) {
    case FieldType::text:
        json_bytes_text(at, static_cast<std::size_t>(text_length(field, record)));
        // The raw bytes beside the text, the bytes behind its NUL among them.
        json_key_suffixed(field.name, "_raw");
        json_hex(at, static_cast<std::size_t>(field.width));
        return;
    case FieldType::raw: json_hex(at, static_cast<std::size_t>(field.width)); return;
    case FieldType::bits: write_bits(field, record, place); return;
    default: write_number(field_value(field, record), field_label(field, record, place)); return;
    }
}

// Writes every field of a record under the format's names, in the layout's order; an
// oscillator block as an object of its own fields, read at its place.
void write_fields(const RecordLayout& layout, const std::uint8_t* record, FieldPlace place,
                  bool new_line = false)
{
    for (const Field& field : layout.fields) {
        json_key(field.name, new_line && field.offset % 8 == 0);
        if (field.type != FieldType::block) {
            write_value(field, record, place);
            continue;
        }
        // Blocks hold no blocks of their own.
        json_open_object();
        for (const Field& inner : field.layout->fields) {
            json_key(inner.name);
            write_value(inner, record + field.offset, block_place(field));
        }
        json_close_object();
    }
}

// Reads the next record of a section; a short read leaves its bytes counted in the result.
bool read_record(std::size_t size, SectionResult& result)
{
    const std::size_t got = std::fread(record_buffer, 1, size, pcg_stream);
    if (got == size) return true;
    result.complete = false;
    result.remainder = got;
    return false;
}

// Moves to a section whose records are about to be read; a failed seek reads none of them.
bool start_section(PcgSection section, std::int32_t count, SectionResult& result)
{
    if (count <= 0 || seek_section(pcg_stream, section)) return true;
    result.complete = false;
    return false;
}

// Reads the bytes of a fully read section beyond its last whole record, which the report
// ignores, so that the document holds the whole section.
void read_tail(PcgSection section, std::int32_t count, int record_size, SectionResult& result)
{
    if (!result.complete || section.size <= 0) return;
    const auto tail = static_cast<std::size_t>(section.size % record_size);
    if (tail == 0) return;
    if (count <= 0 && !seek_section(pcg_stream, section)) return;
    result.remainder = std::fread(record_buffer, 1, tail, pcg_stream);
}

// Writes what a section's reading came to, after its records.
void write_section_result(const SectionResult& result)
{
    json_key("read", true);
    json_int(result.read);
    json_key("complete");
    json_bool(result.complete);
    json_key("remainder");
    json_hex(record_buffer, result.remainder);
}

void write_header()
{
    json_key("header", true);
    json_open_object();
    json_key("raw", true);
    json_hex(pcg_header.bytes, pcg_header_size);
    // The magic, then one directory entry to a line, its offset first.
    write_fields(header_layout, pcg_header.bytes, FieldPlace::record, true);
    const std::pair<const char*, std::int32_t> counts[] = {
        {"names_count", section_count(pcg_section(pcg_header, names_entry), program_name_size)},
        {"drums_count", section_count(pcg_section(pcg_header, drums_entry), drum_entry_size)},
        {"programs_count",
         section_count(pcg_section(pcg_header, programs_entry), program_record_size)},
    };
    for (const auto& [name, count] : counts) {
        json_key(name, true);
        json_int(count);
    }
    json_close_object(true);
}

// Every name record of the section, not only the 64 that the report lists.
bool write_names()
{
    const PcgSection section = pcg_section(pcg_header, names_entry);
    const std::int32_t count = section_count(section, program_name_size);
    SectionResult result;
    json_key("names", true);
    json_open_object();
    json_key("records", true);
    json_open_array();
    if (start_section(section, count, result)) {
        for (std::int32_t index = 0; index < count; ++index) {
            if (!read_record(program_name_size, result)) break;
            ++result.read;
            json_item(true);
            json_open_object();
            json_key("index");
            json_int(index);
            json_key("program");
            json_text(program_label(index));
            write_fields(name_record_layout, record_buffer, FieldPlace::record);
            json_close_object();
        }
    }
    json_close_array(result.read > 0);
    read_tail(section, count, program_name_size, result);
    write_section_result(result);
    json_close_object(true);
    return result.complete;
}

// Opens the object of a kit and its array of entries.
void open_kit(std::int32_t kit)
{
    char label[16];
    (void)format_into(label, sizeof label, "Dr%d", kit + first_drum_kit);
    json_item(true);
    json_open_object();
    json_key("kit");
    json_text(label);
    json_key("entries");
    json_open_array();
}

// Every drum entry, in its kit of 60.
bool write_drums()
{
    const PcgSection section = pcg_section(pcg_header, drums_entry);
    const std::int32_t count = section_count(section, drum_entry_size);
    SectionResult result;
    json_key("drums", true);
    json_open_object();
    json_key("kits", true);
    json_open_array();
    if (start_section(section, count, result)) {
        for (std::int32_t index = 0; index < count; ++index) {
            if (!read_record(drum_entry_size, result)) break;
            ++result.read;
            const std::int32_t slot = index % drums_per_kit;
            // A kit opens once its first entry has been read, as its heading does in the report.
            if (slot == 0) {
                if (index > 0) {
                    json_close_array(true);
                    json_close_object();
                }
                open_kit(index / drums_per_kit);
            }
            json_item(true);
            json_open_object();
            json_key("index");
            json_int(index);
            json_key("slot");
            json_int(slot);
            json_key("raw");
            json_hex(record_buffer, drum_entry_size);
            write_fields(drum_entry_layout, record_buffer, FieldPlace::record);
            json_close_object();
        }
    }
    if (result.read > 0) {
        json_close_array(true);
        json_close_object();
    }
    json_close_array(result.read > 0);
    read_tail(section, count, drum_entry_size, result);
    write_section_result(result);
    json_close_object(true);
    return result.complete;
}

// Every program record the selection chooses; the others are read and passed over.
bool write_programs(const Selection& selection)
{
    const PcgSection section = pcg_section(pcg_header, programs_entry);
    const std::int32_t count = section_count(section, program_record_size);
    SectionResult result;
    bool any = false;
    json_key("programs", true);
    json_open_object();
    json_key("records", true);
    json_open_array();
    if (start_section(section, count, result)) {
        for (std::int32_t index = 0; index < count; ++index) {
            if (!read_record(program_record_size, result)) break;
            ++result.read;
            if (!shows_program(selection, index)) continue;
            any = true;
            json_item(true);
            json_open_object();
            json_key("index");
            json_int(index);
            json_key("program");
            json_text(program_label(index));
            json_key("kind");
            json_text(program_kind_name(program_kind(index, record_buffer)));
            json_key("raw");
            json_hex(record_buffer, program_record_size);
            write_fields(program_record_layout, record_buffer, FieldPlace::record);
            json_close_object();
        }
    }
    json_close_array(any);
    read_tail(section, count, program_record_size, result);
    write_section_result(result);
    json_close_object(true);
    return result.complete;
}

}  // namespace

int write_json(const Selection& selection)
{
    json_begin();
    json_open_object();
    json_key("path", true);
    json_path_text(pcg_path);
    write_header();
    // Every chosen listing is written, whatever became of the one before it.
    bool complete = true;
    if (selection.names) complete = write_names() && complete;
    if (selection.drums) complete = write_drums() && complete;
    if (selection.programs) complete = write_programs(selection) && complete;
    json_close_object(true);
    json_flush();
    out_printf("\n");
    return complete ? exit_complete : exit_incomplete;
}

}  // namespace pcgdump
