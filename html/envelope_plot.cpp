// The three envelopes of a program as small SVG plots. A line's points are the stored values
// themselves: across, the stored times added up; up, the stored levels. The plot's transform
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

// The frame of the lines, in the plot's pixels: the levels -128 to 127 fill its height at half
// a pixel each, with level 0 on the middle line.
constexpr int frame_left = 48;
constexpr int frame_top = 38;
constexpr int frame_width = 280;
constexpr int frame_height = 128;
constexpr int zero_line = frame_top + frame_height / 2;
constexpr int frame_bottom = frame_top + frame_height;
constexpr int plot_height = frame_bottom + 38;  // the time axis's numbers and label below it

// One stage of an envelope: a time and the level it reaches. A stage without a time is the
// hold, which keeps the level; a stage without a level goes to level 0.
struct EnvelopeStage {
    const Field* time;
    const Field* level;
};

// An envelope as the file stores it: the fields of its stages, in the record or in an
// oscillator block.
struct EnvelopeShape {
    const char* kind;    // the figure's class: pitch, filter or amp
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
    {"pitch", "Pitch envelope", &model_field(prog, "osc_eg_s"), pitch_stages, false},
    {"filter", "Filter envelope (VDF)", nullptr, filter_stages, true},
    {"amp", "Amplifier envelope (VDA)", nullptr, amp_stages, true},
};

constexpr const Field& osc1_field = model_field(prog, "osc1");
constexpr const Field& osc2_field = model_field(prog, "osc2");

// One line of a plot: the bytes its fields are read from and how it is drawn.
struct EnvelopeLine {
    const std::uint8_t* base;
    const char* style;  // osc1 or osc2: a colour and a dash pattern of its own
    const char* name;   // as the legend and the title call it
    const char* drawn;  // how the title tells it from the other line: "solid" or "dashed"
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

// Writes the envelope in words, as its title gives it to a screen reader.
void print_words(const EnvelopeShape& shape, const std::uint8_t* base)
{
    out_printf("from ");
    if (shape.start != nullptr) {
        html_text(shape.start->report_label);
        out_printf(" ");
        print_field_number(*shape.start, base);
    } else {
        out_printf("0");
    }
    for (const EnvelopeStage& stage : shape.stages) {
        if (stage.time == nullptr) {
            out_printf(", held");
            continue;
        }
        out_printf(", ");
        html_text(stage.time->report_label);
        out_printf(" ");
        print_field_number(*stage.time, base);
        if (stage.level == nullptr) {
            out_printf(" to 0");
        } else {
            out_printf(" to ");
            html_text(stage.level->report_label);
            out_printf(" ");
            print_field_number(*stage.level, base);
        }
    }
}

// Writes the frame, the axes and their labels of a plot whose lines end at most `across`.
void print_axes(const char* title, int across)
{
    out_printf("<text class=\"title\" x=\"%d\" y=\"16\">", frame_left);
    html_text(title);
    out_printf("</text>\n");
    out_printf("<rect class=\"frame\" x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\"/>\n", frame_left,
               frame_top, frame_width, frame_height);
    out_printf("<line class=\"zero\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\"/>\n", frame_left,
               zero_line, frame_left + frame_width, zero_line);
    out_printf(
        "<text x=\"44\" y=\"%d\" text-anchor=\"end\">127</text>"
        "<text x=\"44\" y=\"%d\" text-anchor=\"end\">0</text>"
        "<text x=\"44\" y=\"%d\" text-anchor=\"end\">-128</text>\n",
        frame_top + 4, zero_line + 4, frame_bottom);
    out_printf(
        "<text x=\"%d\" y=\"%d\">0</text><text x=\"%d\" y=\"%d\" "
        "text-anchor=\"end\">%d</text>\n",
        frame_left, frame_bottom + 14, frame_left + frame_width, frame_bottom + 14, across);
    out_printf(
        "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">time: the stored times, added "
        "up</text>\n",
        frame_left + frame_width / 2, frame_bottom + 30);
    out_printf(
        "<text x=\"12\" y=\"%d\" text-anchor=\"middle\" transform=\"rotate(-90 12 %d)\">"
        "level, as stored</text>\n",
        zero_line, zero_line);
}

// Writes a legend that tells the lines apart, for a plot of two, between the title and the
// frame.
void print_legend(std::span<const EnvelopeLine> lines)
{
    int x = frame_left;
    for (const EnvelopeLine& line : lines) {
        out_printf(
            "<line class=\"line %s\" x1=\"%d\" y1=\"26\" x2=\"%d\" y2=\"26\"/>"
            "<text x=\"%d\" y=\"30\">",
            line.style, x, x + 22, x + 26);
        html_text(line.name);
        out_printf("</text>\n");
        x += 70;
    }
}

// Writes one plot: a figure with its SVG, whose title says the envelope in words, and a
// caption that says what the axes hold.
void print_plot(const EnvelopeShape& shape, std::span<const EnvelopeLine> lines, std::int32_t index)
{
    int across = 1;
    for (const EnvelopeLine& line : lines) {
        const int length = line_length(shape, line.base);
        if (length > across) across = length;
    }
    out_printf(
        "<figure class=\"plot %s\">\n<svg width=\"340\" height=\"%d\" viewBox=\"0 0 340 "
        "%d\" role=\"img\">\n<title>",
        shape.kind, plot_height, plot_height);
    html_text(shape.title);
    out_printf(" of ");
    html_text(program_label(index));
    out_printf(": ");
    const char* separator = "";
    for (const EnvelopeLine& line : lines) {
        if (lines.size() > 1) {
            html_text(separator);
            html_text(line.name);
            out_printf(", ");
            html_text(line.drawn);
            out_printf(" line, ");
        }
        print_words(shape, line.base);
        separator = "; ";
    }
    out_printf("</title>\n");
    print_axes(shape.title, across);
    if (lines.size() > 1) print_legend(lines);

    // The scale that fits the longest line to the frame, in millionths: the points stay the
    // stored values, and no number on the page is rounded but this one.
    const long scale = long{frame_width} * 1000000 / across;
    out_printf("<g transform=\"translate(%d %d) scale(%ld.%06ld -0.5)\">\n", frame_left, zero_line,
               scale / 1000000, scale % 1000000);
    for (const EnvelopeLine& line : lines) {
        out_printf("<polyline class=\"line %s\" points=\"", line.style);
        print_points(shape, line.base);
        out_printf("\"/>\n");
    }
    out_printf(
        "</g>\n</svg>\n<figcaption>Times and levels as the file stores them, not "
        "seconds; the held part is drawn %d wide.</figcaption>\n</figure>\n",
        held_width);
}

}  // namespace

void print_envelope_plots(std::int32_t index, const std::uint8_t* record, ProgramKind kind)
{
    const EnvelopeLine record_line[] = {{record, "osc1", "program", "solid"}};
    const EnvelopeLine osc_lines[] = {{record + osc1_field.offset, "osc1", "osc 1", "solid"},
                                      {record + osc2_field.offset, "osc2", "osc 2", "dashed"}};
    // The second oscillator's line is drawn where the report shows its blocks.
    const std::size_t oscillators = field_shown(osc2_field, FieldPlace::osc2, kind) ? 2 : 1;
    out_printf("<div class=\"plots\">\n");
    for (const EnvelopeShape& shape : envelope_shapes) {
        if (shape.of_oscillator)
            print_plot(shape, std::span(osc_lines, oscillators), index);
        else
            print_plot(shape, record_line, index);
    }
    out_printf("</div>\n");
}

}  // namespace pcgdump
