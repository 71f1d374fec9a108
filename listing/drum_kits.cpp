#include <array>
#include <cstddef>
#include <cstring>

#include "format/field_model.h"
#include "format/model_read.h"
#include "format/pcg_format.h"
#include "listing/label_texts.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/out_direct.h"

namespace pcgdump {

namespace {

// How many bytes a drum entry's line shows in hexadecimal, behind its "|".
constexpr std::size_t drum_hex_count = 15;

// The offsets of those bytes, in their order: the bytes of the model's raw fields of the line.
consteval std::array<std::size_t, drum_hex_count> drum_hex_bytes()
{
    std::array<std::size_t, drum_hex_count> offsets{};
    std::size_t count = 0;
    for (const Field& f : drum_entry_fields) {
        if (f.type != FieldType::raw || f.block != ReportBlock::drum_line) continue;
        for (int at = f.offset; at < f.offset + f.width; ++at) {
            if (count == drum_hex_count)
                throw "the drum line shows more bytes than it has room for";
            offsets[count++] = static_cast<std::size_t>(at);
        }
    }
    if (count != drum_hex_count) throw "the drum line shows fewer bytes than it has room for";
    return offsets;
}

constexpr std::array<std::size_t, drum_hex_count> drum_shown_bytes = drum_hex_bytes();

// The longest line print_drum_entry lays down itself, with what its last moves store beyond it.
constexpr std::size_t drum_line_room = 192;

// Prints the line of one drum entry at its slot in the kit, the line end included: the text of
// "#%02d  " (or "---" for no sound) "%03d   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ", the
// entry's other bytes in hexadecimal and a line end, each piece written straight into the
// buffer, since the drum kits are a third of a report's lines. Each of the four labels is
// shorter than out_string_allowance for every code (the label library's buffers are that
// small), so each is laid down in one move.
void print_drum_line(const std::uint8_t* entry, std::int32_t slot)
{
    // Bytes 6, 8 and 9 are shown above and are not repeated here; the others go out as one run.
    // Gathered byte by byte: a wide load across the stores that made the entry waits for them.
    std::uint8_t shown[drum_hex_count];
    for (std::size_t position = 0; position < sizeof shown; ++position)
        shown[position] = entry[drum_shown_bytes[position]];

    const OutLabel note = drum_field_text<"key">(entry);
    const OutLabel ex = drum_field_text<"ex_code">(entry);
    const OutLabel side = drum_field_text<"pan">(entry);
    const OutLabel outputs = drum_field_text<"cd_pair">(entry);
    const auto sound_plus_one = drum_field<"sound_plus_one">(entry);

    char* at = out_room(drum_line_room);
    *at = '#';
    at = out_put_two_digits(at + 1, static_cast<unsigned>(slot));
    at = out_put_literal(at, "  ");
    if (sound_plus_one == 0)
        at = out_put_literal(at, "---");
    else
        at = out_put_int_03(at, static_cast<std::int16_t>(sound_plus_one - 1));
    at = out_put_literal(at, "   ");
    at = out_put_label_left<3>(at, note);
    // "%-04d" of -1: the minus flag overrides the zero flag.
    at = out_put_literal(at, "  -1   L");
    at = out_put_signed_byte(at, drum_field<"level_offset">(entry));
    at = out_put_literal(at, " D");
    at = out_put_signed_byte(at, drum_field<"d_value">(entry));
    *at++ = ' ';
    // The plus flag has no effect on a string.
    at = out_put_label_right<3>(at, ex);
    at = out_put_literal(at, " Pan=");
    at = out_put_label_left<3>(at, side);
    *at++ = ' ';
    at = out_put_label(at, outputs);
    at = out_put_literal(at, " | ");
#pragma GCC unroll 15
    for (std::size_t position = 0; position < sizeof shown; ++position)
        std::memcpy(at + 3 * position, out_hex_triples.text + 4 * std::size_t{shown[position]}, 4);
    at += 3 * sizeof shown;
    *at++ = '\n';
    out_advance(at);
}

}  // namespace

void print_drums_title(const FormSection& section)
{
    out_printf("%d %s of %d drums: \n", section.count / drums_per_kit,
               listing_title<"drums_size">(), drums_per_kit);
    // The remainder is of the byte size, not of the entry count.
    if (section.section.size % drums_per_kit != 0) out_putc(7);
}

void print_kit_heading(std::int32_t kit) { out_printf("DRUMKIT Dr%d\n", kit); }

void print_drum_entry(std::int32_t slot, const std::uint8_t* bytes)
{
    // The entry's bytes, held apart from the block the reader goes on filling.
    std::uint8_t held[drum_entry_size];
    std::memcpy(held, bytes, sizeof held);
    print_drum_line(held, slot);
}

}  // namespace pcgdump
