/*
 * Decodes a record's fields and bit-field parts into numbers, labels and yes/no answers, and puts
 * new part values back into a byte. Whole fields go through field_label, which passes most label
 * kinds on to value_label. Parts go through part_value, on which both part_label and apply_part
 * build, so that reading and writing agree. The labels formatted here lie in two static buffers,
 * one per kind, so a caller that needs two of one kind must copy the first.
 */
#include "format/field_model.h"

#include "output/out_format.h"

namespace pcgdump {

namespace {

// Oscillator 2's output pair as the report's "Intvl" line prints it, "C=%d  D=%d".
char outputs_osc2_buf[16];

// Drum sound numbers as the drum line prints them, "%03d" of the number less one.
char drum_sound_buf[8];

// The sign characters as texts, in the order of their codes for eg_time_sign's answers.
const char* sign_text(char sign)
{
    switch (sign) {
    case '0': return "0";
    case '+': return "+";
    case '-': return "-";
    default: return "?";
    }
}

// Answers a label for a value that the vocabulary labels directly.
const char* value_label(LabelKind label, std::int32_t value, int octave)
{
    const int v = static_cast<int>(value);
    // Only a note uses the octave. Kinds that belong to bit-field parts, such as hold or sync, end
    // in nullptr here, since part_label words them.
    switch (label) {
    case LabelKind::sound: return sound_name(v);
    case LabelKind::note: return note_name(v, octave);
    case LabelKind::pan: return pan_label(v);
    case LabelKind::ex_code: return ex_code_label(v);
    case LabelKind::cd_pair: return cd_byte_label(v, 0);
    case LabelKind::osc_mode: return v != 0 ? "Double" : "Single";
    case LabelKind::effect: return effect_name(v);
    case LabelKind::mod_source: return mod_source_label(v);
    default: return nullptr;
    }
}

}  // namespace

const char* program_kind_name(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::single: return "single";
    case ProgramKind::double_osc: return "double";
    default: return "drum";
    }
}

FieldPlace block_place(const Field& block)
{
    return block.offset == osc2_offset ? FieldPlace::osc2 : FieldPlace::osc1;
}

std::size_t field_number_text(const Field& field, std::int32_t value, char* to, std::size_t room)
{
    std::size_t length = 0;
    with_number_format(field, value, [&](const auto& format, auto number) {
        length = format_into(to, room, format, number);
    });
    return length;
}

const char* field_label(const Field& field, const std::uint8_t* record, FieldPlace place)
{
    const std::int32_t value = field_value(field, record);
    switch (field.label) {
    case LabelKind::none: return nullptr;
    case LabelKind::drum_sound:
        // Zero must leave before the subtraction. From there 1 prints as "000", and 65535 becomes
        // -2 through the 16-bit cast.
        if (value == 0) return "---";
        (void)format_into(drum_sound_buf, sizeof drum_sound_buf, "%03d",
                          static_cast<std::int16_t>(value - 1));
        return drum_sound_buf;
    case LabelKind::outputs:
        // For oscillator 2 the byte 0x21 reads C=1, D=2: the low nibble is C, the reverse of a
        // drum's pair.
        if (place != FieldPlace::osc2) return cd_byte_label(static_cast<int>(value), 1);
        (void)format_into(outputs_osc2_buf, sizeof outputs_osc2_buf, "C=%d  D=%d",
                          static_cast<int>(value & 0x0F), static_cast<int>(value >> 4));
        return outputs_osc2_buf;
    default: return value_label(field.label, value, field_octave(field, place));
    }
}

int part_value(const FieldPart& part, std::uint8_t byte)
{
    switch (part.kind) {
    case PartKind::flag: return (byte & part.mask) != 0 ? 1 : 0;
    case PartKind::number: return (byte >> part.shift) & part.mask;
    default: return eg_time_sign(byte, part.shift);
    }
}

std::uint8_t apply_part(const FieldPart& part, std::uint8_t byte, int value)
{
    // With fx1_on, whose mask is 0x03, a byte of 0x02 already reads as 1 and stays 0x02; without
    // this test it would become 0x03.
    if (part_value(part, byte) == value) return byte;
    const unsigned b = byte;
    switch (part.kind) {
    case PartKind::flag: {
        // A flag on where any of its bits is set is set by its lowest bit.
        const unsigned lowest = part.mask & (~part.mask + 1U);
        // For mask 0x0C the lowest bit is 0x04. Switching off clears the whole mask, because any
        // bit left would still read as on.
        return static_cast<std::uint8_t>(value != 0 ? (b | lowest) : (b & ~unsigned{part.mask}));
    }
    case PartKind::number: {
        // A number's mask applies after the shift, so it is moved back into place: for vda_mode,
        // 0x03 becomes 0x30, and setting 2 in 0x01 gives 0x21. Excess bits of the value are cut,
        // sparing the neighbours.
        const unsigned bits = unsigned{part.mask} << part.shift;
        return static_cast<std::uint8_t>((b & ~bits) |
                                         ((static_cast<unsigned>(value) << part.shift) & bits));
    }
    default: {
        // A sign is two bits: segment s for "+", s and s + 4 for "-", s + 4 alone for "?".
        const unsigned low = 1U << part.shift;
        const unsigned high = 1U << (part.shift + 4);
        // Any value but the three signs below leaves both bits clear, which is how "0" is stored.
        unsigned set = 0;
        if (value == '+') set = low;
        if (value == '-') set = low | high;
        if (value == '?') set = high;
        return static_cast<std::uint8_t>((b & ~(low | high)) | set);
    }
    }
}

const char* part_label(const FieldPart& part, std::uint8_t byte)
{
    // Each label takes the part's value, read by the part's own mask and shift.
    const int value = part_value(part, byte);
    switch (part.label) {
    case LabelKind::mono_poly: return value != 0 ? "Mono" : "Poly";
    case LabelKind::hold: return value != 0 ? "On " : "Off";
    case LabelKind::mg_wave: return mg_wave_label(value);
    case LabelKind::on_off: return on_off_label(value);
    case LabelKind::sync: return sync_label(value);
    case LabelKind::kbd_track_low:
    case LabelKind::kbd_track_high: return kbd_track_mode_label(value, 0);
    case LabelKind::time_sign: return sign_text(static_cast<char>(value));
    default: return nullptr;
    }
}

bool field_shown(const Field& field, FieldPlace place, ProgramKind kind)
{
    // Block fields carry no report block of their own but hold fields that do, so they are exempt
    // from this test.
    if (field.block == ReportBlock::none && field.type != FieldType::block) return false;
    if (place == FieldPlace::osc2 || field.double_only) return kind == ProgramKind::double_osc;
    return true;
}

int text_length(const Field& field, const std::uint8_t* record)
{
    // The width is tested before the byte is read, so a name that fills its field without a NUL
    // stops at the field's end.
    int length = 0;
    while (length < field.width && record[field.offset + length] != 0) ++length;
    return length;
}

const char* field_type_name(FieldType type)
{
    switch (type) {
    case FieldType::u8: return "u8";
    case FieldType::s8: return "s8";
    case FieldType::u16le: return "u16le";
    case FieldType::s16le: return "s16le";
    case FieldType::s32le: return "s32le";
    case FieldType::text: return "text";
    case FieldType::bits: return "bits";
    case FieldType::raw: return "raw";
    default: return "block";
    }
}

}  // namespace pcgdump
