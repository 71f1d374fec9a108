// The three envelopes of a program as small SVG plots. A line's points are the stored values
// themselves: across, the stored times added up; up, the stored levels. The plot's view box
// scales them to the frame, so that the page claims no conversion to seconds or to any unit.
#include <span>

#include "format/program_label.h"
#include "format/record_walk.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// How far across the part of an envelope that lasts while the key is held is drawn, in the
// units of the stored times.
constexpr int held_width = 50;

// One stage of an envelope: a time and the level it reaches. A stage without a time is the
// hold, which keeps the level; a stage without a level goes to level 0.
struct EnvelopeStage {
    const Field* time;
    const Field* level;
};

// An envelope as the file stores it: the fields of its stages, in the record or in an
// oscillator block.
struct EnvelopeShape {
    const char* title;   // the plot's title
    const Field* start;  // the level it starts from, or none for 0
    std::span<const EnvelopeStage> stages;
    bool of_oscillator;  // its fields lie in each oscillator's block
};

constexpr const RecordLayout& prog = program_record_layout;
constexpr const RecordLayout& osc = osc_block_layout;

// From S, AT to A, DT to 0, held, RT to R.
constexpr EnvelopeStage pitch_stages[] = {
    {&model_field(prog, "osc_eg_at"), &model_field(prog, "osc_eg_a")},
    {&model_field(prog, "osc_eg_dt"), nullptr},
    {nullptr, nullptr},
    {&model_field(prog, "osc_eg_rt"), &model_field(prog, "osc_eg_r")},
};

// From 0, AT to A, DT to B, ST to S, held, RT to R.
constexpr EnvelopeStage filter_stages[] = {
    {&model_field(osc, "vdf_eg_at"), &model_field(osc, "vdf_eg_a")},
    {&model_field(osc, "vdf_eg_dt"), &model_field(osc, "vdf_eg_b")},
    {&model_field(osc, "vdf_eg_st"), &model_field(osc, "vdf_eg_s")},
    {nullptr, nullptr},
    {&model_field(osc, "vdf_eg_rt"), &model_field(osc, "vdf_eg_r")},
};

// From 0, AT to A, DT to B, ST to S, held, RT to 0.
constexpr EnvelopeStage amp_stages[] = {
    {&model_field(osc, "vda_eg_at"), &model_field(osc, "vda_eg_a")},
    {&model_field(osc, "vda_eg_dt"), &model_field(osc, "vda_eg_b")},
    {&model_field(osc, "vda_eg_st"), &model_field(osc, "vda_eg_s")},
    {nullptr, nullptr},
    {&model_field(osc, "vda_eg_rt"), nullptr},
};

constexpr EnvelopeShape envelope_shapes[] = {
    {"Pitch envelope", &model_field(prog, "osc_eg_s"), pitch_stages, false},
    {"Filter envelope (VDF)", nullptr, filter_stages, true},
    {"Amplifier envelope (VDA)", nullptr, amp_stages, true},
};

constexpr const Field& osc1_field = model_field(prog, "osc1");
constexpr const Field& osc2_field = model_field(prog, "osc2");

// One line of a plot: the bytes its fields are read from and how it is drawn.
struct EnvelopeLine {
    const std::uint8_t* base;
    const char* style;  // the second oscillator's class, a colour and a dash pattern of its own
    const char* name;   // as the title calls it
    const char* drawn;  // how the caption tells the second line from the first: ", dashed"
};

// Answers the level a stage reaches, or that the envelope starts from.
int level_of(const Field* level, const std::uint8_t* base)
{
    return level != nullptr ? static_cast<int>(field_value(*level, base)) : 0;
}

// Answers how far across the envelope's line ends.
int line_length(const EnvelopeShape& shape, const std::uint8_t* base)
{
    int across = 0;
    for (const EnvelopeStage& stage : shape.stages)
        across +=
            stage.time != nullptr ? static_cast<int>(field_value(*stage.time, base)) : held_width;
    return across;
}

// Writes the points of the envelope's line: the stored times added up, the stored levels.
void print_points(const EnvelopeShape& shape, const std::uint8_t* base)
{
    int across = 0;
    int level = level_of(shape.start, base);
    out_printf("%d,%d", across, level);
    for (const EnvelopeStage& stage : shape.stages) {
        if (stage.time == nullptr) {
            across += held_width;
        } else {
            across += static_cast<int>(field_value(*stage.time, base));
            level = level_of(stage.level, base);
        }
        out_printf(" %d,%d", across, level);
    }
}

// Writes the envelope's stored times and levels in the order they are drawn, each after its
// label as the report names it, "S -99, AT 31, A -81, DT 29, RT 50, R -16"; the plot shows
// where the key is held.
void print_words(const EnvelopeShape& shape, const std::uint8_t* base)
{
    const char* separator = "";
    const auto print_value = [&](const Field& field) {
        out_printf("%s", separator);
        separator = ", ";
        html_text(field.report_label);
        out_printf(" ");
        print_field_number(field, base);
    };
    if (shape.start != nullptr) print_value(*shape.start);
    for (const EnvelopeStage& stage : shape.stages) {
        if (stage.time != nullptr) print_value(*stage.time);
        if (stage.level != nullptr) print_value(*stage.level);
    }
}

// Writes one plot: a figure with its SVG and a caption that says the envelope in words, the
// stored values of every line, so that the panel's tables need not list them again. The style
// sheet draws the frame and turns the plot upright; the view box holds the stored levels, -128
// to 127, and the longest line's stored times.
void print_plot(const EnvelopeShape& shape, std::span<const EnvelopeLine> lines)
{
    int across = 1;
    for (const EnvelopeLine& line : lines) {
        const int length = line_length(shape, line.base);
        if (length > across) across = length;
    }
    out_printf(
        "<figure><svg viewBox=\"0 -128 %d 256\" preserveAspectRatio=none "
        "aria-hidden=true>",
        across);
    for (const EnvelopeLine& line : lines) {
        out_printf("<polyline%s points=\"", line.style);
        print_points(shape, line.base);
        out_printf("\"/>");
    }
    out_printf("</svg><figcaption><b>");
    html_text(shape.title);
    out_printf("</b> ");
    const char* separator = "";
    for (const EnvelopeLine& line : lines) {
        html_text(separator);
        if (lines.size() > 1) {
            html_text(line.name);
            html_text(line.drawn);
            out_printf(": ");
        }
        print_words(shape, line.base);
        separator = "; ";
    }
    out_printf("</figcaption></figure>\n");
}

}  // namespace

bool plotted_field(const Field& field)
{
    for (const EnvelopeShape& shape : envelope_shapes) {
        if (shape.start == &field) return true;
        for (const EnvelopeStage& stage : shape.stages)
            if (stage.time == &field || stage.level == &field) return true;
    }
    return false;
}

void print_envelope_plots(const std::uint8_t* record, ProgramKind kind)
{
    const EnvelopeLine record_line[] = {{record, "", "program", ""}};
    const EnvelopeLine osc_lines[] = {
        {record + osc1_field.offset, "", "osc 1", ""},
        {record + osc2_field.offset, " class=o2", "osc 2", ", dashed"}};
    // The second oscillator's line is drawn where the report shows its blocks.
    const std::size_t oscillators = field_shown(osc2_field, FieldPlace::osc2, kind) ? 2 : 1;
    out_printf("<div class=plots>\n");
    for (const EnvelopeShape& shape : envelope_shapes) {
        if (shape.of_oscillator)
            print_plot(shape, std::span(osc_lines, oscillators));
        else
            print_plot(shape, record_line);
    }
    out_printf("</div>\n");
}

}  // namespace pcgdump
