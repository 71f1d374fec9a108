#include <cstddef>
#include <cstdio>
#include <cstring>

#include "format/field_marks.h"
#include "format/field_model.h"
#include "format/kit_grouping.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/program_label.h"
#include "format/record_walk.h"
#include "format/section_printer.h"
#include "format/section_reader.h"
#include "json/json.h"
#include "json/json_outside.h"
#include "json/model_keys.h"
#include "json/value_texts.h"
#include "output/json_writer.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// The keys of a record's extras, made while compiling and kept as constants, so that a record's
// keys are moves from the program's data rather than texts built on the stack at each record.
constexpr JsonKey index_key = shape_key(record_extra_keys[extra_index]);
constexpr JsonKey program_key = shape_key(record_extra_keys[extra_program]);
constexpr JsonKey kind_key = shape_key(record_extra_keys[extra_kind]);
constexpr JsonKey raw_key = shape_key(record_extra_keys[extra_raw]);
constexpr JsonKey slot_key = shape_key(record_extra_keys[extra_slot]);

// The block the sections are read into, one section after another.
SectionBlock json_block;

// What reading one section came to.
struct SectionResult {
    std::int32_t read = 0;  // whole records read
    SectionOutcome outcome;
    // The bytes read behind the last whole record: a record cut short, or the section's bytes
    // beyond its last whole record.
    const std::uint8_t* remainder = nullptr;
    std::size_t remainder_size = 0;
};

// Writes every field of a record under the format's names, in the layout's order, each member
// laid down from the text json_members made for it; an oscillator block as an object of its own
// fields, read at its place. The header's fields that begin a directory entry each start a line.
// Marked, it notes where each field's member begins in the text too.
template <bool marked>
class FieldWriter : public RecordVisitor {
public:
    FieldWriter(const RecordLayout& layout, bool new_line, const char** marks)
        : fields_(layout.fields.data()),
          members_(json_members(layout, FieldPlace::record)),
          mark_(marks),
          new_line_(new_line),
          first_(json_first[json_depth])
    {
    }

    OUT_INLINE void field(const FieldView& view)
    {
        const JsonMember& member = member_of(view);
        char* at = lead(member, view);
        if constexpr (marked) *mark_++ = at - (member.lead_length - 1);
        const std::uint8_t* const bytes = view_bytes(view);
        const auto width = static_cast<std::size_t>(view.field.width);
        switch (member.kind) {
        case JsonValueKind::number: at = json_put_int(at, view_value(view)); break;
        case JsonValueKind::text:
            *at++ = '"';
            at = json_put_escaped(at, bytes,
                                  static_cast<std::size_t>(text_length(view.field, view.base)));
            *at++ = '"';
            // The raw bytes beside the text, the bytes behind its NUL among them.
            std::memcpy(at, member.raw_lead, json_lead_size);
            at += member.raw_lead_length;
            *at++ = '"';
            at = json_put_hex(at, bytes, width);
            *at++ = '"';
            break;
        case JsonValueKind::hex:
            *at++ = '"';
            at = json_put_hex(at, bytes, width);
            *at++ = '"';
            break;
        case JsonValueKind::labelled:
        case JsonValueKind::bits: {
            // Most values' texts are kept; the first use of each number makes it.
            const std::int32_t value = view_value(view);
            char* const end = member.kind == JsonValueKind::bits
                                  ? json_put_kept(at, json_bits_texts[member.kept], value)
                                  : json_put_kept(at, json_number_texts[member.kept], value);
            if (end != nullptr) {
                at = end;
                break;
            }
            out_advance(at);
            json_write_labelled(view, member.kind, member.kept);
            return;
        }
        default: break;
        }
        out_advance(at);
    }

    [[nodiscard]] bool begin_block(const FieldView& view)
    {
        char* at = lead(member_of(view), view);
        *at++ = '{';
        out_advance(at);
        block_fields_ = view.field.layout->fields.data();
        block_members_ = json_members(*view.field.layout, block_place(view.field));
        first_ = true;
        return true;
    }

    void end_block(const FieldView& /*view*/)
    {
        char* const at = out_room(1);
        *at = '}';
        out_advance(at + 1);
        first_ = false;
    }

    // Answers whether the object the record's fields went into still has no member.
    [[nodiscard]] bool first() const { return first_; }

    // Answers where the next field's mark would go.
    [[nodiscard]] const char** mark() const { return mark_; }

private:
    // Answers the member of a field of the record or of the block being walked.
    [[nodiscard]] const JsonMember& member_of(const FieldView& view) const
    {
        if (view.block == nullptr) return members_[&view.field - fields_];
        return block_members_[&view.field - block_fields_];
    }

