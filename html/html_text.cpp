#include "html/html_text.h"

#include <cstdint>
#include <cstring>

#include "output/out.h"
#include "output/utf8.h"

namespace pcgdump {

namespace {

// A byte's form on the page, laid down in one eight-byte move, and its length.
struct HtmlForm {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(HtmlForm) == 8, "one move a byte");

// The longest form of one byte ("&quot;"), and of a character of any kind.
constexpr std::size_t html_form_most = 6;

// The bytes of a text taken at one room of the output layer; a UTF-8 sequence that starts
// inside a chunk may run three bytes past it.
constexpr std::size_t html_chunk = 256;
constexpr std::size_t html_chunk_room = html_form_most * (html_chunk + 3) + sizeof(HtmlForm);

// Answers whether a byte is a printable ASCII character.
constexpr bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Answers a form: its text as it stands.
consteval HtmlForm form_of(const char* text)
{
    HtmlForm form{};
    while (text[form.length] != 0) {
        form.text[form.length] = text[form.length];
        ++form.length;
    }
    return form;
}

// Answers a byte of a name from the file as the page shows it: printable ASCII as it stands,
// the characters that markup gives a meaning (in text and in quoted attributes alike) as
// references, the bytes 0xA0 to 0xFF as their Latin-1 characters, and every other byte, a
// control byte of ASCII or of Latin-1's range 0x80 to 0x9F, as '?', as the report shows it on a
// terminal. A text's ASCII bytes take the same forms.
consteval HtmlForm name_form(unsigned char c)
{
    switch (c) {
    case '&': return form_of("&amp;");
    case '<': return form_of("&lt;");
    case '>': return form_of("&gt;");
    case '"': return form_of("&quot;");
    case '\'': return form_of("&#39;");
    default: break;
    }
    HtmlForm form{};
    if (printable(c)) {
        form.text[0] = static_cast<char>(c);
        form.length = 1;
    } else if (c >= 0xA0) {
        // Latin-1's upper half is U+00A0 to U+00FF.
        form.length = static_cast<std::uint8_t>(latin1_put(form.text, c) - form.text);
    } else {
        form = form_of("?");
    }
    return form;
}

// Fills the table of every byte's form while compiling.
consteval auto make_name_forms()
{
    struct Table {
        HtmlForm entry[256];
    } table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        table.entry[byte] = name_form(static_cast<unsigned char>(byte));
    return table;
}

constexpr auto name_forms = make_name_forms();

// Lays down a byte's form at `at`, which has room for a whole HtmlForm; answers the end.
OUT_INLINE char* put_form(char* at, unsigned char c)
{
    const HtmlForm& form = name_forms.entry[c];
    std::memcpy(at, &form, sizeof form);
    return at + form.length;
}

// Eight copies of a byte, one in each byte of a word.
constexpr std::uint64_t every_byte(unsigned char c) { return 0x0101010101010101ULL * c; }

// Answers whether any byte of a word is 0; exact for the answer, though not for which byte.
constexpr bool any_zero(std::uint64_t word)
{
    return ((word - every_byte(0x01)) & ~word & every_byte(0x80)) != 0;
}

// Answers whether all eight bytes of a word stand on the page as they are: printable ASCII
// that markup gives no meaning. Most of a page's text is such runs, which then take one move
// for eight bytes.
constexpr bool plain_word(std::uint64_t word)
{
    const bool below_space = ((word - every_byte(0x20)) & ~word & every_byte(0x80)) != 0;
    const bool above_tilde = (((word + every_byte(0x01)) | word) & every_byte(0x80)) != 0;
    return !below_space && !above_tilde && !any_zero(word ^ every_byte('&')) &&
           !any_zero(word ^ every_byte('<')) && !any_zero(word ^ every_byte('>')) &&
           !any_zero(word ^ every_byte('"')) && !any_zero(word ^ every_byte('\''));
}
static_assert(plain_word(0x2020202020202020ULL) && plain_word(every_byte('~')) &&
                  !plain_word(every_byte(0x1F)) && !plain_word(every_byte(0x7F)) &&
                  !plain_word(0x4141414141414126ULL) && !plain_word(0x0041414141414141ULL) &&
                  !plain_word(0x41414141FF414141ULL),
              "the plain bytes");

// Answers whether the text, which end bounds, starts with one of U+0080 to U+009F, the control
// characters of Latin-1's range, which the page shows as U+FFFD as it does the ASCII ones.
bool c1_control(const unsigned char* text, const unsigned char* end)
{
    return end - text >= 2 && text[0] == 0xC2 && text[1] >= 0x80 && text[1] < 0xA0;
}

}  // namespace

void html_text(const char* text) { html_text(text, std::strlen(text)); }

void html_text(const char* text, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);  // NOLINT(*-reinterpret-cast)
    const unsigned char* const end = p + length;
    while (p < end && *p != 0) {
        char* at = out_room(html_chunk_room);
        const unsigned char* const stop =
            static_cast<std::size_t>(end - p) < html_chunk ? end : p + html_chunk;
        while (p < stop) {
            if (stop - p >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, p, sizeof word);
                if (plain_word(word)) {
                    std::memcpy(at, p, sizeof word);
                    at += sizeof word;
                    p += sizeof word;
                    continue;
                }
            }
            if (*p == 0) break;
            if (*p < 0x80) {
                at = put_form(at, *p++);
                continue;
            }
            if (c1_control(p, end)) {
                std::memcpy(at, utf8_replacement, 4);  // its NUL the next text covers
                at += 3;
                ++p;
                continue;
            }
            at = utf8_put_repaired(at, p, end);
        }
        out_advance(at);
    }
}

void html_name(const std::uint8_t* bytes, int length)
{
    int at_byte = 0;
    while (at_byte < length) {
        char* at = out_room(html_chunk_room);
        const int stop = length - at_byte < static_cast<int>(html_chunk)
                             ? length
                             : at_byte + static_cast<int>(html_chunk);
        for (; at_byte < stop; ++at_byte) at = put_form(at, bytes[at_byte]);
        out_advance(at);
    }
}

}  // namespace pcgdump
