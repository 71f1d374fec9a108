#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/file_io.h"
#include "format/pcg_file.h"
#include "format/program_label.h"
#include "output/out_format.h"
#include "output/terminal.h"
#include "revert/edit.h"
#include "revert/edit_place.h"
#include "revert/field_input.h"
#include "revert/file_output.h"

namespace pcgdump {

namespace {

// The file being edited: the copy of the input in the output's file, which every edit reads
// and writes in turn, so that later edits see what earlier ones made.
struct EditedFile {
    const char* path = nullptr;  // the input's path as typed, for the messages
    PcgHeader header{};
    std::int64_t size = 0;
    int fd = -1;
};

// A record's fields as an edit gives them, over the record's bytes; large, so kept out of the
// stack.
RecordInput record_input;

// The option each kind of edit is given by, for the messages.
const char* option_name(EditKind kind)
{
    switch (kind) {
    case EditKind::set: return "--set";
    case EditKind::copy: return "--copy";
    default: return "--swap";
    }
}

// Says on standard error why an edit is refused, and answers false.
bool refuse(const EditStep& step, const char* why)
{
    (void)std::fprintf(stderr, "pcgdump: %s '%s': %s\n", option_name(step.kind),
                       shown_text(step.text).text, why);
    return false;
}

// Answers where the record lies in a file of this header and size, or -1 when the file does not
// hold the whole record: its section makes no room for it, or ends before it.
std::int64_t record_offset(const PcgHeader& header, std::int64_t file_size, int section,
                           std::int32_t index)
{
    const int size = section_record_sizes[section];
    const PcgSection place = pcg_section(header, section_entries[section]);
    if (index < 0 || index >= section_count(place, size) || place.offset < 0) return -1;
    const std::int64_t at = place.offset + static_cast<std::int64_t>(index) * size;
    return at + size <= file_size ? at : -1;
}

// The outcome of an edit: done, refused (status 2), failed on a read or a write (status 1), or
// stopped by a bank that could not be read, which has been said (status 1).
enum class EditResult : unsigned char { done, refused, failed, unread };

// Reads a record of the edited file.
bool read_record(const EditedFile& file, std::int64_t offset, std::uint8_t* bytes, int size)
{
    errno = EIO;
    return read_at(file.fd, bytes, static_cast<std::size_t>(size), offset) ==
           static_cast<std::size_t>(size);
}

// Writes a record of the edited file.
bool write_record(const EditedFile& file, std::int64_t offset, const std::uint8_t* bytes, int size)
{
    return write_at(file.fd, bytes, static_cast<std::size_t>(size), offset);
}

// Says that the file holds no such record, and answers refused.
EditResult refuse_missing(const EditStep& step, const EditRecord& record, const char* path)
{
    char name[32];
    record_name(record, name, sizeof name);
    char why[64 + sizeof(ShownText)];
    (void)format_into(why, sizeof why, "no %s %s in %s",
                      record.section == 1 ? "drum entry" : "program", name, shown_text(path).text);
    (void)refuse(step, why);
    return EditResult::refused;
}

// Makes a record's bytes anew with one field given, through the field model and -r's encoders.
void compose_set(const RecordLayout& layout, const SetEdit& edit, int field_place,
                 std::uint8_t* record)
{
    clear_record_input(record_input);
    record_input.has_raw = true;
    std::memcpy(record_input.raw, record, static_cast<std::size_t>(layout.size));
    FieldInput& in = field_of(record_input, field_place, edit.place.field_index);
    const SetValue& value = edit.value;
    if (edit.place.part >= 0) {
        PartInput& part = in.parts[edit.place.part];
        part.has_value = true;
        part.value = static_cast<int>(value.number);
    } else if (edit.place.field->type == FieldType::text ||
               edit.place.field->type == FieldType::raw) {
        in.has_bytes = true;
        in.byte_count = value.byte_count;
        std::memcpy(in.bytes, value.bytes, sizeof in.bytes);
    } else {
        in.has_value = true;
        in.value = value.number;
    }
    int part = -1;
    (void)compose_record(layout, record_input, record, &part);
}

// Makes one --set: the field in its record, and for a program's name its name record too.
EditResult apply_set(const EditedFile& file, const EditStep& step, const SetEdit& edit)
{
    const EditRecord& record = edit.place.record;
    const RecordLayout& layout = record.section == 1 ? drum_entry_layout : program_record_layout;
    const std::int64_t at = record_offset(file.header, file.size, record.section, record.index);
    if (at < 0) return refuse_missing(step, record, file.path);
    std::uint8_t bytes[program_record_size];
    if (!read_record(file, at, bytes, layout.size)) return EditResult::failed;
    const int place = edit.place.block == nullptr                          ? 0
                      : block_place(*edit.place.block) == FieldPlace::osc2 ? 2
                                                                           : 1;
    compose_set(layout, edit, place, bytes);
    if (!write_record(file, at, bytes, layout.size)) return EditResult::failed;
    if (record.section != 2 || edit.place.field->type != FieldType::text) return EditResult::done;
    // A program's name lives in its name record as well.
    const std::int64_t name_at = record_offset(file.header, file.size, 0, record.index);
    if (name_at < 0) return EditResult::done;
    if (!read_record(file, name_at, bytes, program_name_size)) return EditResult::failed;
    SetEdit name_edit = edit;
    name_edit.place.field_index = 0;
    name_edit.place.field = name_record_layout.fields.data();
    compose_set(name_record_layout, name_edit, 0, bytes);
    return write_record(file, name_at, bytes, program_name_size) ? EditResult::done
                                                                 : EditResult::failed;
}

// The program records' index from which they are drum programs, each with the kit of its place.
constexpr std::int32_t first_drum_program = normal_program_count;

// Answers the offset of a drum program's kit in a file, or -1 when the file does not hold the
// whole kit.
std::int64_t kit_offset(const PcgHeader& header, std::int64_t file_size, std::int32_t program)
{
    const std::int32_t first = (program - first_drum_program) * drums_per_kit;
    const std::int64_t at = record_offset(header, file_size, 1, first);
    if (at < 0 || record_offset(header, file_size, 1, first + drums_per_kit - 1) < 0) return -1;
    return at;
}

// A program as an edit moves it: its record, its name record where the file holds one, and a
// drum program's kit.
struct ProgramBytes {
    std::uint8_t record[program_record_size] = {};
    bool has_name = false;
    std::uint8_t name[program_name_size] = {};
    std::uint8_t kit[drums_per_kit * drum_entry_size] = {};
};

// The offsets of a program's pieces in a file; -1 for a piece the file does not hold.
struct ProgramPlace {
    std::int64_t record = -1;
    std::int64_t name = -1;
    std::int64_t kit = -1;
};

ProgramPlace program_place(const PcgHeader& header, std::int64_t size, std::int32_t index)
{
    ProgramPlace place;
    place.record = record_offset(header, size, 2, index);
    place.name = record_offset(header, size, 0, index);
    if (index >= first_drum_program) place.kit = kit_offset(header, size, index);
    return place;
}

// Says that a drum program's kit is not whole in a file, and answers refused.
EditResult refuse_kit(const EditStep& step, std::int32_t index, const char* path)
{
    char why[96 + sizeof(ShownText)];
    char name[32];
    record_name(EditRecord{2, index}, name, sizeof name);
    (void)format_into(why, sizeof why, "the kit of the drum program %s is not whole in %s", name,
                      shown_text(path).text);
    (void)refuse(step, why);
    return EditResult::refused;
}

// Says that a drum program and a normal one cannot change places, and answers refused.
EditResult refuse_kinds(const EditStep& step)
{
    (void)refuse(step,
                 "expected two normal programs (D11 to D88) or two drum programs, each with its "
                 "kit; a drum program and a normal one do not change places");
    return EditResult::refused;
}

// Reads a program's pieces at their places from a descriptor, or from a stream.
bool read_program(int fd, std::FILE* stream, const ProgramPlace& place, ProgramBytes& bytes)
{
    const auto read_piece = [&](std::int64_t at, std::uint8_t* into, std::size_t size) {
        errno = EIO;
        if (fd >= 0) return read_at(fd, into, size, at) == size;
        return read_pcg_bytes(stream, at, into, size) == size;
    };
    if (!read_piece(place.record, bytes.record, sizeof bytes.record)) return false;
    bytes.has_name = place.name >= 0;
    if (bytes.has_name && !read_piece(place.name, bytes.name, sizeof bytes.name)) return false;
    return place.kit < 0 || read_piece(place.kit, bytes.kit, sizeof bytes.kit);
}

// Writes a program's pieces at their places in the edited file. A program without a name record
// gives its record's name to the place's name record.
bool write_program(const EditedFile& file, const ProgramPlace& place, const ProgramBytes& bytes)
{
    if (!write_at(file.fd, bytes.record, sizeof bytes.record, place.record)) return false;
    if (place.name >= 0 && !write_at(file.fd, bytes.has_name ? bytes.name : bytes.record,
                                     program_name_size, place.name))
        return false;
    return place.kit < 0 || write_at(file.fd, bytes.kit, sizeof bytes.kit, place.kit);
}

// Reads two program labels of --swap, "LABEL,LABEL".
bool read_swap(const EditStep& step, std::int32_t* first, std::int32_t* second)
{
    const char* const comma = std::strchr(step.text, ',');
    if (comma != nullptr &&
        read_program_label(step.text, static_cast<std::size_t>(comma - step.text), first) &&
        read_program_label(comma + 1, std::strlen(comma + 1), second))
        return true;
    return refuse(step,
                  "expected LABEL,LABEL: two programs (D11 to D88, Dr7 to Dr>, in any case, or a "
                  "label with its record's index, Dr7/72), such as D11,D12");
}

// Reads --copy's BANK:LABEL=LABEL: the bank's path (kept in `bank`), its program, this file's.
// A label may hold ':' or '=' (Dr:, Dr=), so the pieces are those that make two labels.
bool read_copy(const EditStep& step, char* bank, std::size_t bank_size, std::int32_t* from,
               std::int32_t* to)
{
    const char* const text = step.text;
    const std::size_t length = std::strlen(text);
    for (std::size_t equals = length; equals-- > 0;) {
        if (text[equals] != '=' || !read_program_label(text + equals + 1, length - equals - 1, to))
            continue;
        for (std::size_t colon = equals; colon-- > 1;) {
            if (text[colon] != ':' ||
                !read_program_label(text + colon + 1, equals - colon - 1, from) ||
                colon >= bank_size)
                continue;
            std::memcpy(bank, text, colon);
            bank[colon] = '\0';
            return true;
        }
    }
    return refuse(step,
                  "expected BANK:LABEL=LABEL: a PCG file, a colon, a program of it, '=' and a "
                  "program of this file, such as other.pcg:D12=D34");
}

// The pieces of the programs an edit moves, kept out of the stack.
ProgramBytes moved[2];

// Makes one --swap: the two programs exchange their records, names and kits.
EditResult apply_swap(const EditedFile& file, const EditStep& step)
{
    std::int32_t a = 0;
    std::int32_t b = 0;
    if (!read_swap(step, &a, &b)) return EditResult::refused;
    if ((a >= first_drum_program) != (b >= first_drum_program)) return refuse_kinds(step);
    ProgramPlace places[2] = {program_place(file.header, file.size, a),
                              program_place(file.header, file.size, b)};
    for (int i = 0; i < 2; ++i) {
        const std::int32_t index = i == 0 ? a : b;
        if (places[i].record < 0) return refuse_missing(step, EditRecord{2, index}, file.path);
        if (index >= first_drum_program && places[i].kit < 0)
            return refuse_kit(step, index, file.path);
    }
    // A name record only one of the two has stays where it is.
    if (places[0].name < 0 || places[1].name < 0) places[0].name = places[1].name = -1;
    if (!read_program(file.fd, nullptr, places[0], moved[0]) ||
        !read_program(file.fd, nullptr, places[1], moved[1]))
        return EditResult::failed;
    return write_program(file, places[0], moved[1]) && write_program(file, places[1], moved[0])
               ? EditResult::done
               : EditResult::failed;
}

// Makes one --copy: a program of another bank, with its name and a drum program's kit, over one
// of this file.
EditResult apply_copy(const EditedFile& file, const EditStep& step)
{
    static char bank_path[sizeof(ShownText)];
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (!read_copy(step, bank_path, sizeof bank_path, &from, &to)) return EditResult::refused;
    if ((from >= first_drum_program) != (to >= first_drum_program)) return refuse_kinds(step);
    const ProgramPlace target = program_place(file.header, file.size, to);
    if (target.record < 0) return refuse_missing(step, EditRecord{2, to}, file.path);
    if (to >= first_drum_program && target.kit < 0) return refuse_kit(step, to, file.path);
    PcgFile bank;
    if (!open_pcg_file(bank, bank_path, nullptr, 0)) {
        close_pcg_file(bank);
        return EditResult::unread;
    }
    const std::int64_t bank_size = pcg_file_size(bank.stream);
    const ProgramPlace source = program_place(bank.header, bank_size, from);
    EditResult result = EditResult::done;
    if (source.record < 0) {
        result = refuse_missing(step, EditRecord{2, from}, bank_path);
    } else if (from >= first_drum_program && source.kit < 0) {
        result = refuse_kit(step, from, bank_path);
    } else if (!read_program(-1, bank.stream, source, moved[0])) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(bank_path).text,
                           std::strerror(errno));
        result = EditResult::unread;
    }
    close_pcg_file(bank);
    if (result != EditResult::done) return result;
    return write_program(file, target, moved[0]) ? EditResult::done : EditResult::failed;
}

