#include "output/terminal.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pcgdump {

bool out_masks_control_bytes = false;

bool stdout_is_terminal() { return isatty(fileno(stdout)) == 1; }

void mask_control_bytes(char* text, std::size_t length)
{
    for (std::size_t at = 0; at < length && text[at] != '\0'; ++at)
        if (is_control_byte(static_cast<unsigned char>(text[at]))) text[at] = '?';
}

ShownText shown_text(const char* text)
{
    ShownText shown{};
    const std::size_t room = sizeof shown.text - 1;
    std::size_t length = std::strlen(text);
    if (length > room) {
        length = room - 3;
        std::memcpy(shown.text + length, "...", 3);
    }
    std::memcpy(shown.text, text, length);
    mask_control_bytes(shown.text, length);
    return shown;
}

}  // namespace pcgdump
