// The shape shared by the vocabulary's constant tables: rows of a code and its label, looked
// up by exact code with an explicit fallback.
#pragma once

#include <cstddef>

namespace pcgdump {

struct CodeLabel {
    int code;
    const char* label;
};

// Answers the label of the row holding the code, or the fallback when no row does.
template <std::size_t N>
constexpr const char* label_of(const CodeLabel (&table)[N], int code, const char* fallback)
{
    for (const CodeLabel& row : table)
        if (row.code == code) return row.label;
    return fallback;
}

}  // namespace pcgdump
