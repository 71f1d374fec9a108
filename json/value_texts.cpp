#include "json/value_texts.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "output/json_writer.h"
#include "output/out.h"

namespace pcgdump {

JsonNumberText json_number_texts[json_number_tables][kept_codes];
JsonBitsText json_bits_texts[json_bits_tables][kept_codes];

namespace {

// The room a value's text is made in before it is kept: more than any kept text holds.
constexpr std::size_t scratch_size = 512;

// Lays a value's text into a buffer, and notes when it does not fit.
class TextSink {
public:
    TextSink(char* buffer, std::size_t size) : start_(buffer), at_(buffer), end_(buffer + size) {}

    void text(const char* characters, std::size_t count)
    {
        if (!fits(count)) return;
        std::memcpy(at_, characters, count);
        at_ += count;
    }

    template <std::size_t size>
    void text(const char (&literal)[size])
    {
        text(literal, size - 1);
    }

    void number(long value)
    {
        if (fits(json_int_room)) at_ = json_put_int(at_, value);
    }

    // A label as a word (label_word), or null for none.
    void string(const char* characters)
    {
        if (characters == nullptr) {
            text("null");
            return;
        }
        const std::string_view word = label_word(characters);
        // The quotation marks, six characters a byte, and the last eight-byte move's two more.
        if (!fits(json_escape_most * word.size() + 4)) return;
        *at_++ = '"';
        // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
        const auto* const bytes = reinterpret_cast<const std::uint8_t*>(word.data());
        at_ = json_put_escaped(at_, bytes, word.size());
        *at_++ = '"';
    }

    [[nodiscard]] bool full() const { return full_; }
    [[nodiscard]] std::size_t length() const { return static_cast<std::size_t>(at_ - start_); }

private:
    // Answers whether need more characters fit; once one does not, none does.
    bool fits(std::size_t need)
    {
        if (static_cast<std::size_t>(end_ - at_) < need) full_ = true;
        return !full_;
    }

    char* start_;
    char* at_;
    char* end_;
    bool full_ = false;
};

// Writes a value's text through the output layer, for a text too long for TextSink.
struct OutSink {
    static void text(const char* characters, std::size_t count) { out_write(characters, count); }

    template <std::size_t size>
    static void text(const char (&literal)[size])
    {
        out_write(literal, size - 1);
    }

    static void number(long value) { json_int(value); }
    static void string(const char* characters)
    {
        if (characters == nullptr) {
            json_null();
            return;
        }
        const std::string_view word = label_word(characters);
        // NOLINTNEXTLINE(*-reinterpret-cast): the label's characters are read as the bytes they are
        json_bytes_text(reinterpret_cast<const std::uint8_t*>(word.data()), word.size());
    }
};

// Writes a value with the label the report shows beside it, or the bare number where it shows
// none.
template <class Sink>
void put_number(Sink& sink, long value, const char* label)
{
    if (label == nullptr) {
        sink.number(value);
        return;
    }
    sink.text(R"({"value":)");
    sink.number(value);
    sink.text(R"(,"label":)");
    sink.string(label);
    sink.text("}");
}

// Writes a bit field: its whole byte, its label if the report shows one, and its parts.
template <class Sink>
void put_bits(Sink& sink, const FieldView& view)
{
    sink.text(R"({"value":)");
    sink.number(*view_bytes(view));
    const char* const label = view_label(view);
    if (label != nullptr) {
        sink.text(R"(,"label":)");
        sink.string(label);
    }
    for (const FieldPart& part : view.field.parts) {
        sink.text(",\"");
        sink.text(part.name, std::strlen(part.name));
        sink.text("\":");
        const char* const part_text = view_part_label(view, part);
        if (part.kind == PartKind::sign) {
            sink.string(part_text);
        } else if (part.kind == PartKind::flag) {
            sink.text(R"({"value":)");
            if (view_part_value(view, part) != 0)
                sink.text("true");
            else
                sink.text("false");
            sink.text(R"(,"label":)");
            sink.string(part_text);
            sink.text("}");
        } else {
            put_number(sink, view_part_value(view, part), part_text);
        }
    }
    sink.text("}");
}

// Writes the value of a labelled number or of a bit field.
template <class Sink>
void put_labelled(Sink& sink, const FieldView& view, JsonValueKind kind)
{
    if (kind == JsonValueKind::bits)
        put_bits(sink, view);
    else
        put_number(sink, view_value(view), view_label(view));
}

// Keeps a text made in scratch, or marks it as too long to keep.
template <class Text>
void keep(Text& kept, const char* text, std::size_t length, bool made)
{
    if (!made) {
        kept.stored = kept_too_long;
        return;
    }
    (void)keep_text(kept, text, length);
}

}  // namespace

void json_write_labelled(const FieldView& view, JsonValueKind kind, std::uint8_t table)
{
    char scratch[scratch_size];
    TextSink sink(scratch, sizeof scratch);
    put_labelled(sink, view, kind);
    const std::int32_t value = view_value(view);
    if (value >= 0 && value < kept_codes) {
        if (kind == JsonValueKind::bits)
            keep(json_bits_texts[table][value], scratch, sink.length(), !sink.full());
        else
            keep(json_number_texts[table][value], scratch, sink.length(), !sink.full());
    }
    if (!sink.full()) {
        out_write(scratch, sink.length());
        return;
    }
    OutSink out;
    put_labelled(out, view, kind);
}

}  // namespace pcgdump