// Makes one edit of the file.
EditResult apply_edit(const EditedFile& file, const EditStep& step)
{
    static SetEdit edit;
    switch (step.kind) {
    case EditKind::set:
        if (!read_set(step.text, edit)) return EditResult::refused;
        return apply_set(file, step, edit);
    case EditKind::copy: return apply_copy(file, step);
    default: return apply_swap(file, step);
    }
}

// Answers whether every edit reads as one, before any file is opened; says why not.
bool edits_read(const EditStep* steps, int count)
{
    static SetEdit edit;
    static char bank[sizeof(ShownText)];
    for (int i = 0; i < count; ++i) {
        std::int32_t a = 0;
        std::int32_t b = 0;
        const EditStep& step = steps[i];
        const bool good = step.kind == EditKind::set    ? read_set(step.text, edit)
                          : step.kind == EditKind::copy ? read_copy(step, bank, sizeof bank, &a, &b)
                                                        : read_swap(step, &a, &b);
        if (!good) return false;
    }
    return true;
}

// Copies the input whole into the output's file and makes the edits there; answers the status.
int edit_into(const PcgFile& input, const OutputTarget& target, const EditStep* steps, int count,
              std::int64_t* size)
{
    EditedFile file;
    file.path = input.path;
    file.header = input.header;
    file.size = pcg_file_size(input.stream);
    file.fd = target.fd;
    *size = file.size;
    if (file.size < 0 || !copy_file_bytes(stream_descriptor(input.stream), target.fd, file.size)) {
        report_write_error(target);
        return edit_failed;
    }
    for (int i = 0; i < count; ++i) {
        const EditResult result = apply_edit(file, steps[i]);
        if (result == EditResult::refused) return edit_refused;
        if (result == EditResult::unread) return edit_failed;
        if (result == EditResult::failed) {
            report_write_error(target);
            return edit_failed;
        }
    }
    return edit_written;
}

}  // namespace

