/*
 * Turns the filter and amplifier settings of one oscillator into fixed-width lines of the listing.
 * Both block printers take a cursor from out_cursor, pass it by reference through out_printf and
 * print_time_line so that the lines follow one another, and commit it at the end. Note names,
 * tracking modes and time signs come through the memos of label_texts.h, and the caller prints the
 * block's heading beforehand.
 */
#include "format/pcg_format.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// Prints a time line: the time and the signs of its modulation of the four envelope times.
void print_time_line(OutCursor& lines, std::uint8_t time, int signs)
{
    const TimeSigns sign = time_signs(signs);
    out_printf(lines, "           Time=%02d  AT:%c DT:%c ST:%c RT:%c\n", time, sign.sign[0],
               sign.sign[1], sign.sign[2], sign.sign[3]);
}

}  // namespace

void print_filter_block(const OscBlock* block, int octave_offset)
{
    const OscBlock& b = *block;
    OutCursor lines = out_cursor();
    out_printf(lines, "Cutoff=%02d  EG Intensity=%02d  Color=%02d\n", vdf_cutoff(b),
               vdf_eg_intensity(b), vdf_color(b));
    // Masking to bits 0-1 leaves the filter's mode alone as the memo's code: a mode byte of 0x21
    // is looked up as 1 here, but as 0x21 with the high field in print_amp_block.
    out_printf(lines, "KBD Track: Amount=%+03d     Key=%-3s %s\n", vdf_kbd_amount(b),
               note_text(vdf_kbd_key(b), octave_offset),
               kbd_track_mode_text(kbd_track_modes(b) & 3, 0));
    print_time_line(lines, vdf_kbd_time(b), vdf_kbd_time_signs(b));
    out_printf(lines, "Vel.Sense: Amount=%+03d       Color=%+03d\n", vdf_vel_amount(b),
               vdf_vel_color(b));
    print_time_line(lines, vdf_vel_time(b), vdf_vel_time_signs(b));
    out_printf(lines, "AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d R%+03d\n", vdf_eg_at(b),
               vdf_eg_a(b), vdf_eg_dt(b), vdf_eg_b(b), vdf_eg_st(b), vdf_eg_s(b), vdf_eg_rt(b),
               vdf_eg_r(b));
    // Committed before returning, because the caller prints the next heading without this cursor.
    out_commit(lines);
}

void print_amp_block(const OscBlock* block, int octave_offset)
{
    const OscBlock& b = *block;
    OutCursor lines = out_cursor();
    // The whole mode byte, with the high field selected: bits 4-5 are the amplifier's.
    out_printf(lines, "KBD Track: Amount=%+03d     Key=%-3s %s\n", vda_kbd_amount(b),
               note_text(vda_kbd_key(b), octave_offset),
               kbd_track_mode_text(kbd_track_modes(b), 1));
    print_time_line(lines, vda_kbd_time(b), vda_kbd_time_signs(b));
    out_printf(lines, "Vel.Sense: Amount=%+03d\n", vda_vel_amount(b));
    print_time_line(lines, vda_vel_time(b), vda_vel_time_signs(b));
    out_printf(lines, "AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d\n", vda_eg_at(b),
               vda_eg_a(b), vda_eg_dt(b), vda_eg_b(b), vda_eg_st(b), vda_eg_s(b), vda_eg_rt(b));
    out_commit(lines);
}

}  // namespace pcgdump
