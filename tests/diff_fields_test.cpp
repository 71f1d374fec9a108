// The comparison over the field model, end to end: for every field of every record kind, and
// every part of every bit field, two files that differ in it alone give exactly one change line
// that names it, with the old and new values as typed here; every byte that no field interprets
// gives exactly one line with its offset. The cases come from the model's tables, so a field
// that the comparison forgets fails here, and a labelled field or part without a typed case
// fails until one is typed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/field_model.h"
#include "format/pcg_format.h"
#include "tests/diff_support.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

// The record a case changes.
enum class Record : std::uint8_t { header, name, drum, program };

// Two values of one field or part, as written into the record, and the change as the line
// shows it.
struct TypedCase {
    std::string path;  // the field's name as the change names it, "osc1.pan"
    int old_value;     // a field's value, or for a part (and a bit field named alone) the byte
    int new_value;
    std::string change;  // "R03 -> CNT"
    bool used = false;
};

// The four signs of a sign part, for each of the four sign fields of both blocks.
void add_sign_cases(std::vector<TypedCase>& cases, const std::string& field)
{
    cases.push_back({field + ".at", 0x00, 0x01, "0 -> +"});
    cases.push_back({field + ".dt", 0x00, 0x22, "0 -> -"});
    cases.push_back({field + ".st", 0x04, 0x40, "+ -> ?"});
    cases.push_back({field + ".rt", 0x88, 0x00, "- -> 0"});
}

// The cases typed by hand: every field with a label, every part, and bit fields changed
// outside their parts. Unlabelled numbers and texts follow the rules of generic_case.
std::vector<TypedCase> typed_cases()
{
    std::vector<TypedCase> cases = {
        // The drum entry.
        {"sound_plus_one", 0, 12, "--- -> 011"},
        {"key", 60, 62, "C4 -> D4"},
        {"pan", 18, 15, "R03 -> CNT"},
        {"ex_code", 1, 7, "EX1 -> SLF"},
        {"cd_pair", 0x12, 0x31, "C=1  D=2 -> C=3  D=1"},
        // The program record.
        {"osc_mode", 0, 1, "Single -> Double"},
        {"voice_flags.mono", 0x00, 0x01, "Poly -> Mono"},
        {"voice_flags.hold", 0x01, 0x03, "Off -> On"},
        {"voice_flags", 0x00, 0x04, "0x00 -> 0x04"},
        {"osc1_sound", 11, 222, "011:PianoPad 1 -> 222:Tap 1"},
        {"osc2_sound", 0, -1, "000:A.Piano 1 -> -01:Multi???"},
        {"mg_flags.wave", 0x01, 0x02, "SAW UP -> SAW DOWN"},
        {"mg_flags.osc", 0x00, 0x20, "OFF -> ON"},
        {"mg_flags.sync", 0x80, 0x00, "SYNC -> OFF"},
        {"mg_flags", 0x00, 0x40, "0x00 -> 0x40"},
        {"fx1_type", 28, 17, "28:Exiter -> 17:MultiTap Dly2"},
        {"fx2_type", 1, 38, "01:Hall -> 38:Chorus-Delay"},
        {"fx_switches.fx1_on", 0x00, 0x02, "OFF -> ON"},
        {"fx_switches.fx2_on", 0x0C, 0x00, "ON -> OFF"},
        // A flag whose other bit changes, and the bits that no part reads.
        {"fx_switches", 0x01, 0x03, "0x01 -> 0x03"},
        {"fx_switches", 0x00, 0xF0, "0x00 -> 0xF0"},
        {"fx1_mod_source", 0, 3, "NONE -> AFTT"},
        // Two codes that share a label are told apart by their numbers.
        {"fx2_mod_source", 7, 9, "MOD??? (7) -> MOD??? (9)"},
        // The oscillator blocks: the keys' octaves and the output pairs' forms differ.
        {"osc1.vdf_kbd_key", 60, 61, "C3 -> C#3"},
        {"osc2.vdf_kbd_key", 60, 61, "C6 -> C#6"},
        {"osc1.vda_kbd_key", 60, 71, "C4 -> H4"},
        {"osc2.vda_kbd_key", 60, 71, "C6 -> H6"},
        {"osc1.outputs", 0x21, 0xAF, "C=1  D=2 -> C=?  D=:"},
        {"osc2.outputs", 0x21, 0xAF, "C=1  D=2 -> C=15  D=10"},
    };
    for (const char* block_name : {"osc1.", "osc2."}) {
        const std::string block = block_name;
        cases.push_back({block + "pan", 15, 255, "CNT -> OFF"});
        cases.push_back({block + "kbd_track_modes.vdf_mode", 0x00, 0x02, "OFF -> HIGH"});
        cases.push_back({block + "kbd_track_modes.vda_mode", 0x10, 0x30, "LOW -> ALL"});
        cases.push_back({block + "kbd_track_modes", 0x00, 0xCC, "0x00 -> 0xCC"});
        for (const char* signs : {"vdf_kbd_time_signs", "vdf_vel_time_signs", "vda_kbd_time_signs",
                                  "vda_vel_time_signs"})
            add_sign_cases(cases, block + signs);
    }
    return cases;
}

