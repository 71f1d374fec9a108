#include "vocab.h"

void print_hex_bytes(const std::uint8_t* bytes, std::uint16_t count)
{
    for (std::size_t position = 0; position < count; ++position)
        out_printf("%02X ", static_cast<unsigned>(bytes[position]));
}
