// The field model: the header's fields read the directory on many byte patterns, the blocks
// lie at their places, and the labels, octave offsets and output-pair forms are those of the
// report's places. The record's and the entry's fields are read at their offsets in
// format_test.cpp.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/field_model.h"
#include "format/pcg_format.h"

using namespace pcgdump;

namespace {

// Buffers of every byte 0x00, 0x7F, 0x80 and 0xFF, and of random bytes from a fixed seed.
std::vector<std::vector<std::uint8_t>> byte_patterns(std::size_t size)
{
    std::vector<std::vector<std::uint8_t>> patterns;
    // 0x7F and 0x80 are the two sides of the sign change in a byte, so a field read as unsigned
    // where its accessor reads it as signed, or the reverse, cannot pass.
    for (const std::uint8_t fill : {0x00, 0x7F, 0x80, 0xFF}) patterns.emplace_back(size, fill);
    // A fixed seed, so that a failure shows again on the next run.
    std::mt19937 random(20240611);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    // The 200 random buffers give neighbouring bytes different values, which the uniform ones
    // cannot. A field with a wrong offset or a swapped byte order would go unnoticed on uniform
    // buffers.
    for (int n = 0; n < 200; ++n) {
        std::vector<std::uint8_t> bytes(size);
        // The low byte is taken straight from the generator, whose sequence the standard fixes for
        // a given seed, so the buffers are the same with each standard library.
        for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
        patterns.push_back(bytes);
    }
    return patterns;
}

// The field of this name in a table; fails the test when there is none.
const Field& field_named(std::span<const Field> fields, const std::string& name)
{
    // The first match counts.
    for (const Field& f : fields)
        if (name == f.name) return f;
    ADD_FAILURE() << "no field " << name;
    // A reference has to be returned even after a failure. The first field stands in so that the
    // test can go on and report its other checks; the table must therefore not be empty.
    return fields[0];
}

TEST(FieldModel, TheBlocksLieAtTheirPlacesInTheRecord)
{
    const Field& osc1 = field_named(program_record_fields, "osc1");
    const Field& osc2 = field_named(program_record_fields, "osc2");
    EXPECT_EQ(osc1.offset, 40);
    EXPECT_EQ(osc2.offset, 87);
    EXPECT_EQ(block_place(osc1), FieldPlace::osc1);
    EXPECT_EQ(block_place(osc2), FieldPlace::osc2);
}

// Checks the offset and the size of the three sections against what pcg_section reads from the
// same header bytes, negative values included.
TEST(FieldModel, HeaderFieldsReadTheDirectory)
{
    for (const auto& bytes : byte_patterns(pcg_header_size)) {
        PcgHeader header{};
        std::memcpy(header.bytes, bytes.data(), sizeof header.bytes);
        // The field names are put together from the section's name and a suffix, for example
        // "drums_offset" and "drums_size", so a renamed header field has to keep this form.
        const std::pair<const char*, int> entries[] = {
            {"names", names_entry}, {"drums", drums_entry}, {"programs", programs_entry}};
        for (const auto& [section, entry] : entries) {
            const PcgSection s = pcg_section(header, entry);
            EXPECT_EQ(field_value(field_named(header_fields, std::string(section) + "_offset"),
                                  header.bytes),
                      s.offset);
            EXPECT_EQ(field_value(field_named(header_fields, std::string(section) + "_size"),
                                  header.bytes),
                      s.size);
        }
    }
}

// Compares the ranges of uninterpreted bytes with typed lists of byte positions. Whoever gives one
// of these bytes a meaning has to take it out of both the model's range and the list here.
TEST(FieldModel, UninterpretedBytesAreTheOnesNoAccessorReads)
{
    // The bytes that the report never reads, as the format's tables list them.
    const std::vector<int> program_gaps = {14,  17,  134, 137, 138, 139, 140, 141, 142,
                                           144, 145, 146, 147, 148, 149, 150, 151, 154,
                                           155, 156, 157, 158, 159, 160, 161};
    // Ranges are spread out into single positions, so a range with offset 4 and width 2 gives 4
    // and 5. The comparison keeps the order, so the model's ranges must ascend and must not
    // overlap.
    std::vector<int> listed;
    for (const ByteRange& r : program_record_uninterpreted)
        for (int at = r.offset; at < r.offset + r.width; ++at) listed.push_back(at);
    EXPECT_EQ(listed, program_gaps);

    // Positions count from the start of a block. Byte 5 is missing because it is interpreted,
    // which splits the gap into two runs.
    const std::vector<int> block_gaps = {0, 1, 2, 3, 4, 6, 7, 8, 9};
    listed.clear();
    for (const ByteRange& r : osc_block_uninterpreted)
        for (int at = r.offset; at < r.offset + r.width; ++at) listed.push_back(at);
    EXPECT_EQ(listed, block_gaps);

    // The drum entry's are the bytes the line shows in hexadecimal: 4, 5, 7 and 10 to 21.
    listed.clear();
    for (const ByteRange& r : drum_entry_uninterpreted)
        for (int at = r.offset; at < r.offset + r.width; ++at) listed.push_back(at);
    EXPECT_EQ(listed, (std::vector<int>{4, 5, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}));
}

// One record's label for one field at one place, as a string (empty for none).
std::string label_of(std::span<const Field> fields, const char* name, const std::uint8_t* record,
                     FieldPlace place)
{
    // A field without a label answers a null pointer, which must not reach the std::string. It
    // becomes "(none)", so a missing label differs from an empty one.
    const char* label = field_label(field_named(fields, name), record, place);
    return label == nullptr ? "(none)" : label;
}

// The same key byte gets a different octave depending on the block in which the report shows it,
// so the label needs the place as well as the field.
TEST(FieldModel, NoteLabelsTakeTheOctaveOfTheirPlaceInTheReport)
{
    // Key 60 shows as C3 in VDF 1, C6 in VDF 2, C4 in VDA 1 and C6 in VDA 2, and a drum's
    // key 60 as C4.
    std::uint8_t block[osc_block_size] = {};
    // Byte 11 is the VDF key and byte 26 the VDA key. 60 is five octaves above key 0, which is
    // C-2, C1, C-1 and C1 in the four blocks: -2 + 5 gives C3, 1 + 5 gives C6 and -1 + 5 gives C4.
    block[11] = 60;
    block[26] = 60;
    EXPECT_EQ(label_of(osc_block_fields, "vdf_kbd_key", block, FieldPlace::osc1), "C3");
    EXPECT_EQ(label_of(osc_block_fields, "vdf_kbd_key", block, FieldPlace::osc2), "C6");
    EXPECT_EQ(label_of(osc_block_fields, "vda_kbd_key", block, FieldPlace::osc1), "C4");
    EXPECT_EQ(label_of(osc_block_fields, "vda_kbd_key", block, FieldPlace::osc2), "C6");
    std::uint8_t drum[drum_entry_size] = {};
    drum[2] = 60;
    EXPECT_EQ(label_of(drum_entry_fields, "key", drum, FieldPlace::record), "C4");
}

TEST(FieldModel, LabelsAreTheReportsTexts)
{
    std::uint8_t block[osc_block_size] = {};
    block[42] = 0xAF;  // outputs
    block[46] = 15;    // pan
    EXPECT_EQ(label_of(osc_block_fields, "outputs", block, FieldPlace::osc1), "C=?  D=:");
    EXPECT_EQ(label_of(osc_block_fields, "outputs", block, FieldPlace::osc2), "C=15  D=10");
    EXPECT_EQ(label_of(osc_block_fields, "pan", block, FieldPlace::osc1), "CNT");
    EXPECT_EQ(label_of(osc_block_fields, "vdf_cutoff", block, FieldPlace::osc1), "(none)");

    // 0C 00 24 2F 00 7F FE 10 03 12: sound 11, key C2, pan CNT, EX1, C=1  D=2.
    std::uint8_t drum[drum_entry_size] = {0x0C, 0x00, 0x24, 0x2F, 0x00,
                                          0x7F, 0xFE, 0x10, 0x03, 0x12};
    EXPECT_EQ(label_of(drum_entry_fields, "sound_plus_one", drum, FieldPlace::record), "011");
    EXPECT_EQ(label_of(drum_entry_fields, "key", drum, FieldPlace::record), "C2");
    EXPECT_EQ(label_of(drum_entry_fields, "pan", drum, FieldPlace::record), "CNT");
    EXPECT_EQ(label_of(drum_entry_fields, "ex_code", drum, FieldPlace::record), "EX1");
    EXPECT_EQ(label_of(drum_entry_fields, "cd_pair", drum, FieldPlace::record), "C=1  D=2");
    EXPECT_EQ(field_value(field_named(drum_entry_fields, "level_offset"), drum), -2);
    drum[0] = 0;
    EXPECT_EQ(label_of(drum_entry_fields, "sound_plus_one", drum, FieldPlace::record), "---");
    drum[0] = 0x01;
    drum[1] = 0x80;  // the most negative sound number, as the drum line prints it
    EXPECT_EQ(label_of(drum_entry_fields, "sound_plus_one", drum, FieldPlace::record), "-32768");

    std::uint8_t r[program_record_size] = {};
    r[10] = 2;   // two oscillators
    r[12] = 11;  // sound 11
    r[135] = 1;  // Hall
    r[152] = 3;  // AFTT
    EXPECT_EQ(label_of(program_record_fields, "osc_mode", r, FieldPlace::record), "Double");
    EXPECT_EQ(label_of(program_record_fields, "osc1_sound", r, FieldPlace::record), "PianoPad 1");
    EXPECT_EQ(label_of(program_record_fields, "fx1_type", r, FieldPlace::record), "Hall");
    EXPECT_EQ(label_of(program_record_fields, "fx1_mod_source", r, FieldPlace::record), "AFTT");
    EXPECT_EQ(program_kind(9, r), ProgramKind::double_osc);
    EXPECT_EQ(program_kind(64, r), ProgramKind::drum);
    r[10] = 0;
    EXPECT_EQ(program_kind(9, r), ProgramKind::single);
}

// The parts of a bit field for one byte: name=value/label pairs.
std::string parts_of(std::span<const Field> fields, const char* name, std::uint8_t byte)
{
    // Puts all parts of a byte into one text, so a single comparison covers their names, their
    // order, their values and their labels.
    std::string text;
    for (const FieldPart& part : field_named(fields, name).parts) {
        // A part without a label gives an empty text after the slash. Some labels carry blanks of
        // their own to fill a column, as "On " does, which is why two spaces can follow in the
        // expected texts.
        const char* label = part_label(part, byte);
        text += std::string(part.name) + "=" + std::to_string(part_value(part, byte)) + "/" +
                (label == nullptr ? "" : label) + " ";
    }
    return text;
}

// The bytes are chosen so that bits belonging to no part are set as well in some cases, which
// shows that they are masked out.
TEST(FieldModel, BitFieldsDecodeIntoThePartsTheReportShows)
{
    EXPECT_EQ(parts_of(program_record_fields, "voice_flags", 0x03), "mono=1/Mono hold=1/On  ");
    // 0xFC sets all bits except the two that voice_flags uses, and both parts still read 0.
    EXPECT_EQ(parts_of(program_record_fields, "voice_flags", 0xFC), "mono=0/Poly hold=0/Off ");
    // 0xA1 has the wave number 1 in its low bits and sets bits 5 and 7, which switch on osc and
    // sync. 0x42 has wave number 2 and sets bit 6, which shows in no part.
    EXPECT_EQ(parts_of(program_record_fields, "mg_flags", 0xA1),
              "wave=1/SAW UP osc=1/ON  sync=1/SYNC ");
    EXPECT_EQ(parts_of(program_record_fields, "mg_flags", 0x42),
              "wave=2/SAW DOWN osc=0/OFF sync=0/OFF  ");
    EXPECT_EQ(parts_of(program_record_fields, "fx_switches", 0x08), "fx1_on=0/OFF fx2_on=1/ON  ");
    // 0xF3 leaves out bit 3, the one that alone switched on fx2 in the case before.
    EXPECT_EQ(parts_of(program_record_fields, "fx_switches", 0xF3), "fx1_on=1/ON  fx2_on=0/OFF ");
    // The VDF mode is in bits 0 and 1 and the VDA mode in bits 4 and 5, so 0x21 gives 1 and 2.
    // 0xCC sets just the other four bits, and both modes are OFF.
    EXPECT_EQ(parts_of(osc_block_fields, "kbd_track_modes", 0x21),
              "vdf_mode=1/LOW vda_mode=2/HIGH ");
    EXPECT_EQ(parts_of(osc_block_fields, "kbd_track_modes", 0xCC),
              "vdf_mode=0/OFF vda_mode=0/OFF ");
    // Bits 0 and 4 are AT's pair, 1 and 5 DT's: 0x13 gives AT "-" and DT "+".
    EXPECT_EQ(parts_of(osc_block_fields, "vdf_kbd_time_signs", 0x13),
              "at=45/- dt=43/+ st=48/0 rt=48/0 ");
    // The value of a sign part is the character code of the sign: 48 is '0', 43 is '+' and 45 is
    // '-'. 0x80 sets the upper bit of RT's pair without the lower one, a combination with no sign
    // of its own, which shows as '?', code 63.
    EXPECT_EQ(parts_of(osc_block_fields, "vda_vel_time_signs", 0x80),
              "at=48/0 dt=48/0 st=48/0 rt=63/? ");
    // Both pairs give c=1 and d=2 from bytes with swapped nibbles, because a block keeps C in the
    // low nibble and a drum entry keeps it in the high one.
    EXPECT_EQ(parts_of(osc_block_fields, "outputs", 0x21), "c=1/ d=2/ ");
    EXPECT_EQ(parts_of(drum_entry_fields, "cd_pair", 0x12), "c=1/ d=2/ ");
}

// The title of a block depends on the place, so one field of a block leads to "2: VDF 1" or "3:
// VDF 2". Whether a field is shown depends on the kind of program too: the second oscillator's
// fields appear only for a double program.
TEST(FieldModel, BlocksAndShownFieldsFollowTheKindOfProgram)
{
    const Field& cutoff = field_named(osc_block_fields, "vdf_cutoff");
    const Field& key = field_named(osc_block_fields, "vda_kbd_key");
    EXPECT_STREQ(block_title(cutoff.block, FieldPlace::osc1), "2: VDF 1");
    EXPECT_STREQ(block_title(cutoff.block, FieldPlace::osc2), "3: VDF 2");
    EXPECT_STREQ(block_title(key.block, FieldPlace::osc2), "5: VDA 2");
    EXPECT_TRUE(field_shown(cutoff, FieldPlace::osc1, ProgramKind::drum));
    EXPECT_FALSE(field_shown(cutoff, FieldPlace::osc2, ProgramKind::single));
    EXPECT_TRUE(field_shown(cutoff, FieldPlace::osc2, ProgramKind::double_osc));
    // Detune belongs to the record and not to a block, yet it is shown only for two oscillators,
    // because the report prints it with the second one.
    const Field& detune = field_named(program_record_fields, "detune");
    EXPECT_FALSE(field_shown(detune, FieldPlace::record, ProgramKind::drum));
    EXPECT_TRUE(field_shown(detune, FieldPlace::record, ProgramKind::double_osc));
}

// Checks both ways in which a name can end: at a nul before its last column, or at the full width
// of the field.
TEST(FieldModel, TextFieldsEndAtTheirFirstNul)
{
    // The bytes after the nul are not zero, so a length counted back from the end of the field
    // would give 10 instead of 4.
    const std::uint8_t name[10] = {'W', 'a', 'r', 'm', 0, 'X', 'X', 'X', 'X', 'X'};
    EXPECT_EQ(text_length(name_record_fields[0], name), 4);
    // A name that fills all ten bytes has no nul, so the field's width has to stop the search; the
    // array ends there as well.
    const std::uint8_t full[10] = {'H', 'a', 'r', 'p', 'B', 'r', 'i', 'g', 'h', 't'};
    EXPECT_EQ(text_length(name_record_fields[0], full), 10);
}

}  // namespace