int edit_file(const char* path, const char* out_path, const EditStep* steps, int count)
{
    if (!edits_read(steps, count)) return edit_refused;
    const bool from_stdin = std::strcmp(path, "-") == 0;
    if (out_path == nullptr && is_terminal(1)) {
        (void)std::fprintf(stderr,
                           "pcgdump: the PCG file is binary and is not written to a terminal; "
                           "use -o OUT or redirect standard output\n");
        return edit_refused;
    }
    if (out_path != nullptr && is_terminal_path(out_path)) {
        (void)std::fprintf(stderr,
                           "pcgdump: %s is a terminal; the PCG file is binary and is not "
                           "written to one\n",
                           shown_text(out_path).text);
        return edit_refused;
    }
    if (out_path == nullptr && !from_stdin && is_same_file(path, 1)) {
        (void)std::fprintf(stderr,
                           "pcgdump: standard output is %s itself, which is not written over; "
                           "use -o %s to replace it\n",
                           shown_text(path).text, shown_text(path).text);
        return edit_refused;
    }
    PcgFile input;
    if (!open_pcg_file(input, path, nullptr, 0)) {
        close_pcg_file(input);
        return edit_failed;
    }
    OutputTarget target;
    int status = edit_failed;
    std::int64_t size = 0;
    if (open_output(target, out_path)) {
        status = edit_into(input, target, steps, count, &size);
        // The input is read to its end before the output takes its place, which may be its own.
        close_pcg_file(input);
        if (status == edit_written && !commit_output(target, size)) status = edit_failed;
        discard_output(target);
    } else {
        close_pcg_file(input);
    }
    return status;
}

}  // namespace pcgdump
