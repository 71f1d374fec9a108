#include <cstring>

#include "format/pcg_format.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// Prints the oscillator section of a program record: the voice line, each printed
// oscillator's sound, level, pitch envelope and pan, the two oscillators' output pairs (each in
// its own form), and the oscillator envelope.
void print_oscillator_section(const ProgramRecord& r, const ProgramHeading& heading, bool drum,
                              bool is_double)
{
    const std::uint8_t voice = voice_flags(r);
    print_program_heading(heading, "1: OSCILLATOR");
    OutCursor lines = out_cursor();
    out_printf(lines, "%s %s  Hold %s  %sphonic\n",
               drum        ? OutString("Drum")
               : is_double ? OutString("Double")
                           : OutString("Single"),
               drum ? OutString("") : OutString("Oscillator"),
               (voice & 0x02) != 0 ? OutString("On ") : OutString("Off"),
               (voice & 0x01) != 0 ? OutString("Mono") : OutString("Poly"));
    out_printf(lines, "%03d: %10s L%02d %2d' PEG%+03d Pan=%s\n", osc1_sound(r),
               sound_text(osc1_sound(r)), level(r.osc1), 0, peg(r.osc1), pan_text(pan(r.osc1)));
    out_printf(lines, "                              %s\n", cd_byte_text(outputs(r.osc1), 1));
    if (is_double) {
        out_printf(lines, "%03d: %10s L%02d %2d' PEG%+03d Pan=%s\n", osc2_sound(r),
                   sound_text(osc2_sound(r)), level(r.osc2), 0, peg(r.osc2), pan_text(pan(r.osc2)));
        out_printf(lines, "Intvl=%+03d Detune=%+03d Delay=%02d C=%d  D=%d\n", interval(r),
                   detune(r), delay(r), outputs(r.osc2) & 0x0F, outputs(r.osc2) >> 4);
    }
    // "L" is stored behind "T" but printed before it.
    out_printf(lines, "S%+03d AT%02d A%+03d DT%02d RT%02d R%+03d L%+03d T%+03d\n", osc_eg_s(r),
               osc_eg_at(r), osc_eg_a(r), osc_eg_dt(r), osc_eg_rt(r), osc_eg_r(r), osc_eg_l(r),
               osc_eg_t(r));
    out_commit(lines);
}

}  // namespace

ProgramHeading program_heading(const ProgramRecord& record, std::int32_t index)
{
    // The name is not terminated: ten bytes at most, a NUL ends it early.
    const char* const text = name(record);
    const void* const nul = std::memchr(text, '\0', program_name_size);
    const std::size_t length = nul != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(nul) - text)
                                   : program_name_size;
    // The record is longer than a label's allowance, which the formatter may read of the name.
    static_assert(program_record_size >= out_string_allowance);
    return ProgramHeading{OutLabel{text, length}, program_label_text(index)};
}

void print_programs_title(const FormSection& section)
{
    out_printf("%d PROGRAM DATA: \n", section.count);
}

void print_program(std::int32_t index, const std::uint8_t* bytes)
{
    // The record's bytes, aligned for the accessors; the name leads the record's head.
    ProgramRecord record;
    std::memcpy(&record, bytes, sizeof record);
    if (out_masks_control_bytes)
        mask_control_bytes(reinterpret_cast<char*>(record.head),  // NOLINT(*-reinterpret-cast)
                           program_name_size);
    // The drum programs have one oscillator whatever the record says.
    const bool drum = index >= normal_program_count;
    const bool is_double = !drum && osc_mode(record) != 0;

    const ProgramHeading heading = program_heading(record, index);
    print_oscillator_section(record, heading, drum, is_double);
    print_program_heading(heading, "2: VDF 1");
    print_filter_block(&record.osc1, -2);
    if (is_double) {
        print_program_heading(heading, "3: VDF 2");
        print_filter_block(&record.osc2, +1);
    }
    print_program_heading(heading, "4: VDA 1");
    print_amp_block(&record.osc1, -1);
    if (is_double) {
        print_program_heading(heading, "5: VDA 2");
        print_amp_block(&record.osc2, +1);
    }
    // There is no block 6.
    print_program_heading(heading, "7: VDF MG/JS");
    print_mg_block(record);
    print_program_heading(heading, "8: EFFECT");
    print_effect_block(record);
}

}  // namespace pcgdump