namespace {

// Answers whether a field holds a number (or a bit field's byte) that an encoder writes.
bool is_numeric(const Field& f)
{
    return f.type != FieldType::block && f.type != FieldType::text && f.type != FieldType::raw;
}

// Every numeric field of a layout and of its blocks, which hold no blocks of their own: the
// field and where its layout begins in the record.
std::vector<std::pair<const Field*, int>> numeric_fields(const RecordLayout& layout)
{
    std::vector<std::pair<const Field*, int>> fields;
    for (const Field& f : layout.fields) {
        if (is_numeric(f)) fields.emplace_back(&f, 0);
        if (f.type != FieldType::block) continue;
        for (const Field& g : f.layout->fields)
            if (is_numeric(g)) fields.emplace_back(&g, f.offset);
    }
    return fields;
}

// Answers the bits of its byte a flag or number part reads: a flag's mask is in place, a
// number's after its shift.
int part_bits(const FieldPart& part)
{
    return part.kind == PartKind::flag ? part.mask : part.mask << part.shift;
}

TEST(FieldModel, EveryEncoderWritesWhatItsDecoderReadsBackAndNothingElse)
{
    for (const RecordLayout* layout :
         {&header_layout, &name_record_layout, &drum_entry_layout, &program_record_layout}) {
        for (const auto& [field, base] : numeric_fields(*layout)) {
            const Field& f = *field;
            const std::int64_t low = field_min(f);
            const std::int64_t high = field_max(f);
            for (const auto& pattern : byte_patterns(static_cast<std::size_t>(layout->size))) {
                for (const std::int64_t value : {low, high, (low + high) / 2, low + 1, high - 1}) {
                    std::vector<std::uint8_t> record = pattern;
                    set_field_value(f, record.data() + base, value);
                    EXPECT_EQ(field_value(f, record.data() + base), value)
                        << layout->name << " " << f.name;
                    // Every other byte, and a masked field's other bits, as they were.
                    for (std::size_t at = 0; at < record.size(); ++at) {
                        const auto in_field = static_cast<int>(at) >= base + f.offset &&
                                              static_cast<int>(at) < base + f.offset + f.width;
                        const int kept = !in_field                 ? 0xFF
                                         : f.type == FieldType::u8 ? ~(f.mask << f.shift) & 0xFF
                                                                   : 0;
                        EXPECT_EQ(record[at] & kept, pattern[at] & kept)
                            << layout->name << " " << f.name << " byte " << at;
                    }
                }
            }
            for (const FieldPart& part : f.parts) {
                for (int byte = 0; byte < 256; ++byte) {
                    const auto b = static_cast<std::uint8_t>(byte);
                    const std::vector<int> values = part.kind == PartKind::sign
                                                        ? std::vector<int>{'0', '+', '-', '?'}
                                                        : std::vector<int>{0, part_max(part)};
                    for (const int value : values) {
                        const std::uint8_t set = apply_part(part, b, value);
                        EXPECT_EQ(part_value(part, set), value)
                            << f.name << "." << part.name << " from " << byte;
                        // The bits of the other parts keep their values.
                        for (const FieldPart& other : f.parts) {
                            const bool apart = &other != &part && other.kind != PartKind::sign &&
                                               part.kind != PartKind::sign &&
                                               (part_bits(other) & part_bits(part)) == 0;
                            if (apart) {
                                EXPECT_EQ(part_value(other, set), part_value(other, b))
                                    << f.name << "." << part.name << " moved " << other.name;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
