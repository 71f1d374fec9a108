#include <cstring>
#include <string>

#include "format/field_model.h"
#include "format/model_read.h"
#include "format/pcg_format.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// Where the record's name lies.
constexpr int name_offset = model_field(program_record_layout, "name").offset;

// Prints an empty line and the heading line of the report's block at this place, which names
// the program and its number, so that every block says whose it is. The block's title is the
// model's, its length a constant where it is printed.
template <ReportBlock block, FieldPlace place = FieldPlace::record>
OUT_INLINE void print_block_heading(const ProgramHeading& heading)
{
    constexpr const char* title = block_title(block, place);
    constexpr std::size_t length = std::char_traits<char>::length(title);
    // The precision keeps the unterminated name to its ten bytes.
    out_printf("\nPROG %10.10s %s %s\n", heading.name, heading.label, OutString{title, length});
}

// Prints the oscillator section of a program record: the voice line, each printed
// oscillator's sound, level, pitch envelope and pan, the two oscillators' output pairs (each in
// its own form), and the oscillator envelope.
void print_oscillator_section(const std::uint8_t* r, const ProgramHeading& heading, bool drum,
                              bool is_double)
{
    const std::uint8_t* const osc1 = r + osc1_offset;
    const std::uint8_t* const osc2 = r + osc2_offset;
    print_block_heading<ReportBlock::oscillator>(heading);
    OutCursor lines = out_cursor();
    out_printf(lines, "%s %s  Hold %s  %sphonic\n",
               drum        ? OutString("Drum")
               : is_double ? OutString("Double")
                           : OutString("Single"),
               drum ? OutString("") : OutString("Oscillator"),
               program_field<"voice_flags.hold">(r) != 0 ? OutString("On ") : OutString("Off"),
               program_field<"voice_flags.mono">(r) != 0 ? OutString("Mono") : OutString("Poly"));
    out_printf(lines, "%03d: %10s L%02d %2d' PEG%+03d Pan=%s\n", program_field<"osc1_sound">(r),
               program_field_text<"osc1_sound">(r), osc_field<"level">(osc1), 0,
               osc_field<"peg">(osc1), osc_field_text<"pan">(osc1, FieldPlace::osc1));
    out_printf(lines, "                              %s\n",
               osc_field_text<"outputs">(osc1, FieldPlace::osc1));
    if (is_double) {
        out_printf(lines, "%03d: %10s L%02d %2d' PEG%+03d Pan=%s\n", program_field<"osc2_sound">(r),
                   program_field_text<"osc2_sound">(r), osc_field<"level">(osc2), 0,
                   osc_field<"peg">(osc2), osc_field_text<"pan">(osc2, FieldPlace::osc2));
        out_printf(lines, "Intvl=%+03d Detune=%+03d Delay=%02d C=%d  D=%d\n",
                   program_field<"interval">(r), program_field<"detune">(r),
                   program_field<"delay">(r), osc_field<"outputs.c">(osc2),
                   osc_field<"outputs.d">(osc2));
    }
    // "L" is stored behind "T" but printed before it.
    out_printf(lines, "S%+03d AT%02d A%+03d DT%02d RT%02d R%+03d L%+03d T%+03d\n",
               program_field<"osc_eg_s">(r), program_field<"osc_eg_at">(r),
               program_field<"osc_eg_a">(r), program_field<"osc_eg_dt">(r),
               program_field<"osc_eg_rt">(r), program_field<"osc_eg_r">(r),
               program_field<"osc_eg_l">(r), program_field<"osc_eg_t">(r));
    out_commit(lines);
}

}  // namespace

ProgramHeading program_heading(const std::uint8_t* record, std::int32_t index)
{
    // The name is not terminated: ten bytes at most, a NUL ends it early.
    const char* const text =
        reinterpret_cast<const char*>(record + name_offset);  // NOLINT(*-reinterpret-cast)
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
    out_printf("%d %s: \n", section.count, listing_title<"programs_size">());
}

void print_program(std::int32_t index, const std::uint8_t* bytes)
{
    // A copy of the record's bytes, whose name a terminal is shown with its control bytes
    // masked.
    std::uint8_t record[program_record_size];
    std::memcpy(record, bytes, sizeof record);
    if (out_masks_control_bytes)
        mask_control_bytes(
            reinterpret_cast<char*>(record + name_offset),  // NOLINT(*-reinterpret-cast)
            program_name_size);
    const std::uint8_t* const r = record;
    const ProgramKind kind = program_kind(index, r);
    // The drum programs have one oscillator whatever the record says.
    const bool drum = kind == ProgramKind::drum;
    const bool is_double = kind == ProgramKind::double_osc;

    const ProgramHeading heading = program_heading(r, index);
    print_oscillator_section(r, heading, drum, is_double);
    print_block_heading<ReportBlock::vdf, FieldPlace::osc1>(heading);
    print_filter_block(r + osc1_offset, FieldPlace::osc1);
    if (is_double) {
        print_block_heading<ReportBlock::vdf, FieldPlace::osc2>(heading);
        print_filter_block(r + osc2_offset, FieldPlace::osc2);
    }
    print_block_heading<ReportBlock::vda, FieldPlace::osc1>(heading);
    print_amp_block(r + osc1_offset, FieldPlace::osc1);
    if (is_double) {
        print_block_heading<ReportBlock::vda, FieldPlace::osc2>(heading);
        print_amp_block(r + osc2_offset, FieldPlace::osc2);
    }
    // There is no block 6.
    print_block_heading<ReportBlock::mg_js>(heading);
    print_mg_block(r);
    print_block_heading<ReportBlock::effect>(heading);
    print_effect_block(r);
}

}  // namespace pcgdump