// One comparison to run: a field (or part) of a record, the byte values written in each file,
// and the change line's values.
struct Case {
    Record record;
    std::string path;
    const Field* field;
    int base;  // the offset of the field's block in the record, or 0
    int old_value;
    int new_value;
    std::string change;
};

// Writes a value into a record as the field's type lays it; a part's case gives the byte.
void put_value(Bytes& record, const Case& c, int value)
{
    const Field& f = *c.field;
    const auto at = static_cast<std::size_t>(c.base) + static_cast<std::size_t>(f.offset);
    switch (f.type) {
    case FieldType::u8: {
        const int bits = f.mask << f.shift;
        record.at(at) =
            static_cast<std::uint8_t>((record[at] & ~bits) | ((value << f.shift) & bits));
        break;
    }
    case FieldType::u16le:
    case FieldType::s16le:
        record.at(at) = static_cast<std::uint8_t>(value & 0xFF);
        record.at(at + 1) = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        break;
    case FieldType::s32le:
        for (std::size_t i = 0; i < 4; ++i)
            record.at(at + i) =
                static_cast<std::uint8_t>((static_cast<unsigned>(value) >> (8 * i)) & 0xFF);
        break;
    default: record.at(at) = static_cast<std::uint8_t>(value & 0xFF); break;
    }
}

// Writes a text case: "Alpha" in OLD, "Bravo" in NEW, NUL-padded to the field's width.
void put_text(Bytes& record, const Case& c, int value)
{
    const std::string text = value == 0 ? "Alpha" : "Bravo";
    for (int i = 0; i < c.field->width; ++i)
        record.at(static_cast<std::size_t>(c.base) + static_cast<std::size_t>(c.field->offset) +
                  static_cast<std::size_t>(i)) =
            i < static_cast<int>(text.size())
                ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)])
                : 0;
}

// The rules for the fields the report shows as plain numbers or texts.
bool generic_case(const Field& f, Case& c)
{
    switch (f.type) {
    case FieldType::u8: c.old_value = 7, c.new_value = 9, c.change = "07 -> 09"; return true;
    case FieldType::s8: c.old_value = -3, c.new_value = 5, c.change = "-03 -> +05"; return true;
    // A directory entry of -1 and -2: no section to read either way.
    case FieldType::s32le: c.old_value = -1, c.new_value = -2, c.change = "-1 -> -2"; return true;
    case FieldType::text:
        c.old_value = 0, c.new_value = 1, c.change = "\"Alpha\" -> \"Bravo\"";
        return true;
    default: return false;
    }
}

// Adds the cases of one field that is not a block: a typed case for a labelled field and for
// every part of a bits field, the generic one for the rest.
void add_field_cases(std::vector<Case>& cases, std::vector<TypedCase>& typed, Record record,
                     const Field& f, const Field* block)
{
    const std::string path = (block != nullptr ? std::string(block->name) + "." : "") + f.name;
    const int base = block != nullptr ? block->offset : 0;
    // Takes every typed case of this path; fails when a field that needs one has none.
    auto take_typed = [&](const std::string& typed_path, bool needed) {
        bool found = false;
        for (TypedCase& t : typed) {
            if (t.path != typed_path) continue;
            cases.push_back({record, typed_path, &f, base, t.old_value, t.new_value, t.change});
            t.used = found = true;
        }
        if (needed && !found) ADD_FAILURE() << "no case typed for " << typed_path;
    };
    if (f.type == FieldType::raw) return;  // its bytes are the uninterpreted ones
    // A file whose magic differs is no PCG file: the bad-input tests have it.
    if (record == Record::header && f.type == FieldType::text) return;
    if (f.type == FieldType::bits && f.label == LabelKind::none && !f.parts.empty()) {
        for (const FieldPart& part : f.parts) take_typed(path + "." + part.name, true);
        take_typed(path, false);
    } else if (f.label != LabelKind::none || f.type == FieldType::bits) {
        take_typed(path, true);
    } else {
        Case c{record, path, &f, base, 0, 0, ""};
        if (generic_case(f, c))
            cases.push_back(c);
        else
            ADD_FAILURE() << "no rule for the type of " << path;
    }
}

