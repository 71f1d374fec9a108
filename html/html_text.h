// Text on the page. Every text the page did not write itself (the path, the names from the
// file, the labels, which may hold '<' or '>') goes through these, so that it shows as text
// and never as markup.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcgdump {

// Writes a text of the system's own or of the command line, read as UTF-8: the characters
// that markup gives a meaning as references, an ASCII control character as '?', and every byte
// that is not part of a valid UTF-8 character, or is a control character of Latin-1's range,
// as U+FFFD.
void html_text(const char* text);

// Writes the first length bytes of a text, as html_text does; a NUL ends it earlier.
void html_text(const char* text, std::size_t length);

// Writes length bytes of a name from the file, read as the keyboard's 8-bit characters:
// printable ASCII as it stands (markup's characters as references), the bytes 0xA0 to 0xFF as
// their Latin-1 characters, and every other byte, a control byte, as '?', as the report shows
// it on a terminal.
void html_name(const std::uint8_t* bytes, int length);

}  // namespace pcgdump
