// The field model's names for people as the page writes them at the start of every row,
// escaped while the program is compiled: a panel writes some hundred rows for every program,
// and escaping the same few hundred texts again for each would be most of its work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"
#include "format/record_walk.h"
#include "output/out.h"

namespace pcgdump {

// A text of the page made while compiling, and its length.
struct PageText {
    char text[246];
    std::uint16_t length;
};

namespace model_texts {

// Appends a text as it stands.
consteval void append(PageText& to, const char* text)
{
    for (; *text != '\0'; ++text) {
        if (to.length >= sizeof to.text) throw "a text of the page is too long for its room";
        to.text[to.length++] = *text;
    }
}

// Appends a text of the model as html_text writes it: the characters that markup gives a
// meaning as references. The model's texts are printable ASCII, which a build checks here, so
// that every other byte stands as it is, as html_text leaves it.
consteval void append_escaped(PageText& to, const char* text)
{
    for (; *text != '\0'; ++text) {
        switch (*text) {
        case '&': append(to, "&amp;"); break;
        case '<': append(to, "&lt;"); break;
        case '>': append(to, "&gt;"); break;
        case '"': append(to, "&quot;"); break;
        case '\'': append(to, "&#39;"); break;
        default:
            if (*text < 0x20 || *text > 0x7E) throw "a text of the model is not printable ASCII";
            const char one[2] = {*text, '\0'};
            append(to, one);
            break;
        }
    }
}

// Answers the start of a field's row up to its first value, its header cell with the name for
// people, `<tr><th>TITLE`. The cells' end tags are left out, as HTML allows, for a page of some
// hundred rows a program.
consteval PageText row_head(const char* title)
{
    PageText head{};
    append(head, "<tr><th>");
    append_escaped(head, title);
    return head;
}

// Answers a part's name as it stands before the part's value in its field's row: its name for
// people, a sign's without the word "sign", which the field's name says ("AT" of "AT sign").
consteval PageText part_name(const FieldPart& part)
{
    PageText name{};
    append_escaped(name, part.title);
    constexpr char word[] = " sign";
    constexpr std::size_t word_length = sizeof word - 1;
    if (part.kind == PartKind::sign && name.length > word_length) {
        bool ends = true;
        for (std::size_t i = 0; i < word_length; ++i)
            if (name.text[name.length - word_length + i] != word[i]) ends = false;
        if (ends) name.length = static_cast<std::uint16_t>(name.length - word_length);
    }
    return name;
}

// Answers how many parts the bit fields of a layout hold in all.
consteval std::size_t part_count(const RecordLayout& layout)
{
    std::size_t count = 0;
    for (const Field& f : layout.fields) count += f.parts.size();
    return count;
}

// The heads of a layout's rows: one for each field, in the layout's order, and one for each part
// of its bit fields, those of a field from first_part on.
template <std::size_t fields, std::size_t parts>
struct LayoutHeads {
    PageText field[fields];
    std::uint16_t first_part[fields];
    PageText part[parts > 0 ? parts : 1];
};

// Makes the heads of every row of a layout.
template <const RecordLayout& layout>
consteval auto make_heads()
{
    LayoutHeads<layout.fields.size(), part_count(layout)> heads{};
    std::size_t next_part = 0;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& f = layout.fields[i];
        heads.field[i] = row_head(f.title);
        heads.first_part[i] = static_cast<std::uint16_t>(next_part);
        for (const FieldPart& part : f.parts) heads.part[next_part++] = part_name(part);
    }
    return heads;
}

inline constexpr auto program_heads = make_heads<program_record_layout>();
inline constexpr auto osc_heads = make_heads<osc_block_layout>();

// Answers a field's place in its layout: the record's, or the block's that holds it.
inline std::size_t field_index(const FieldView& view)
{
    const RecordLayout& layout =
        view.block != nullptr ? *view.block->layout : program_record_layout;
    return static_cast<std::size_t>(&view.field - layout.fields.data());
}

}  // namespace model_texts

// Writes the start of the row of the field the walk hands on, up to its first value.
inline void print_field_head(const FieldView& view)
{
    const std::size_t index = model_texts::field_index(view);
    const PageText& head = view.block != nullptr ? model_texts::osc_heads.field[index]
                                                 : model_texts::program_heads.field[index];
    out_write(head.text, head.length);
}

// Writes the name of a bit field's part at this place among the field's parts.
inline void print_part_name(const FieldView& view, std::size_t part)
{
    const std::size_t index = model_texts::field_index(view);
    const PageText& head =
        view.block != nullptr
            ? model_texts::osc_heads.part[model_texts::osc_heads.first_part[index] + part]
            : model_texts::program_heads.part[model_texts::program_heads.first_part[index] + part];
    out_write(head.text, head.length);
}

}  // namespace pcgdump