    // Makes the member's room and lays down its start: the comma unless it is its object's
    // first, for a header field that begins a directory entry a new line, and the key and colon.
    // Answers where the value goes.
    char* lead(const JsonMember& member, const FieldView& view)
    {
        char* at = out_room(member.room + json_separator_room);
        const bool new_line = new_line_ && view.block == nullptr && view.field.offset % 8 == 0;
        if (!first_ && !new_line) {
            std::memcpy(at, member.lead, json_lead_size);
            return at + member.lead_length;
        }
        if (!first_) *at++ = ',';
        first_ = false;
        if (new_line) at = json_put_new_line(at, json_depth);
        std::memcpy(at, member.lead + 1, json_lead_size - 1);
        return at + member.lead_length - 1;
    }

    const Field* fields_;                        // the record's layout's fields
    const JsonMember* members_;                  // and their members
    const Field* block_fields_ = nullptr;        // the fields of the block being walked
    const JsonMember* block_members_ = nullptr;  // and their members
    const char** mark_;                          // where the next field's key is noted, or none
    bool new_line_;  // the header's layout: a line for each directory entry
    bool first_;     // no member is in the innermost object yet
};

// Writes the fields of a record of this layout, as FieldWriter lays them down; with marks,
// noting where each begins.
void write_fields(const RecordLayout& layout, const std::uint8_t* record, bool new_line = false,
                  FieldMarks* marks = nullptr)
{
    if (marks == nullptr) {
        FieldWriter<false> writer(layout, new_line, nullptr);
        walk_record(layout, record, writer);
        json_first[json_depth] = writer.first();
        return;
    }
    FieldWriter<true> writer(layout, new_line, marks->begins + marks->count);
    walk_record(layout, record, writer);
    json_first[json_depth] = writer.first();
    marks->count = static_cast<int>(writer.mark() - marks->begins);
}

// Reads, once a section's records have been read, the bytes behind its last whole record,
// which the report ignores, so that the document holds the whole section; a short read of them
// leaves the section incomplete. Answers what the section's reading came to.
SectionResult finish_section(const PcgFile& file, SectionReader& reader, PcgSection section,
                             std::int32_t count, int record_size)
{
    SectionResult result{reader.outcome.read, reader.outcome, partial_record(reader),
                         reader.outcome.partial};
    if (!complete(reader.outcome)) return result;
    const SectionTail tail = read_section_tail(reader, file.stream, section,
                                               static_cast<std::size_t>(record_size), count);
    result.outcome = reader.outcome;
    result.remainder = tail.bytes;
    result.remainder_size = tail.size;
    return result;
}

// Writes what a section's reading came to, after its records, and notes the run of the file
// that its records and remainder took in.
void write_section_result(int section, PcgSection place, int record_size,
                          const SectionResult& result)
{
    json_note_covered(
        section, place.offset,
        std::int64_t{result.read} * record_size + static_cast<std::int64_t>(result.remainder_size));
    json_key(shape_key(section_result_members[section_read].key), true);
    json_int(result.read);
    json_key(shape_key(section_result_members[section_complete].key));
    json_bool(complete(result.outcome));
    json_key(shape_key(section_result_members[section_remainder].key));
    json_hex(result.remainder, result.remainder_size);
}

void write_header(const PcgFile& file)
{
    const PcgHeader& header = file.header;
    json_key(shape_key(top_members[top_header].key), true);
    json_open_object();
    json_key(shape_key(record_extra_keys[extra_raw]), true);
    json_hex(header.bytes, pcg_header_size);
    // The magic, then one directory entry to a line, its offset first.
    write_fields(header_layout, header.bytes, true);
    // A count under its key.
    struct Count {
        JsonKey key;
        std::int32_t count = 0;
    };
    const Count counts[] = {
        {shape_key(record_extra_keys[extra_names_count]),
         section_count(pcg_section(header, names_entry), program_name_size)},
        {shape_key(record_extra_keys[extra_drums_count]),
         section_count(pcg_section(header, drums_entry), drum_entry_size)},
        {shape_key(record_extra_keys[extra_programs_count]),
         section_count(pcg_section(header, programs_entry), program_record_size)},
    };
    for (const auto& [key, count] : counts) {
        json_key(key, true);
        json_int(count);
    }
    json_key(shape_key(record_extra_keys[extra_size]), true);
    json_int(static_cast<long long>(json_input_size(file.stream)));
    json_close_object(true);
}

// Writes a name record's object (section 0) or a program record's (section 2).
void write_record(int section, std::int32_t index, const std::uint8_t* bytes,
                  FieldMarks* marks = nullptr)
{
    json_open_object();
    json_key(index_key);
    json_int(index);
    json_key(program_key);
    json_text(program_label(index));
    if (section == 2) {
        json_key(kind_key);
        json_text(program_kind_name(program_kind(index, bytes)));
        json_key(raw_key);
        json_hex(bytes, program_record_size);
        write_fields(program_record_layout, bytes, false, marks);
    } else {
        write_fields(name_record_layout, bytes, false, marks);
    }
    json_close_object();
}

