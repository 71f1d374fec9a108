// A field of the model named in code: a field, or a part of a bit field as "field.part"
// ("mg_flags.wave"), named as the model names it and found while the program is compiled (a
// name the model does not hold stops the build), then read with the field's own type, mask and
// shift, or the part's own. Each read is worked out whole at compile time: a named read costs
// what a load of its byte and its shift and mask cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/byte_order.h"
#include "format/field_model.h"
#include "format/record_walk.h"

namespace pcgdump {

// A field's name as a template argument: "name", or "name.part" for a part of a bit field.
template <std::size_t N>
struct FieldName {
    // Public, as a template argument's members are.
    char text[N] = {};  // NOLINT(misc-non-private-member-variables-in-classes)

    // Implicit on purpose: a read names its field as a plain string literal.
    // cppcheck-suppress noExplicitConstructor
    consteval FieldName(const char (&name)[N])  // NOLINT(*-explicit-*)
    {
        for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
    }

    // Answers where the dot stands, or the name's length where it has none; a loop of its own,
    // since a library search is no constant expression in a sanitizer's build.
    [[nodiscard]] constexpr std::size_t dot() const
    {
        std::size_t at = 0;
        while (at + 1 < N && text[at] != '.') ++at;
        return at;
    }

    // The field's name, up to the dot.
    [[nodiscard]] constexpr std::string_view field() const { return {text, dot()}; }

    // The part's name, behind the dot, or empty.
    [[nodiscard]] constexpr std::string_view part() const
    {
        const std::size_t at = dot();
        return at + 1 < N ? std::string_view{text + at + 1, N - 2 - at} : std::string_view{};
    }
};

// What reading a named field or part takes, as the model has it.
struct ModelRead {
    int offset;          // the field's byte, from the record or block's first byte
    FieldType type;      // how its bytes are read
    std::uint8_t mask;   // the field's bits after the shift, or the part's
    std::uint8_t shift;  // the field's shift, or the part's
    bool is_part;        // a part of a bit field, read as its kind says
    PartKind kind;       // the part's kind
    LabelKind label;     // the field's label, or the part's
    int octave;          // a note's octave offset in the record or osc1
    int octave_osc2;     // and in osc2
};

// Answers the read of a field, or of a part of a bit field, of a layout; a name the model does
// not hold stops the build.
consteval ModelRead model_read(const RecordLayout& layout, std::string_view field,
                               std::string_view part)
{
    const Field& f = model_field(layout, field);
    if (part.empty())
        return ModelRead{f.offset,         f.type,  f.mask,   f.shift,      false,
                         PartKind::number, f.label, f.octave, f.octave_osc2};
    for (const FieldPart& p : f.parts)
        if (part == p.name)
            return ModelRead{f.offset, FieldType::bits, p.mask, p.shift, true,
                             p.kind,   p.label,         0,      0};
    throw "the field model's bit field has no part of this name";  // NOLINT(*-exception-baseclass)
}

// Reads a field as its type says: a byte, a signed byte, a 16-bit number, a bit field's whole
// byte; a masked byte shifted down; a part of a bit field, a flag as 0 or 1, a number as its
// bits shifted down. The types are those of the bytes, so that a number prints as its type
// does.
template <ModelRead R>
OUT_INLINE auto read_model(const std::uint8_t* base)
{
    const std::uint8_t* const p = base + R.offset;
    if constexpr (R.is_part) {
        static_assert(R.kind != PartKind::sign, "a sign is read by its segment, not as a number");
        if constexpr (R.kind == PartKind::flag)
            return (*p & R.mask) != 0 ? 1 : 0;
        else
            return (*p >> R.shift) & R.mask;
    } else if constexpr (R.type == FieldType::u8) {
        if constexpr (R.mask == 0xFF && R.shift == 0)
            return u8(p);
        else
            return (u8(p) >> R.shift) & R.mask;
    } else if constexpr (R.type == FieldType::bits) {
        return u8(p);
    } else if constexpr (R.type == FieldType::s8) {
        return s8(p);
    } else if constexpr (R.type == FieldType::u16le) {
        return le16(p);
    } else {
        static_assert(R.type == FieldType::s16le, "a read names a field that holds a number");
        return le16s(p);
    }
}

// Reads the named field of a program record, of an oscillator block, or of a drum entry.
template <FieldName Name>
OUT_INLINE auto program_field(const std::uint8_t* record)
{
    return read_model<model_read(program_record_layout, Name.field(), Name.part())>(record);
}

template <FieldName Name>
OUT_INLINE auto osc_field(const std::uint8_t* block)
{
    return read_model<model_read(osc_block_layout, Name.field(), Name.part())>(block);
}

template <FieldName Name>
OUT_INLINE auto drum_field(const std::uint8_t* entry)
{
    return read_model<model_read(drum_entry_layout, Name.field(), Name.part())>(entry);
}

}  // namespace pcgdump
