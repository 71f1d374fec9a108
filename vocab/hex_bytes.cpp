/*
 * Prints bytes in hex through one StdoutText, handed over once after the loop.
 */
#include "stdout_text.h"
#include "vocab.h"

namespace pcgdump {

void print_hex_bytes(const std::uint8_t* bytes, std::uint16_t count)
{
    StdoutText text;
    // With count 0, bytes is never read.
    for (std::size_t position = 0; position < count; ++position)
        stdout_put_hex(text, '\0', bytes[position], ' ');
    stdout_hand_over(text);
}

}  // namespace pcgdump