// Adds the cases of every field of a layout, a block's fields under the block's name.
void add_cases(std::vector<Case>& cases, std::vector<TypedCase>& typed, Record record,
               const RecordLayout& layout)
{
    for (const Field& f : layout.fields) {
        if (f.type != FieldType::block) {
            add_field_cases(cases, typed, record, f, nullptr);
            continue;
        }
        for (const Field& g : f.layout->fields) add_field_cases(cases, typed, record, g, &f);
    }
}

std::vector<Case> all_cases()
{
    std::vector<TypedCase> typed = typed_cases();
    std::vector<Case> cases;
    add_cases(cases, typed, Record::header, header_layout);
    add_cases(cases, typed, Record::name, name_record_layout);
    add_cases(cases, typed, Record::drum, drum_entry_layout);
    add_cases(cases, typed, Record::program, program_record_layout);
    for (const TypedCase& t : typed)
        if (!t.used) ADD_FAILURE() << "the typed case " << t.path << " names no field";
    return cases;
}

// The records of the files every case starts from: one name, one drum entry, one program.
struct Records {
    Bytes name = name_records({"Alpha"});
    Bytes drum = Bytes(drum_entry_size, 0);
    Bytes program = program_bytes("Organ");
};

// An image of the three records, each in its own section.
Bytes image_of(const Records& r)
{
    PcgImage image;
    image.add_section(names_entry, r.name);
    image.add_section(drums_entry, r.drum);
    image.add_section(programs_entry, r.program);
    return image.bytes;
}

// The place every change line of a record begins with.
std::string where_of(Record record)
{
    switch (record) {
    case Record::header: return "header";
    case Record::name: return "names D11";
    case Record::drum: return "Dr7 #00";
    default: return "D11";
    }
}

// Answers the bytes of one file of a case: the value written into the record it changes.
Bytes file_of(const Case& c, int value)
{
    if (c.record == Record::header) {
        PcgImage image;
        put_value(image.bytes, c, value);
        return image.bytes;
    }
    Records r;
    Bytes& record = c.record == Record::name   ? r.name
                    : c.record == Record::drum ? r.drum
                                               : r.program;
    if (c.field->type == FieldType::text)
        put_text(record, c, value);
    else
        put_value(record, c, value);
    return image_of(r);
}

TEST(DiffFields, EveryFieldAndPartChangedAloneGivesOneLineNamingIt)
{
    const std::vector<Case> cases = all_cases();
    ASSERT_GT(cases.size(), 100u);
    for (const Case& c : cases) {
        const Bytes old_bytes = file_of(c, c.old_value);
        const Bytes new_bytes = file_of(c, c.new_value);
        const DiffRun text = run_diff(old_bytes, new_bytes);
        EXPECT_EQ(text.run.status, 1) << c.path;
        EXPECT_EQ(text.run.err, "") << c.path;
        const std::vector<std::string> lines = change_lines(text.run.out);
        ASSERT_EQ(lines.size(), 1u) << c.path << ":\n" << text.run.out;
        const std::string& line = lines[0];
        const std::string start = where_of(c.record) + " " + c.path;
        EXPECT_TRUE(line.rfind(start + " (", 0) == 0 || line.rfind(start + ":", 0) == 0)
            << line << "\ndoes not begin with " << start;
        const std::string end = ": " + c.change;
        EXPECT_TRUE(line.size() > end.size() &&
                    line.compare(line.size() - end.size(), end.size(), end) == 0)
            << line << "\ndoes not end with " << end;

        // The JSON form names the same field, once.
        const DiffRun json = run_diff(old_bytes, new_bytes, true);
        EXPECT_EQ(json.run.status, 1) << c.path;
        const std::vector<std::string> objects = change_objects(json.run.out);
        ASSERT_EQ(objects.size(), 1u) << c.path << ":\n" << json.run.out;
        EXPECT_NE(objects[0].find("\"field\": \"" + c.path + "\""), std::string::npos)
            << objects[0];
    }
}

