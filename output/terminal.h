// Showing the file's text, and any outside text, safely: a terminal acts on control bytes (a
// line feed splits a line, ESC [ 3 1 m colours it), so where text from outside reaches one it
// shows each control byte as '?', as ls does. Files and pipes get the bytes as they are.
#pragma once

#include <cstddef>

namespace pcgdump {

// Set for the run when standard output is a terminal, so that the report shows the file's text
// with its control bytes as '?'; otherwise the report is the file's bytes as they stand.
extern bool out_masks_control_bytes;

// Answers whether standard output is a terminal; the one place the tool asks.
bool stdout_is_terminal();

// Answers whether a byte is a control byte: 0x00-0x1F, 0x7F and 0x80-0x9F.
constexpr bool is_control_byte(unsigned char byte)
{
    return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

// Replaces every control byte of the text with '?', in place, up to its end: the length or a
// NUL, which ends a name early and stays.
void mask_control_bytes(char* text, std::size_t length);

// A copy of a text with its control bytes as '?', cut short with "..." beyond its room.
struct ShownText {
    char text[4096];  // as long as the longest path the system takes, with its NUL
};

// Answers the text as standard error shows it, whatever standard error is: a message's words
// never carry the outside world's control bytes.
ShownText shown_text(const char* text);

}  // namespace pcgdump
