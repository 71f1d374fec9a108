/*
 * Prints the two closing blocks of a program's listing, the modulation and controller settings and
 * then the effects, from one program record. Each function takes a cursor, passes it to every line
 * it prints and commits it once at the end. The caller prints the heading without that cursor, so
 * it has to come before the call.
 */
#include "format/model_read.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

void print_mg_block(const std::uint8_t* r)
{
    OutCursor lines = out_cursor();
    out_printf(lines, "VDFMG %s  Freq=%02d DL%02d I:%02d\n", program_field_text<"mg_flags.wave">(r),
               program_field<"mg_freq">(r), program_field<"mg_delay">(r),
               program_field<"mg_intensity">(r));
    // The six blanks match the width of "VDFMG " above, so that OSC starts under the wave's label.
    out_printf(lines, "      OSC:%s        AT%02d JS%02d S:%s\n",
               program_field_text<"mg_flags.osc">(r), program_field<"mg_at">(r),
               program_field<"mg_js">(r), program_field_text<"mg_flags.sync">(r));
    out_printf(lines, "\n");
    // The sign is always printed and takes one of the three places: 5 gives +05 and -7 gives -07.
    out_printf(lines, "Pitch Bend: Joystick=%+03d Aftertouch=%+03d\n",
               program_field<"bend_joystick">(r), program_field<"bend_aftertouch">(r));
    out_printf(lines, "    Cutoff: Joystick=%+03d Aftertouch=%+03d\n",
               program_field<"cutoff_joystick">(r), program_field<"cutoff_aftertouch">(r));
    out_printf(lines, "     Level: Aftertouch=%+03d\n", program_field<"level_aftertouch">(r));
    out_commit(lines);
}

void print_effect_block(const std::uint8_t* r)
{
    OutCursor lines = out_cursor();
    // Either of an effect's two switch bits turns it on.
    out_printf(lines, "FX1 %02d:%-13s:%s Mod:%-5s I:%+03d\n", program_field<"fx1_type">(r),
               program_field_text<"fx1_type">(r), program_field_text<"fx_switches.fx1_on">(r),
               program_field_text<"fx1_mod_source">(r), program_field<"fx1_mod_intensity">(r));
    out_printf(lines, "each effect has own params\n");
    out_printf(lines, "\n");
    // Short names are padded to 13 characters and short sources to 5, which keeps these columns
    // under those of FX1.
    out_printf(lines, "FX2 %02d:%-13s:%s Mod:%-5s I:%+03d\n", program_field<"fx2_type">(r),
               program_field_text<"fx2_type">(r), program_field_text<"fx_switches.fx2_on">(r),
               program_field_text<"fx2_mod_source">(r), program_field<"fx2_mod_intensity">(r));
    out_printf(lines, "each effect has own params\n");
    // The effects' pan settings are not decoded: the line is the same for every program.
    out_printf(lines, "[ %9s ] C Pan = %02d:%02d  D Pan = %02d:%02d\n", OutString("?????????"), 0,
               0, 0, 0);
    out_commit(lines);
}

}  // namespace pcgdump
