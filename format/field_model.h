// The field model: every field the format names, in one set of constant tables, with where it
// lies, how it is read, how the report labels it and what it means. The output forms that show
// the file as data (the JSON document, the page, the comparison of two files, the catalogue)
// walk these tables through the one walk of format/record_walk.h instead of knowing the layout;
// the text report's lines name the fields they print, read through format/model_read.h.
//
// Every routine here works on any buffer that holds a record's bytes, so that two files can be
// read side by side.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "format/pcg_format.h"
#include "format/program_label.h"
#include "output/out_format.h"

namespace pcgdump {

// How a field's bytes are read.
enum class FieldType : std::uint8_t {
    u8,     // one byte, 0 to 255; with a mask and a shift, some bits of a byte
    s8,     // one two's-complement byte, -128 to 127
    u16le,  // two bytes, unsigned, little-endian
    s16le,  // two bytes, signed, little-endian
    s32le,  // four bytes, signed, little-endian
    text,   // 8-bit characters up to the first NUL or the field's width
    bits,   // one byte of flags and small codes, decoded into its parts
    raw,    // bytes the system does not interpret, shown in hexadecimal
    block,  // an oscillator block inside the program record
};

// The label routine (or the report's own choice of texts) that names a value where the report
// shows a label for it.
enum class LabelKind : std::uint8_t {
    none,
    sound,           // sound_name
    drum_sound,      // the drum line's sound column: "---" for 0, else the number less one, "%03d"
    note,            // note_name with the field's octave offset for its place
    pan,             // pan_label
    ex_code,         // ex_code_label
    cd_pair,         // a drum's output pair: cd_byte_label(value, 0), C the high nibble
    outputs,         // an oscillator's output pair, in the form of its place (see field_label)
    osc_mode,        // "Single" for 0, "Double" otherwise
    effect,          // effect_name
    mod_source,      // mod_source_label
    mg_wave,         // mg_wave_label of bits 0-4
    on_off,          // on_off_label of the part: ON when any of its bits is set
    sync,            // sync_label
    kbd_track_low,   // kbd_track_mode_label of the part's bits, 0-1
    kbd_track_high,  // kbd_track_mode_label of the part's bits, 4-5 shifted down
    mono_poly,       // "Mono" or "Poly"
    hold,            // "On " or "Off"
    time_sign,       // eg_time_sign of the part's segment: "0", "+", "-" or "?"
};

// Where a record's field list is laid: in a record of its own, or in one of the program
// record's two oscillator blocks. Octave offsets, output-pair forms and block titles depend on it.
enum class FieldPlace : std::uint8_t { record, osc1, osc2 };

// The part of the report that shows a field.
enum class ReportBlock : std::uint8_t {
    none,        // the report does not show it
    header,      // the listing titles, which show the section sizes as counts
    names,       // the program-name listing
    drum_line,   // a drum entry's line
    oscillator,  // "1: OSCILLATOR"
    vdf,         // "2: VDF 1" or "3: VDF 2"
    vda,         // "4: VDA 1" or "5: VDA 2"
    mg_js,       // "7: VDF MG/JS"
    effect,      // "8: EFFECT"
};

// How a part of a bit field is decoded from the field's byte.
enum class PartKind : std::uint8_t {
    flag,    // true when any bit of the mask is set; the mask is in place
    number,  // (byte >> shift) & mask
    sign,    // the sign of envelope segment `shift`, held in bits shift and shift + 4
};

// One decoded part of a bit field.
struct FieldPart {
    const char* name;   // as the JSON document names it
    const char* title;  // as a person calls it: the page's name for the part
    PartKind kind;
    std::uint8_t mask;
    std::uint8_t shift;
    LabelKind label;
    const char* description;
    const char* report_label;  // the report's text for the part alone, as its field's names it
};

struct RecordLayout;

// One field of a record: the format's name, where it lies and how it is read, and how the
// report shows it.
struct Field {
    const char* name;  // the format's name, as the accessors of pcg_format.h have it
    int offset;        // from the first byte of the record or block
    int width;         // in bytes
    FieldType type;
    std::uint8_t mask = 0xFF;  // for a u8 that is part of a byte: its bits after the shift
    std::uint8_t shift = 0;
    LabelKind label = LabelKind::none;
    int octave = 0;       // octave offset of a note label in the record, or in osc1
    int octave_osc2 = 0;  // and in osc2
    ReportBlock block = ReportBlock::none;
    bool double_only = false;               // shown for double-oscillator programs only
    const char* report_label = "";          // the report's text before or around the value
    const char* description = "";           // what the field means, in a few words
    const char* title;                      // as a person calls it: the page's name for the field
    std::span<const FieldPart> parts = {};  // a bit field's parts
    const RecordLayout* layout = nullptr;   // a block's own fields
};

// A run of bytes, from a record's first byte.
struct ByteRange {
    int offset;
    int width;
};

// A record (or block) as the model knows it: its size, its fields in offset order, and the
// bytes that no field interprets, which the raw fields and the gaps between fields make up.
struct RecordLayout {
    const char* name;
    int size;
    std::span<const Field> fields;
    std::span<const ByteRange> uninterpreted;
};

// ---- Parts of the bit fields ------------------------------------------------------------------

inline constexpr FieldPart voice_flags_parts[] = {
    {"mono", "Mono/Poly", PartKind::flag, 0x01, 0, LabelKind::mono_poly,
     "monophonic (else polyphonic)", "Mono/Polyphonic"},
    {"hold", "Hold", PartKind::flag, 0x02, 1, LabelKind::hold, "hold on", "Hold"},
};

inline constexpr FieldPart mg_flags_parts[] = {
    {"wave", "MG waveform", PartKind::number, 0x1F, 0, LabelKind::mg_wave,
     "modulation-generator waveform", "VDFMG"},
    {"osc", "MG OSC switch", PartKind::flag, 0x20, 5, LabelKind::on_off, "\"OSC\" switch on",
     "OSC:"},
    {"sync", "MG SYNC switch", PartKind::flag, 0x80, 7, LabelKind::sync, "\"SYNC\" switch on",
     "S:"},
};

inline constexpr FieldPart fx_switches_parts[] = {
    {"fx1_on", "Effect 1 on", PartKind::flag, 0x03, 0, LabelKind::on_off,
     "effect 1 on (bit 0 or 1)", "FX1 :ON"},
    {"fx2_on", "Effect 2 on", PartKind::flag, 0x0C, 2, LabelKind::on_off,
     "effect 2 on (bit 2 or 3)", "FX2 :ON"},
};

inline constexpr FieldPart kbd_track_modes_parts[] = {
    {"vdf_mode", "VDF tracking mode", PartKind::number, 0x03, 0, LabelKind::kbd_track_low,
     "filter keyboard-tracking mode", "KBD Track: mode"},
    {"vda_mode", "VDA tracking mode", PartKind::number, 0x03, 4, LabelKind::kbd_track_high,
     "amplifier keyboard-tracking mode", "KBD Track: mode"},
};

// The same parts for keyboard tracking and for velocity sensitivity, each under its own label.
inline constexpr FieldPart kbd_time_signs_parts[] = {
    {"at", "AT sign", PartKind::sign, 0x11, 0, LabelKind::time_sign, "sign for envelope time AT",
     "KBD Track: Time AT:"},
    {"dt", "DT sign", PartKind::sign, 0x22, 1, LabelKind::time_sign, "sign for envelope time DT",
     "KBD Track: Time DT:"},
    {"st", "ST sign", PartKind::sign, 0x44, 2, LabelKind::time_sign, "sign for envelope time ST",
     "KBD Track: Time ST:"},
    {"rt", "RT sign", PartKind::sign, 0x88, 3, LabelKind::time_sign, "sign for envelope time RT",
     "KBD Track: Time RT:"},
};

inline constexpr FieldPart vel_time_signs_parts[] = {
    {"at", "AT sign", PartKind::sign, 0x11, 0, LabelKind::time_sign, "sign for envelope time AT",
     "Vel.Sense: Time AT:"},
    {"dt", "DT sign", PartKind::sign, 0x22, 1, LabelKind::time_sign, "sign for envelope time DT",
     "Vel.Sense: Time DT:"},
    {"st", "ST sign", PartKind::sign, 0x44, 2, LabelKind::time_sign, "sign for envelope time ST",
     "Vel.Sense: Time ST:"},
    {"rt", "RT sign", PartKind::sign, 0x88, 3, LabelKind::time_sign, "sign for envelope time RT",
     "Vel.Sense: Time RT:"},
};

// A drum's output pair: C in the high nibble.
inline constexpr FieldPart cd_pair_parts[] = {
    {"c", "Output C", PartKind::number, 0x0F, 4, LabelKind::none, "the value after \"C=\"", "C="},
    {"d", "Output D", PartKind::number, 0x0F, 0, LabelKind::none, "the value after \"D=\"", "D="},
};

// An oscillator's output pair: C in the low nibble.
inline constexpr FieldPart outputs_parts[] = {
    {"c", "Output C", PartKind::number, 0x0F, 0, LabelKind::none, "the value after \"C=\"", "C="},
    {"d", "Output D", PartKind::number, 0x0F, 4, LabelKind::none, "the value after \"D=\"", "D="},
};

// ---- The header's directory -------------------------------------------------------------------

// clang-format off
inline constexpr Field header_fields[] = {
    {.name = "magic", .offset = 0, .width = 4, .type = FieldType::text,
     .description = "the file kind, \"KORG\"",
     .title = "File kind"},
    {.name = "names_offset", .offset = names_entry, .width = 4, .type = FieldType::s32le,
     .description = "start of the program-name section",
     .title = "Program names offset"},
    {.name = "names_size", .offset = names_entry + 4, .width = 4, .type = FieldType::s32le,
     .block = ReportBlock::header, .report_label = "PROGRAM NAMES",
     .description = "byte size of the program-name section",
     .title = "Program names size"},
    {.name = "drums_offset", .offset = drums_entry, .width = 4, .type = FieldType::s32le,
     .description = "start of the drum-kit section",
     .title = "Drum kits offset"},
    {.name = "drums_size", .offset = drums_entry + 4, .width = 4, .type = FieldType::s32le,
     .block = ReportBlock::header, .report_label = "DRUM KITS",
     .description = "byte size of the drum-kit section",
     .title = "Drum kits size"},
    {.name = "programs_offset", .offset = programs_entry, .width = 4, .type = FieldType::s32le,
     .description = "start of the program-data section",
     .title = "Program data offset"},
    {.name = "programs_size", .offset = programs_entry + 4, .width = 4, .type = FieldType::s32le,
     .block = ReportBlock::header, .report_label = "PROGRAM DATA",
     .description = "byte size of the program-data section",
     .title = "Program data size"},
};
// clang-format on

inline constexpr ByteRange header_uninterpreted[] = {{4, 20}, {32, 8}, {48, 8}, {64, 24}};

inline constexpr RecordLayout header_layout{"header", pcg_header_size, header_fields,
                                            header_uninterpreted};

// ---- The name record --------------------------------------------------------------------------

// clang-format off
inline constexpr Field name_record_fields[] = {
    {.name = "name", .offset = 0, .width = program_name_size, .type = FieldType::text,
     .block = ReportBlock::names, .description = "program name, up to the first NUL",
     .title = "Name"},
};
// clang-format on

inline constexpr RecordLayout name_record_layout{"name", program_name_size, name_record_fields, {}};

// ---- The drum entry ---------------------------------------------------------------------------

// clang-format off
inline constexpr Field drum_entry_fields[] = {
    {.name = "sound_plus_one", .offset = 0, .width = 2, .type = FieldType::u16le,
     .label = LabelKind::drum_sound, .block = ReportBlock::drum_line,
     .description = "sound number plus one; 0 for no sound",
     .title = "Sound"},
    {.name = "key", .offset = 2, .width = 1, .type = FieldType::u8, .label = LabelKind::note,
     .octave = -1, .block = ReportBlock::drum_line,
     .description = "note the drum sits on, twelve to the octave",
     .title = "Key"},
    {.name = "pan", .offset = 3, .width = 1, .type = FieldType::u8, .mask = 0x1F,
     .label = LabelKind::pan, .block = ReportBlock::drum_line, .report_label = "Pan=",
     .description = "pan position, bits 0-4 of byte 3",
     .title = "Pan"},
    {.name = "ex_code", .offset = 3, .width = 1, .type = FieldType::u8, .mask = 0x07, .shift = 5,
     .label = LabelKind::ex_code, .block = ReportBlock::drum_line,
     .description = "EX code, bits 5-7 of byte 3",
     .title = "EX code"},
    {.name = "byte4", .offset = 4, .width = 1, .type = FieldType::raw,
     .block = ReportBlock::drum_line, .report_label = "|", .description = "not interpreted",
     .title = "Byte 4"},
    {.name = "byte5", .offset = 5, .width = 1, .type = FieldType::raw,
     .block = ReportBlock::drum_line, .report_label = "|", .description = "not interpreted",
     .title = "Byte 5"},
    {.name = "level_offset", .offset = 6, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::drum_line, .report_label = "L", .description = "level offset",
     .title = "Level offset"},
    {.name = "byte7", .offset = 7, .width = 1, .type = FieldType::raw,
     .block = ReportBlock::drum_line, .report_label = "|", .description = "not interpreted",
     .title = "Byte 7"},
    {.name = "d_value", .offset = 8, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::drum_line, .report_label = "D", .description = "the value labelled D",
     .title = "D value"},
    {.name = "cd_pair", .offset = 9, .width = 1, .type = FieldType::bits,
     .label = LabelKind::cd_pair, .block = ReportBlock::drum_line, .report_label = "C= D=",
     .description = "output pair: C in bits 4-7, D in bits 0-3",
     .title = "Output pair", .parts = cd_pair_parts},
    {.name = "bytes10_21", .offset = 10, .width = 12, .type = FieldType::raw,
     .block = ReportBlock::drum_line, .report_label = "|", .description = "not interpreted",
     .title = "Bytes 10 to 21"},
};
// clang-format on

inline constexpr ByteRange drum_entry_uninterpreted[] = {{4, 2}, {7, 1}, {10, 12}};

inline constexpr RecordLayout drum_entry_layout{"drum entry", drum_entry_size, drum_entry_fields,
                                                drum_entry_uninterpreted};

// ---- The oscillator block ---------------------------------------------------------------------

// clang-format off
inline constexpr Field osc_block_fields[] = {
    {.name = "peg", .offset = 5, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "PEG",
     .description = "pitch-envelope intensity",
     .title = "Pitch envelope intensity"},
    {.name = "vdf_cutoff", .offset = 10, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "Cutoff", .description = "filter cutoff",
     .title = "Cutoff"},
    {.name = "vdf_kbd_key", .offset = 11, .width = 1, .type = FieldType::u8,
     .label = LabelKind::note, .octave = -2, .octave_osc2 = +1, .block = ReportBlock::vdf,
     .report_label = "KBD Track: Key", .description = "filter keyboard-tracking key, a note",
     .title = "Keyboard tracking key"},
    {.name = "vdf_kbd_amount", .offset = 12, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::vdf, .report_label = "KBD Track: Amount",
     .description = "filter keyboard-tracking amount",
     .title = "Keyboard tracking amount"},
    {.name = "vdf_eg_intensity", .offset = 13, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "EG Intensity",
     .description = "filter envelope intensity",
     .title = "Envelope intensity"},
    {.name = "vdf_kbd_time", .offset = 14, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "KBD Track: Time",
     .description = "filter keyboard-tracking time",
     .title = "Keyboard tracking time"},
    {.name = "vdf_vel_time", .offset = 15, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "Vel.Sense: Time",
     .description = "filter velocity-sensitivity time",
     .title = "Velocity sensitivity time"},
    {.name = "vdf_vel_amount", .offset = 16, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::vdf, .report_label = "Vel.Sense: Amount",
     .description = "filter velocity-sensitivity amount",
     .title = "Velocity sensitivity amount"},
    {.name = "vdf_eg_at", .offset = 17, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "AT", .description = "filter envelope time AT",
     .title = "Envelope time AT"},
    {.name = "vdf_eg_a", .offset = 18, .width = 1, .type = FieldType::s8, .block = ReportBlock::vdf,
     .report_label = "A", .description = "filter envelope level A",
     .title = "Envelope level A"},
    {.name = "vdf_eg_dt", .offset = 19, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "DT", .description = "filter envelope time DT",
     .title = "Envelope time DT"},
    {.name = "vdf_eg_b", .offset = 20, .width = 1, .type = FieldType::s8, .block = ReportBlock::vdf,
     .report_label = "B", .description = "filter envelope level B",
     .title = "Envelope level B"},
    {.name = "vdf_eg_st", .offset = 21, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "ST", .description = "filter envelope time ST",
     .title = "Envelope time ST"},
    {.name = "vdf_eg_s", .offset = 22, .width = 1, .type = FieldType::s8, .block = ReportBlock::vdf,
     .report_label = "S", .description = "filter envelope level S",
     .title = "Envelope level S"},
    {.name = "vdf_eg_rt", .offset = 23, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "RT", .description = "filter envelope time RT",
     .title = "Envelope time RT"},
    {.name = "vdf_eg_r", .offset = 24, .width = 1, .type = FieldType::s8, .block = ReportBlock::vdf,
     .report_label = "R", .description = "filter envelope level R",
     .title = "Envelope level R"},
    {.name = "level", .offset = 25, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::oscillator, .report_label = "L", .description = "oscillator level",
     .title = "Level"},
    {.name = "vda_kbd_key", .offset = 26, .width = 1, .type = FieldType::u8,
     .label = LabelKind::note, .octave = -1, .octave_osc2 = +1, .block = ReportBlock::vda,
     .report_label = "KBD Track: Key", .description = "amplifier keyboard-tracking key, a note",
     .title = "Keyboard tracking key"},
    {.name = "vda_kbd_amount", .offset = 27, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::vda, .report_label = "KBD Track: Amount",
     .description = "amplifier keyboard-tracking amount",
     .title = "Keyboard tracking amount"},
    {.name = "vda_vel_amount", .offset = 28, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::vda, .report_label = "Vel.Sense: Amount",
     .description = "amplifier velocity-sensitivity amount",
     .title = "Velocity sensitivity amount"},
    {.name = "vda_kbd_time", .offset = 29, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "KBD Track: Time",
     .description = "amplifier keyboard-tracking time",
     .title = "Keyboard tracking time"},
    {.name = "vda_vel_time", .offset = 30, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "Vel.Sense: Time",
     .description = "amplifier velocity-sensitivity time",
     .title = "Velocity sensitivity time"},
    {.name = "vda_eg_at", .offset = 31, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "AT", .description = "amplifier envelope time AT",
     .title = "Envelope time AT"},
    {.name = "vda_eg_a", .offset = 32, .width = 1, .type = FieldType::s8, .block = ReportBlock::vda,
     .report_label = "A", .description = "amplifier envelope level A",
     .title = "Envelope level A"},
    {.name = "vda_eg_dt", .offset = 33, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "DT", .description = "amplifier envelope time DT",
     .title = "Envelope time DT"},
    {.name = "vda_eg_b", .offset = 34, .width = 1, .type = FieldType::s8, .block = ReportBlock::vda,
     .report_label = "B", .description = "amplifier envelope level B",
     .title = "Envelope level B"},
    {.name = "vda_eg_st", .offset = 35, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "ST", .description = "amplifier envelope time ST",
     .title = "Envelope time ST"},
    {.name = "vda_eg_s", .offset = 36, .width = 1, .type = FieldType::s8, .block = ReportBlock::vda,
     .report_label = "S", .description = "amplifier envelope level S",
     .title = "Envelope level S"},
    {.name = "vda_eg_rt", .offset = 37, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vda, .report_label = "RT", .description = "amplifier envelope time RT",
     .title = "Envelope time RT"},
    {.name = "vdf_kbd_time_signs", .offset = 38, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::vdf, .report_label = "KBD Track: Time AT: DT: ST: RT:",
     .description = "signs of the filter keyboard-tracking time modulation",
     .title = "Keyboard tracking time signs",
     .parts = kbd_time_signs_parts},
    {.name = "vdf_vel_time_signs", .offset = 39, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::vdf, .report_label = "Vel.Sense: Time AT: DT: ST: RT:",
     .description = "signs of the filter velocity-sensitivity time modulation",
     .title = "Velocity sensitivity time signs",
     .parts = vel_time_signs_parts},
    {.name = "vda_kbd_time_signs", .offset = 40, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::vda, .report_label = "KBD Track: Time AT: DT: ST: RT:",
     .description = "signs of the amplifier keyboard-tracking time modulation",
     .title = "Keyboard tracking time signs",
     .parts = kbd_time_signs_parts},
    {.name = "vda_vel_time_signs", .offset = 41, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::vda, .report_label = "Vel.Sense: Time AT: DT: ST: RT:",
     .description = "signs of the amplifier velocity-sensitivity time modulation",
     .title = "Velocity sensitivity time signs",
     .parts = vel_time_signs_parts},
    {.name = "outputs", .offset = 42, .width = 1, .type = FieldType::bits,
     .label = LabelKind::outputs, .block = ReportBlock::oscillator, .report_label = "C= D=",
     .description = "output pair: C in bits 0-3, D in bits 4-7",
     .title = "Output pair", .parts = outputs_parts},
    {.name = "vdf_color", .offset = 43, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::vdf, .report_label = "Color", .description = "filter color",
     .title = "Color"},
    {.name = "vdf_vel_color", .offset = 44, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::vdf, .report_label = "Vel.Sense: Color",
     .description = "filter velocity-sensitivity color",
     .title = "Velocity sensitivity color"},
    {.name = "kbd_track_modes", .offset = 45, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::vdf, .report_label = "KBD Track: mode",
     .description = "keyboard-tracking modes: the filter's in bits 0-1, the amplifier's in 4-5",
     .title = "Keyboard tracking modes",
     .parts = kbd_track_modes_parts},
    {.name = "pan", .offset = 46, .width = 1, .type = FieldType::u8, .label = LabelKind::pan,
     .block = ReportBlock::oscillator, .report_label = "Pan=",
     .description = "pan position of the oscillator",
     .title = "Pan"},
};
// clang-format on

inline constexpr ByteRange osc_block_uninterpreted[] = {{0, 5}, {6, 4}};

inline constexpr RecordLayout osc_block_layout{"oscillator block", osc_block_size, osc_block_fields,
                                               osc_block_uninterpreted};

// ---- The program record -----------------------------------------------------------------------

// clang-format off
inline constexpr Field program_record_fields[] = {
    {.name = "name", .offset = 0, .width = program_name_size, .type = FieldType::text,
     .block = ReportBlock::oscillator, .report_label = "PROG",
     .description = "program name, up to the first NUL",
     .title = "Name"},
    {.name = "osc_mode", .offset = 10, .width = 1, .type = FieldType::u8,
     .label = LabelKind::osc_mode, .block = ReportBlock::oscillator,
     .report_label = "Single/Double Oscillator",
     .description = "0 one oscillator, else two; not consulted for drum programs",
     .title = "Oscillator mode"},
    {.name = "voice_flags", .offset = 11, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::oscillator, .report_label = "Hold, Mono/Polyphonic",
     .description = "bit 0 monophonic, bit 1 hold",
     .title = "Voice", .parts = voice_flags_parts},
    {.name = "osc1_sound", .offset = 12, .width = 2, .type = FieldType::s16le,
     .label = LabelKind::sound, .block = ReportBlock::oscillator,
     .description = "oscillator 1's sound number",
     .title = "Oscillator 1 sound"},
    {.name = "osc2_sound", .offset = 15, .width = 2, .type = FieldType::s16le,
     .label = LabelKind::sound, .block = ReportBlock::oscillator, .double_only = true,
     .description = "oscillator 2's sound number",
     .title = "Oscillator 2 sound"},
    {.name = "interval", .offset = 18, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .double_only = true, .report_label = "Intvl",
     .description = "interval of oscillator 2",
     .title = "Interval"},
    {.name = "detune", .offset = 19, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .double_only = true, .report_label = "Detune",
     .description = "detune of oscillator 2",
     .title = "Detune"},
    {.name = "delay", .offset = 20, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::oscillator, .double_only = true, .report_label = "Delay",
     .description = "delay of oscillator 2",
     .title = "Delay"},
    {.name = "osc_eg_s", .offset = 21, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "S",
     .description = "oscillator envelope level S",
     .title = "Pitch envelope level S"},
    {.name = "osc_eg_at", .offset = 22, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::oscillator, .report_label = "AT",
     .description = "oscillator envelope time AT",
     .title = "Pitch envelope time AT"},
    {.name = "osc_eg_a", .offset = 23, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "A",
     .description = "oscillator envelope level A",
     .title = "Pitch envelope level A"},
    {.name = "osc_eg_dt", .offset = 24, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::oscillator, .report_label = "DT",
     .description = "oscillator envelope time DT",
     .title = "Pitch envelope time DT"},
    {.name = "osc_eg_rt", .offset = 25, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::oscillator, .report_label = "RT",
     .description = "oscillator envelope time RT",
     .title = "Pitch envelope time RT"},
    {.name = "osc_eg_r", .offset = 26, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "R",
     .description = "oscillator envelope level R",
     .title = "Pitch envelope level R"},
    {.name = "osc_eg_t", .offset = 27, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "T",
     .description = "oscillator envelope value T, printed after L",
     .title = "Pitch envelope value T"},
    {.name = "osc_eg_l", .offset = 28, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::oscillator, .report_label = "L",
     .description = "oscillator envelope value L",
     .title = "Pitch envelope value L"},
    {.name = "mg_flags", .offset = 29, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::mg_js, .report_label = "VDFMG, OSC:, S:",
     .description = "modulation generator: wave in bits 0-4, OSC bit 5, SYNC bit 7",
     .title = "Modulation generator",
     .parts = mg_flags_parts},
    {.name = "mg_freq", .offset = 30, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::mg_js, .report_label = "Freq",
     .description = "modulation-generator frequency",
     .title = "MG frequency"},
    {.name = "mg_delay", .offset = 31, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::mg_js, .report_label = "DL",
     .description = "modulation-generator delay",
     .title = "MG delay"},
    {.name = "mg_intensity", .offset = 32, .width = 1, .type = FieldType::u8,
     .block = ReportBlock::mg_js, .report_label = "I:",
     .description = "modulation-generator intensity",
     .title = "MG intensity"},
    {.name = "bend_aftertouch", .offset = 33, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::mg_js, .report_label = "Pitch Bend: Aftertouch",
     .description = "pitch bend by aftertouch",
     .title = "Pitch bend by aftertouch"},
    {.name = "cutoff_aftertouch", .offset = 34, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::mg_js, .report_label = "Cutoff: Aftertouch",
     .description = "cutoff by aftertouch",
     .title = "Cutoff by aftertouch"},
    {.name = "mg_at", .offset = 35, .width = 1, .type = FieldType::u8, .block = ReportBlock::mg_js,
     .report_label = "AT", .description = "modulation-generator value AT",
     .title = "MG value AT"},
    {.name = "level_aftertouch", .offset = 36, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::mg_js, .report_label = "Level: Aftertouch",
     .description = "level by aftertouch",
     .title = "Level by aftertouch"},
    {.name = "bend_joystick", .offset = 37, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::mg_js, .report_label = "Pitch Bend: Joystick",
     .description = "pitch bend by joystick",
     .title = "Pitch bend by joystick"},
    {.name = "cutoff_joystick", .offset = 38, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::mg_js, .report_label = "Cutoff: Joystick",
     .description = "cutoff by joystick",
     .title = "Cutoff by joystick"},
    {.name = "mg_js", .offset = 39, .width = 1, .type = FieldType::u8, .block = ReportBlock::mg_js,
     .report_label = "JS", .description = "modulation-generator value JS",
     .title = "MG value JS"},
    {.name = "osc1", .offset = osc1_offset, .width = osc_block_size, .type = FieldType::block,
     .description = "oscillator 1's block",
     .title = "Oscillator 1", .layout = &osc_block_layout},
    {.name = "osc2", .offset = osc2_offset, .width = osc_block_size, .type = FieldType::block,
     .double_only = true,
     .description = "oscillator 2's block, shown for double-oscillator programs",
     .title = "Oscillator 2",
     .layout = &osc_block_layout},
    {.name = "fx1_type", .offset = 135, .width = 1, .type = FieldType::u8,
     .label = LabelKind::effect, .block = ReportBlock::effect, .report_label = "FX1",
     .description = "effect 1's type",
     .title = "Effect 1 type"},
    {.name = "fx2_type", .offset = 136, .width = 1, .type = FieldType::u8,
     .label = LabelKind::effect, .block = ReportBlock::effect, .report_label = "FX2",
     .description = "effect 2's type",
     .title = "Effect 2 type"},
    {.name = "fx_switches", .offset = 143, .width = 1, .type = FieldType::bits,
     .block = ReportBlock::effect, .report_label = "FX1 :ON, FX2 :ON",
     .description = "effect 1 on in bits 0-1, effect 2 on in bits 2-3",
     .title = "Effect switches", .parts = fx_switches_parts},
    {.name = "fx1_mod_source", .offset = 152, .width = 1, .type = FieldType::u8,
     .label = LabelKind::mod_source, .block = ReportBlock::effect, .report_label = "FX1 Mod:",
     .description = "effect 1's modulation source",
     .title = "Effect 1 modulation source"},
    {.name = "fx1_mod_intensity", .offset = 153, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::effect, .report_label = "FX1 I:",
     .description = "effect 1's modulation intensity",
     .title = "Effect 1 modulation intensity"},
    {.name = "fx2_mod_source", .offset = 162, .width = 1, .type = FieldType::u8,
     .label = LabelKind::mod_source, .block = ReportBlock::effect, .report_label = "FX2 Mod:",
     .description = "effect 2's modulation source",
     .title = "Effect 2 modulation source"},
    {.name = "fx2_mod_intensity", .offset = 163, .width = 1, .type = FieldType::s8,
     .block = ReportBlock::effect, .report_label = "FX2 I:",
     .description = "effect 2's modulation intensity",
     .title = "Effect 2 modulation intensity"},
};
// clang-format on

inline constexpr ByteRange program_record_uninterpreted[] = {{14, 1},  {17, 1},  {134, 1},
                                                             {137, 6}, {144, 8}, {154, 8}};

inline constexpr RecordLayout program_record_layout{
    "program", program_record_size, program_record_fields, program_record_uninterpreted};

// Answers the field of this name in a layout, found while the program is compiled: a name the
// model does not hold stops the build.
consteval const Field& model_field(const RecordLayout& layout, std::string_view name)
{
    for (const Field& field : layout.fields)
        if (name == field.name) return field;
    throw "the field model has no field of this name";  // NOLINT(*-exception-baseclass)
}

// ---- Reading fields ---------------------------------------------------------------------------

// The three kinds of program the report tells apart.
enum class ProgramKind : std::uint8_t { single, double_osc, drum };

// Answers the kind of the program record at this index: drum from index 64 on (the programs
// behind the normal ones), whatever the record says; otherwise double when osc_mode is not 0.
// Inline, since the report asks it of every program it prints.
constexpr ProgramKind program_kind(std::int32_t index, const std::uint8_t* record)
{
    if (index >= normal_program_count) return ProgramKind::drum;
    constexpr int osc_mode = model_field(program_record_layout, "osc_mode").offset;
    return record[osc_mode] != 0 ? ProgramKind::double_osc : ProgramKind::single;
}

// Answers "single", "double" or "drum".
const char* program_kind_name(ProgramKind kind);

// Answers the place of a block field of the program record: osc1 or osc2.
FieldPlace block_place(const Field& block);

// Answers the field's number as the format reads it: bytes read by the field's type, a masked
// u8 shifted down, a bit field's whole byte. Text, raw and block fields answer 0. Inline, since
// the forms that show every field read every field's number through it.
inline std::int32_t field_value(const Field& field, const std::uint8_t* record)
{
    const std::uint8_t* p = record + field.offset;
    switch (field.type) {
    case FieldType::u8: return (u8(p) >> field.shift) & field.mask;
    case FieldType::s8: return s8(p);
    case FieldType::u16le: return le16(p);
    case FieldType::s16le: return le16s(p);
    case FieldType::s32le: return le32s(p);
    case FieldType::bits: return u8(p);
    default: return 0;
    }
}

// Answers the lowest and the highest number a field of a numeric type (not text, raw or block)
// holds as field_value reads it, and so the range its encoder, set_field_value, takes.
constexpr std::int64_t field_min(const Field& field)
{
    switch (field.type) {
    case FieldType::s8: return -128;
    case FieldType::s16le: return -32768;
    case FieldType::s32le: return -2147483648LL;
    default: return 0;
    }
}

constexpr std::int64_t field_max(const Field& field)
{
    switch (field.type) {
    case FieldType::u8: return field.mask;
    case FieldType::s8: return 127;
    case FieldType::u16le: return 65535;
    case FieldType::s16le: return 32767;
    case FieldType::s32le: return 2147483647LL;
    case FieldType::bits: return 255;
    default: return 0;
    }
}

// Writes a number of the field's range into its bytes so that field_value reads it back: a
// masked u8 changes its own bits alone, a bit field its whole byte. Text, raw and block fields
// are left as they are.
inline void set_field_value(const Field& field, std::uint8_t* record, std::int64_t value)
{
    std::uint8_t* const p = record + field.offset;
    const auto v = static_cast<std::uint32_t>(value);
    switch (field.type) {
    case FieldType::u8: {
        const auto bits = static_cast<std::uint32_t>(field.mask) << field.shift;
        p[0] = static_cast<std::uint8_t>((p[0] & ~bits) | ((v << field.shift) & bits));
        return;
    }
    case FieldType::s8:
    case FieldType::bits: p[0] = static_cast<std::uint8_t>(v); return;
    case FieldType::u16le:
    case FieldType::s16le:
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        return;
    case FieldType::s32le:
        for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
        return;
    default: return;
    }
}

// Hands print the format in which the report writes a number of the field's type, and the
// value to write with it: "%02d" for a u8, "%+03d" for an s8, "%03d" for a 16-bit number,
// "0x%02X" for a bit field's byte, "%d" otherwise. Every form writes a field's number through
// this one rule, print being out_printf or format_into with its place bound.
template <class Print>
OUT_INLINE void with_number_format(const Field& field, std::int32_t value, const Print& print)
{
    static constexpr OutFormat<std::int32_t> two_digits{"%02d"};
    static constexpr OutFormat<std::int32_t> signed_two_digits{"%+03d"};
    static constexpr OutFormat<std::int32_t> three_digits{"%03d"};
    static constexpr OutFormat<unsigned> hex_byte{"0x%02X"};
    static constexpr OutFormat<std::int32_t> plain{"%d"};
    switch (field.type) {
    case FieldType::u8: print(two_digits, value); return;
    case FieldType::s8: print(signed_two_digits, value); return;
    case FieldType::u16le:
    case FieldType::s16le: print(three_digits, value); return;
    case FieldType::bits: print(hex_byte, static_cast<unsigned>(value)); return;
    default: print(plain, value); return;
    }
}

// Writes a field's number as the report writes a number of its type, as with_number_format
// says; answers the text's length.
std::size_t field_number_text(const Field& field, std::int32_t value, char* to, std::size_t room);

// Answers the label the report shows for the field's value at this place, or nullptr where it
// shows none. Labels come from the vocabulary's routines and follow their rule: a result is
// valid until the same routine runs again.
const char* field_label(const Field& field, const std::uint8_t* record, FieldPlace place);

// Answers a part's value: 0 or 1 for a flag, the code for a number, the sign character for a
// sign.
int part_value(const FieldPart& part, std::uint8_t byte);

// Answers the highest value of a flag or number part as part_value reads it; the lowest is 0.
constexpr int part_max(const FieldPart& part)
{
    return part.kind == PartKind::flag ? 1 : part.mask;
}

// Answers the byte with a part set to a value, so that part_value reads the value back: a flag
// set by its lowest bit and cleared by all of them, a number in its bits, a sign in its two. A
// part that already holds the value leaves the byte as it is, so that bits the part reads but
// does not need keep their state.
std::uint8_t apply_part(const FieldPart& part, std::uint8_t byte, int value);

// Answers the label of a part, or nullptr for a part without one; a sign's label is its sign.
const char* part_label(const FieldPart& part, std::uint8_t byte);

// The version of the JSON document's shape, written as its "version": 2 writes labels as words
// (label_word); the documents before it had no version and kept the report's padding.
inline constexpr int json_document_version = 2;

// Answers a label as a word: without the blanks that the report pads some labels with to keep
// its columns ("ON " is "ON", "OFF " is "OFF"). The JSON document and the catalogue write labels
// so, and pcgdump -r reads a label so whatever its padding.
constexpr std::string_view label_word(std::string_view label)
{
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    return label;
}

// Answers the octave offset of a note label at this place.
constexpr int field_octave(const Field& field, FieldPlace place)
{
    return place == FieldPlace::osc2 ? field.octave_osc2 : field.octave;
}

// Answers the title of the report block that shows the field at this place, such as
// "3: VDF 2", or "" for a field outside the program blocks: the one text of each title, which
// the report's headings print and the page and the comparison name a field's block by.
constexpr const char* block_title(ReportBlock block, FieldPlace place)
{
    const bool second = place == FieldPlace::osc2;
    switch (block) {
    case ReportBlock::oscillator: return "1: OSCILLATOR";
    case ReportBlock::vdf: return second ? "3: VDF 2" : "2: VDF 1";
    case ReportBlock::vda: return second ? "5: VDA 2" : "4: VDA 1";
    case ReportBlock::mg_js: return "7: VDF MG/JS";
    case ReportBlock::effect: return "8: EFFECT";
    default: return "";
    }
}

// Answers whether the report shows the field at this place for a program of this kind: the
// fields of osc2 and the double-only fields appear for double-oscillator programs only.
bool field_shown(const Field& field, FieldPlace place, ProgramKind kind);

// Answers how many bytes of a text field come before its first NUL.
int text_length(const Field& field, const std::uint8_t* record);

// Answers the name of a field type, such as "s16le".
const char* field_type_name(FieldType type);

// Answers whether a byte of the record is read by some field other than a raw one.
constexpr bool byte_interpreted(const RecordLayout& layout, int offset)
{
    return std::any_of(layout.fields.begin(), layout.fields.end(), [offset](const Field& f) {
        return f.type != FieldType::raw && offset >= f.offset && offset < f.offset + f.width;
    });
}

// Answers whether a layout holds together: fields in offset order, inside the record, no two
// sharing a byte unless both are bits of one byte, and the uninterpreted ranges exactly the
// bytes no field reads.
constexpr bool layout_is_consistent(const RecordLayout& layout)
{
    int end = 0;
    int last_offset = -1;
    for (const Field& f : layout.fields) {
        if (f.width <= 0 || f.offset + f.width > layout.size) return false;
        const bool shares_byte = f.offset == last_offset && f.width == 1;
        if (f.offset < end && !shares_byte) return false;
        last_offset = f.offset;
        end = f.offset + f.width;
    }
    for (int at = 0; at < layout.size; ++at) {
        bool listed = false;
        for (const ByteRange& r : layout.uninterpreted)
            if (at >= r.offset && at < r.offset + r.width) listed = true;
        if (listed == byte_interpreted(layout, at)) return false;
    }
    return true;
}

// Answers whether every field of a layout and every part of its bit fields has a name for
// people: the page shows no field by the model's internal name.
constexpr bool layout_is_named(const RecordLayout& layout)
{
    for (const Field& f : layout.fields) {
        if (f.title == nullptr || f.title[0] == '\0') return false;
        for (const FieldPart& part : f.parts)
            if (part.title == nullptr || part.title[0] == '\0') return false;
    }
    return true;
}

static_assert(layout_is_consistent(header_layout));
static_assert(layout_is_consistent(name_record_layout));
static_assert(layout_is_consistent(drum_entry_layout));
static_assert(layout_is_consistent(osc_block_layout));
static_assert(layout_is_consistent(program_record_layout));
static_assert(layout_is_named(header_layout));
static_assert(layout_is_named(name_record_layout));
static_assert(layout_is_named(drum_entry_layout));
static_assert(layout_is_named(osc_block_layout));
static_assert(layout_is_named(program_record_layout));

}  // namespace pcgdump
