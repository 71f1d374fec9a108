#include "output/terminal.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#elif defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>

#if defined(__EMSCRIPTEN__)
// Emscripten's own standard output is a terminal whatever node's is: node knows.
// The body is JavaScript, which clang-format would take apart as C++ ("===" into "== =").
// clang-format off
// NOLINTNEXTLINE: the body is JavaScript
EM_JS(int, node_stdout_is_terminal, (),
      { return typeof process === 'object' && require('tty').isatty(1) ? 1 : 0; });
// clang-format on
#endif

namespace pcgdump {

bool out_masks_control_bytes = false;

bool stdout_is_terminal()
{
#if defined(_WIN32)
    // A console, which answers its mode; Windows's isatty says yes to the NUL device too.
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode) != 0;
#elif defined(__EMSCRIPTEN__)
    return node_stdout_is_terminal() == 1;
#else
    return isatty(fileno(stdout)) == 1;
#endif
}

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