TEST(DiffFields, AFlagPartsValuesAreTrueOrFalseInJsonAsInTheDocument)
{
    // A flag part's two sides as the comparison's JSON writes them, typed by hand.
    const struct {
        const char* path;
        const char* sides;
    } flags[] = {
        {"voice_flags.mono",
         R"("old": {"value": false, "label": "Poly"}, "new": {"value": true, "label": "Mono"})"},
        {"mg_flags.sync",
         R"("old": {"value": true, "label": "SYNC"}, "new": {"value": false, "label": "OFF "})"},
        {"fx_switches.fx2_on",
         R"("old": {"value": true, "label": "ON "}, "new": {"value": false, "label": "OFF"})"},
    };
    const std::vector<Case> cases = all_cases();
    for (const auto& flag : flags) {
        const Case* found = nullptr;
        for (const Case& c : cases)
            if (c.path == flag.path) found = &c;
        ASSERT_NE(found, nullptr) << flag.path << " has no case";
        const DiffRun json =
            run_diff(file_of(*found, found->old_value), file_of(*found, found->new_value), true);
        const std::vector<std::string> objects = change_objects(json.run.out);
        ASSERT_EQ(objects.size(), 1u) << flag.path << ":\n" << json.run.out;
        EXPECT_NE(objects[0].find(flag.sides), std::string::npos)
            << objects[0] << "\ndoes not hold " << flag.sides;
    }
}

// One byte that no field interprets: where it lies, and the raw field or block holding it.
struct ByteCase {
    Record record;
    int offset;  // from the record's first byte
};

// Adds the first and last byte of each uninterpreted range of a layout, at the layout's place.
void add_range_cases(std::vector<ByteCase>& cases, Record record, const RecordLayout& layout,
                     int base)
{
    for (const ByteRange& range : layout.uninterpreted) {
        cases.push_back({record, base + range.offset});
        if (range.width > 1) cases.push_back({record, base + range.offset + range.width - 1});
    }
}

// Adds the byte cases of a record's layout and of each of its blocks.
void add_byte_cases(std::vector<ByteCase>& cases, Record record, const RecordLayout& layout)
{
    add_range_cases(cases, record, layout, 0);
    for (const Field& f : layout.fields)
        if (f.type == FieldType::block) add_range_cases(cases, record, *f.layout, f.offset);
}

TEST(DiffFields, AnUninterpretedByteChangedAloneGivesOneLineWithItsOffset)
{
    std::vector<ByteCase> cases;
    add_byte_cases(cases, Record::header, header_layout);
    add_byte_cases(cases, Record::drum, drum_entry_layout);
    add_byte_cases(cases, Record::program, program_record_layout);
    ASSERT_GT(cases.size(), 20u);
    for (const ByteCase& c : cases) {
        const auto at = static_cast<std::size_t>(c.offset);
        Bytes old_bytes;
        Bytes new_bytes;
        if (c.record == Record::header) {
            old_bytes = PcgImage().bytes;
            new_bytes = old_bytes;
            new_bytes.at(at) = 0x5A;
        } else {
            Records r;
            old_bytes = image_of(r);
            (c.record == Record::drum ? r.drum : r.program).at(at) = 0x5A;
            new_bytes = image_of(r);
        }
        const DiffRun run = run_diff(old_bytes, new_bytes);
        EXPECT_EQ(run.run.status, 1) << c.offset;
        const std::vector<std::string> lines = change_lines(run.run.out);
        ASSERT_EQ(lines.size(), 1u) << where_of(c.record) << " " << c.offset << ":\n"
                                    << run.run.out;
        char start[64];
        (void)std::snprintf(start, sizeof start, "%s byte 0x%02X", where_of(c.record).c_str(),
                            c.offset);
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        const std::string end = ": 0x00 -> 0x5A";
        EXPECT_EQ(lines[0].substr(lines[0].size() - end.size()), end) << lines[0];
    }
}

}  // namespace