// Writes a drum entry's object: its place and raw bytes laid down in one room, then its fields.
void write_entry(std::int32_t index, std::int32_t slot, const std::uint8_t* bytes,
                 FieldMarks* marks = nullptr)
{
    constexpr auto size = static_cast<std::size_t>(drum_entry_size);
    char* at = out_room(1 + 3 * json_key_room + 2 * json_int_room + 2 * size + 2);
    at = json_put_open(at, '{');
    at = json_put_key(at, index_key);
    at = json_put_int(at, index);
    at = json_put_key(at, slot_key);
    at = json_put_int(at, slot);
    at = json_put_key(at, raw_key);
    *at++ = '"';
    at = json_put_hex(at, bytes, size);
    *at++ = '"';
    out_advance(at);
    write_fields(drum_entry_layout, bytes, false, marks);
    json_close_object();
}

// The document as a printer of the file's sections: the header first, then every chosen
// section's records (every name record, not only the 64 that the report lists; every entry in
// its kit of 60; the program records the selection chooses), then the bytes outside the records.
class DocumentPrinter {
public:
    DocumentPrinter(const PcgFile& input, const Selection& chosen, bool compact)
        : file(input), selection(chosen), compact_(compact)
    {
    }

    void begin() const
    {
        json_begin(compact_);
        json_outside_begin();
        json_open_object();
        json_key(shape_key(top_members[top_version].key), true);
        json_int(json_document_version);
        json_key(shape_key(top_members[top_path].key), true);
        json_path_text(file.path);
        write_header(file);
    }

    void section(const FormSection& section)
    {
        static constexpr JsonKey section_keys[] = {shape_key(top_members[section_members[0]].key),
                                                   shape_key(top_members[section_members[1]].key),
                                                   shape_key(top_members[section_members[2]].key)};
        static constexpr JsonKey item_keys[] = {shape_key(section_item_members[0].key),
                                                shape_key(section_item_members[1].key),
                                                shape_key(section_item_members[2].key)};
        any = false;
        json_key(section_keys[section.number], true);
        json_open_object();
        json_key(item_keys[section.number], true);
        json_open_array();
    }

    // A name or program record.
    void record(const FormSection& section, std::int32_t index, const std::uint8_t* bytes)
    {
        any = true;
        json_item(true);
        write_record(section.number, index, bytes);
    }

    // An object for each kit with its array of entries, opened once the kit's first entry has
    // been read, as its heading is in the report.
    void begin_kit(std::int32_t kit)
    {
        any = true;
        char label[16];
        (void)format_into(label, sizeof label, "Dr%d", kit);
        json_item(true);
        json_open_object();
        json_key(shape_key(kit_members[kit_label].key));
        json_text(label);
        json_key(shape_key(kit_members[kit_entries].key));
        json_open_array();
    }

    static void entry(std::int32_t index, KitPlace place, const std::uint8_t* bytes)
    {
        json_item(true);
        write_entry(index, place.slot, bytes);
    }

    static void end_kit()
    {
        json_close_array(true);
        json_close_object();
    }

    // Closes the section's records, and writes what its reading came to, the bytes behind its
    // last whole record read too.
    [[nodiscard]] SectionOutcome end_section(const FormSection& section,
                                             SectionReader& reader) const
    {
        json_close_array(any);
        const int size = static_cast<int>(section.record_size);
        const SectionResult result =
            finish_section(file, reader, section.section, section.count, size);
        write_section_result(section.number, section.section, size, result);
        json_close_object(true);
        return result.outcome;
    }

    // Only a document of the whole file holds the bytes outside its records.
    void end(const FileOutcome& /*outcome*/) const
    {
        if (selection.names && selection.drums && selection.programs && !selection.by_label)
            write_outside(file.stream);
        json_close_object(true);
        out_write("\n", 1);
    }

private:
    const PcgFile& file;
    const Selection& selection;
    bool compact_;     // the document on one line
    bool any = false;  // the section has shown a record or a kit
};

}  // namespace

std::size_t json_record_text(int section, std::int32_t index, std::int32_t slot,
                             const std::uint8_t* bytes, char* to, std::size_t room,
                             FieldMarks* marks)
{
    if (room < json_record_room) return 0;
    if (marks != nullptr) marks->count = 0;
    const int depth = json_depth;
    bool first[json_max_depth + 1];
    std::memcpy(first, json_first, sizeof first);
    const OutCursor saved = out_divert(to, room);
    json_depth = 0;
    if (section == 1)
        write_entry(index, slot, bytes, marks);
    else
        write_record(section, index, bytes, marks);
    const char* const end = out_undivert(saved);
    json_depth = depth;
    std::memcpy(json_first, first, sizeof first);
    return static_cast<std::size_t>(end - to);
}

bool write_json(const PcgFile& file, const Selection& selection, FileOutcome& outcome)
{
    DocumentPrinter printer(file, selection, false);
    outcome = print_sections(file, selection, json_block, printer);
    return complete(outcome);
}

bool write_json_line(const PcgFile& file, const Selection& selection, FileOutcome& outcome)
{
    DocumentPrinter printer(file, selection, true);
    outcome = print_sections(file, selection, json_block, printer);
    json_line_breaks = 1;
    return complete(outcome);
}

}  // namespace pcgdump
