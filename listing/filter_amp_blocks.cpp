/*
 * Prints the filter and amp settings of one oscillator block as fixed-layout report lines. Both
 * printers look fields up by model name in the same block bytes and pass one local cursor through
 * all their lines, committing it once at the end. They share a helper for the time lines, which
 * each calls first for keyboard tracking and then for velocity.
 */
#include "format/model_read.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// Prints a time line: the time and the signs of its modulation of the four envelope times.
void print_time_line(OutCursor& lines, std::uint8_t time, int signs)
{
    const TimeSigns sign = time_signs(signs);
    // The signs are matched to their labels by position alone, so sign.sign must run AT, DT, ST,
    // RT.
    out_printf(lines, "           Time=%02d  AT:%c DT:%c ST:%c RT:%c\n", time, sign.sign[0],
               sign.sign[1], sign.sign[2], sign.sign[3]);
}

}  // namespace

void print_filter_block(const std::uint8_t* b, FieldPlace place)
{
    OutCursor lines = out_cursor();
    out_printf(lines, "Cutoff=%02d  EG Intensity=%02d  Color=%02d\n", osc_field<"vdf_cutoff">(b),
               osc_field<"vdf_eg_intensity">(b), osc_field<"vdf_color">(b));
    // The sign counts towards the width of three: 5 prints as +05 and -12 as -12. Only the label
    // lookups take the place, since a note's octave depends on it.
    out_printf(lines, "KBD Track: Amount=%+03d     Key=%-3s %s\n", osc_field<"vdf_kbd_amount">(b),
               osc_field_text<"vdf_kbd_key">(b, place),
               osc_field_text<"kbd_track_modes.vdf_mode">(b, place));
    print_time_line(lines, osc_field<"vdf_kbd_time">(b), osc_field<"vdf_kbd_time_signs">(b));
    out_printf(lines, "Vel.Sense: Amount=%+03d       Color=%+03d\n", osc_field<"vdf_vel_amount">(b),
               osc_field<"vdf_vel_color">(b));
    print_time_line(lines, osc_field<"vdf_vel_time">(b), osc_field<"vdf_vel_time_signs">(b));
    out_printf(lines, "AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d R%+03d\n",
               osc_field<"vdf_eg_at">(b), osc_field<"vdf_eg_a">(b), osc_field<"vdf_eg_dt">(b),
               osc_field<"vdf_eg_b">(b), osc_field<"vdf_eg_st">(b), osc_field<"vdf_eg_s">(b),
               osc_field<"vdf_eg_rt">(b), osc_field<"vdf_eg_r">(b));
    // Must stay behind the last line printed through this cursor.
    out_commit(lines);
}

void print_amp_block(const std::uint8_t* b, FieldPlace place)
{
    OutCursor lines = out_cursor();
    out_printf(lines, "KBD Track: Amount=%+03d     Key=%-3s %s\n", osc_field<"vda_kbd_amount">(b),
               osc_field_text<"vda_kbd_key">(b, place),
               osc_field_text<"kbd_track_modes.vda_mode">(b, place));
    print_time_line(lines, osc_field<"vda_kbd_time">(b), osc_field<"vda_kbd_time_signs">(b));
    out_printf(lines, "Vel.Sense: Amount=%+03d\n", osc_field<"vda_vel_amount">(b));
    print_time_line(lines, osc_field<"vda_vel_time">(b), osc_field<"vda_vel_time_signs">(b));
    // Unlike the filter's envelope line, this one ends at RT, with no level after it.
    out_printf(lines, "AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d\n",
               osc_field<"vda_eg_at">(b), osc_field<"vda_eg_a">(b), osc_field<"vda_eg_dt">(b),
               osc_field<"vda_eg_b">(b), osc_field<"vda_eg_st">(b), osc_field<"vda_eg_s">(b),
               osc_field<"vda_eg_rt">(b));
    out_commit(lines);
}

}  // namespace pcgdump
