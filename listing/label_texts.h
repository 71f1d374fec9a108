// The labels the listings print, as texts whose length is known, so that the formatter copies
// them without a look for their end. Each label of a code is asked of the label library once
// and its text kept (output/kept_text.h); later calls for the same code answer the kept copy.
// Codes beyond a memo's 256, and texts too long for its entries, are asked of the routine each
// time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"
#include "format/model_read.h"
#include "output/kept_text.h"
#include "output/out_format.h"
#include "vocab/vocab.h"

namespace pcgdump {

// One code's label, of at most LabelText::width characters.
using LabelText = KeptText<16>;

// The formatter reads a kept label's whole allowance, which its entry holds.
static_assert(sizeof(LabelText) >= out_string_allowance && LabelText::width < out_string_allowance);

// The labels of one routine (and one value of its other arguments) for the codes 0 to 255.
struct LabelMemo {
    LabelText texts[kept_codes];
};

// Keeps a label's text in its entry, or marks the entry too long, and answers the text.
OutLabel remember_label(LabelText& entry, const char* label);

// How many labels of codes beyond their memos one call may print: each is kept in the next of
// this many spare entries, the oldest overwritten.
inline constexpr std::size_t label_spare_count = 16;

// Answers the text of a label that no memo keeps, a short one copied into a spare entry, so
// that the formatter may read its whole allowance.
OutLabel spare_label(const char* label);

// Answers the label of a code from the memo, asking label(code) for it the first time.
template <class Label>
OUT_INLINE OutLabel memo_text(LabelMemo& memo, int code, Label label)
{
    if (code < 0 || code >= kept_codes) return spare_label(label(code));
    LabelText& entry = memo.texts[code];
    if (!is_kept(entry)) return remember_label(entry, label(code));
    return OutLabel{entry.text, kept_length(entry)};
}

// The memos of the labels below; the routines of two arguments have one for each value of the
// second that the listings use.
extern LabelMemo note_memos[4];  // octave offsets -2 to +1
extern LabelMemo cd_byte_memos[2];
extern LabelMemo kbd_track_mode_memos[2];
extern LabelMemo pan_memo;
extern LabelMemo ex_code_memo;
extern LabelMemo on_off_memo;
extern LabelMemo sync_memo;
extern LabelMemo mg_wave_memo;
extern LabelMemo effect_memo;
extern LabelMemo mod_source_memo;
extern LabelMemo sound_memo;

// note_name's text.
OUT_INLINE OutLabel note_text(int note, int octave_offset)
{
    if (octave_offset < -2 || octave_offset > 1) return spare_label(note_name(note, octave_offset));
    return memo_text(note_memos[octave_offset + 2], note,
                     [octave_offset](int code) { return note_name(code, octave_offset); });
}

// cd_byte_label's text.
OUT_INLINE OutLabel cd_byte_text(int packed, int swap)
{
    return memo_text(cd_byte_memos[swap != 0 ? 1 : 0], packed,
                     [swap](int code) { return cd_byte_label(code, swap); });
}

// kbd_track_mode_label's text.
OUT_INLINE OutLabel kbd_track_mode_text(int mode, int high)
{
    return memo_text(kbd_track_mode_memos[high != 0 ? 1 : 0], mode,
                     [high](int code) { return kbd_track_mode_label(code, high); });
}

// pan_label's text.
OUT_INLINE OutLabel pan_text(int code) { return memo_text(pan_memo, code, pan_label); }

// ex_code_label's text.
OUT_INLINE OutLabel ex_code_text(int code) { return memo_text(ex_code_memo, code, ex_code_label); }

// on_off_label's text.
OUT_INLINE OutLabel on_off_text(int flag) { return memo_text(on_off_memo, flag, on_off_label); }

// sync_label's text.
OUT_INLINE OutLabel sync_text(int flag) { return memo_text(sync_memo, flag, sync_label); }

// mg_wave_label's text.
OUT_INLINE OutLabel mg_wave_text(int code) { return memo_text(mg_wave_memo, code, mg_wave_label); }

// effect_name's text.
OUT_INLINE OutLabel effect_text(int type) { return memo_text(effect_memo, type, effect_name); }

// mod_source_label's text.
OUT_INLINE OutLabel mod_source_text(int code)
{
    return memo_text(mod_source_memo, code, mod_source_label);
}

// sound_name's text.
OUT_INLINE OutLabel sound_text(int number) { return memo_text(sound_memo, number, sound_name); }

// The signs eg_time_sign answers for the four envelope times of one flag byte, AT, DT, ST, RT.
struct TimeSigns {
    char sign[4];
};

// The signs of each flag byte, asked of the library once; a first sign of NUL, which no sign
// is, marks a byte not yet asked for.
extern TimeSigns time_sign_memo[256];

// Asks the library for the signs of a flag byte, and keeps them when the byte is in the memo.
TimeSigns remember_time_signs(int flags);

// Answers the four signs of a flag byte.
OUT_INLINE TimeSigns time_signs(int flags)
{
    if (flags < 0 || flags > 255 || time_sign_memo[flags].sign[0] == '\0')
        return remember_time_signs(flags);
    return time_sign_memo[flags];
}

// Answers the label of a value of the read field or part, as the model labels it at this place:
// the label routine is the field's own, a note's octave offset the field's own for the place.
template <ModelRead R>
OUT_INLINE OutLabel model_label_text(int code, FieldPlace place)
{
    constexpr LabelKind kind = R.label;
    if constexpr (kind == LabelKind::note)
        return note_text(code, place == FieldPlace::osc2 ? R.octave_osc2 : R.octave);
    else if constexpr (kind == LabelKind::sound)
        return sound_text(code);
    else if constexpr (kind == LabelKind::pan)
        return pan_text(code);
    else if constexpr (kind == LabelKind::ex_code)
        return ex_code_text(code);
    else if constexpr (kind == LabelKind::cd_pair)
        return cd_byte_text(code, 0);
    else if constexpr (kind == LabelKind::outputs)
        // The first oscillator's form; the second's is its parts as numbers.
        return cd_byte_text(code, 1);
    else if constexpr (kind == LabelKind::effect)
        return effect_text(code);
    else if constexpr (kind == LabelKind::mod_source)
        return mod_source_text(code);
    else if constexpr (kind == LabelKind::mg_wave)
        return mg_wave_text(code);
    else if constexpr (kind == LabelKind::on_off)
        return on_off_text(code);
    else if constexpr (kind == LabelKind::sync)
        return sync_text(code);
    else {
        static_assert(kind == LabelKind::kbd_track_low || kind == LabelKind::kbd_track_high,
                      "the report shows no label of this kind through a memo");
        return kbd_track_mode_text(code, 0);
    }
}

// Answers the label of the named field or part of a program record, of an oscillator block at
// its place, or of a drum entry.
template <FieldName Name>
OUT_INLINE OutLabel program_field_text(const std::uint8_t* record)
{
    constexpr ModelRead read = model_read(program_record_layout, Name.field(), Name.part());
    return model_label_text<read>(read_model<read>(record), FieldPlace::record);
}

template <FieldName Name>
OUT_INLINE OutLabel osc_field_text(const std::uint8_t* block, FieldPlace place)
{
    constexpr ModelRead read = model_read(osc_block_layout, Name.field(), Name.part());
    return model_label_text<read>(read_model<read>(block), place);
}

template <FieldName Name>
OUT_INLINE OutLabel drum_field_text(const std::uint8_t* entry)
{
    constexpr ModelRead read = model_read(drum_entry_layout, Name.field(), Name.part());
    return model_label_text<read>(read_model<read>(entry), FieldPlace::record);
}

}  // namespace pcgdump
