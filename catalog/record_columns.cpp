/*
 * Builds a column's name in one pass that both copies and measures its pieces.
 */
#include "catalog/record_columns.h"

#include <cstring>

namespace pcgdump {

std::size_t column_name(char* to, std::size_t room, const ColumnName& name)
{
    std::size_t length = 0;
    if (room > 0) to[0] = '\0';
    for (const char* piece : {name.block, name.field, name.part, name.suffix}) {
        if (*piece == '\0') continue;
        const std::size_t size = std::strlen(piece);
        const std::size_t joint = length > 0 ? 1 : 0;
        // Strictly less, to leave the NUL a byte: "osc1_at", 7 long, needs room 8.
        if (length + joint + size < room) {
            if (joint != 0) to[length] = '_';
            std::memcpy(to + length + joint, piece, size);
            to[length + joint + size] = '\0';
        }
        // Grows even for a piece left out, so no later, shorter piece is written after it.
        length += joint + size;
    }
    return length;
}

}  // namespace pcgdump
