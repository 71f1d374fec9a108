// The texts a form makes for a code and keeps for the run: a label routine, or a labelled
// value's whole text, answers the same characters for the same code all run long, so the text
// of each code is made on its first use and kept in an entry of a fixed size, a table of them
// per routine (no heap, the same memory whatever the file). Later uses copy the kept text
// instead of making it again. A text too long for its entry is marked so, and made each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/out_format.h"

namespace pcgdump {

// The codes a table keeps texts for: those of a byte.
inline constexpr std::int32_t kept_codes = 256;

// What an entry's stored byte holds for a text too long to keep; 0 is a text not made yet.
inline constexpr std::uint8_t kept_too_long = 0xFF;

// One code's text: its characters, and in the entry's last byte their count plus one, 0 while
// it has not been made, or kept_too_long. Every byte of the entry may be read, so that a kept
// text is copied in one move of the whole entry.
template <std::size_t size>
struct KeptText {
    static constexpr std::size_t width = size - 1;  // the longest text the entry keeps
    static_assert(size >= 2 && width + 1 < kept_too_long, "a count plus one must fit below 0xFF");

    char text[width];
    std::uint8_t stored;
};

// Answers whether the entry keeps a text. One compare for both other cases: 0, not yet made,
// wraps round to the top.
template <std::size_t size>
OUT_INLINE bool is_kept(const KeptText<size>& entry)
{
    return static_cast<std::uint8_t>(entry.stored - 1) <= KeptText<size>::width;
}

// The count of a kept text's characters.
template <std::size_t size>
OUT_INLINE std::size_t kept_length(const KeptText<size>& entry)
{
    return entry.stored - std::size_t{1};
}

// Keeps a text of length characters in the entry, or marks the entry too long for it; answers
// whether it was kept.
template <std::size_t size>
bool keep_text(KeptText<size>& entry, const char* text, std::size_t length)
{
    if (length > KeptText<size>::width) {
        entry.stored = kept_too_long;
        return false;
    }
    std::memcpy(entry.text, text, length);
    entry.stored = static_cast<std::uint8_t>(length + 1);
    return true;
}

}  // namespace pcgdump
