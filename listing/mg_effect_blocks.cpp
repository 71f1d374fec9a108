#include "format/pcg_format.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

void print_mg_block(const ProgramRecord& r)
{
    OutCursor lines = out_cursor();
    const std::uint8_t flags = mg_flags(r);
    out_printf(lines, "VDFMG %s  Freq=%02d DL%02d I:%02d\n", mg_wave_text(flags & 0x1F), mg_freq(r),
               mg_delay(r), mg_intensity(r));
    out_printf(lines, "      OSC:%s        AT%02d JS%02d S:%s\n", on_off_text((flags >> 5) & 1),
               mg_at(r), mg_js(r), sync_text((flags >> 7) & 1));
    out_printf(lines, "\n");
    out_printf(lines, "Pitch Bend: Joystick=%+03d Aftertouch=%+03d\n", bend_joystick(r),
               bend_aftertouch(r));
    out_printf(lines, "    Cutoff: Joystick=%+03d Aftertouch=%+03d\n", cutoff_joystick(r),
               cutoff_aftertouch(r));
    out_printf(lines, "     Level: Aftertouch=%+03d\n", level_aftertouch(r));
    out_commit(lines);
}

void print_effect_block(const ProgramRecord& r)
{
    OutCursor lines = out_cursor();
    // Either of an effect's two switch bits turns it on; they are handed on masked, unshifted.
    out_printf(lines, "FX1 %02d:%-13s:%s Mod:%-5s I:%+03d\n", fx1_type(r), effect_text(fx1_type(r)),
               on_off_text(fx_switches(r) & 3), mod_source_text(fx1_mod_source(r)),
               fx1_mod_intensity(r));
    out_printf(lines, "each effect has own params\n");
    out_printf(lines, "\n");
    out_printf(lines, "FX2 %02d:%-13s:%s Mod:%-5s I:%+03d\n", fx2_type(r), effect_text(fx2_type(r)),
               on_off_text(fx_switches(r) & 12), mod_source_text(fx2_mod_source(r)),
               fx2_mod_intensity(r));
    out_printf(lines, "each effect has own params\n");
    // The effects' pan settings are not decoded: the line is the same for every program.
    out_printf(lines, "[ %9s ] C Pan = %02d:%02d  D Pan = %02d:%02d\n", OutString("?????????"), 0,
               0, 0, 0);
    out_commit(lines);
}

}  // namespace pcgdump
