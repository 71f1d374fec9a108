#include "out.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace {

// The errno of the first failed write, 0 while all is well. Once a write has failed the
// rest of the report is dropped: the run ends with one message, not one per line.
int out_error = 0;

void note_failure()
{
    if (out_error == 0) out_error = errno != 0 ? errno : EIO;
}

}  // namespace

void out_printf(const char* format, ...)
{
    if (out_error != 0) return;
    std::va_list args;
    va_start(args, format);
    const int written = std::vprintf(format, args);
    va_end(args);
    if (written < 0) note_failure();
}

void out_putc(int c)
{
    if (out_error != 0) return;
    if (std::putchar(c) == EOF) note_failure();
}

int out_flush()
{
    if (out_error == 0 && std::fflush(stdout) != 0) note_failure();
    if (out_error == 0 && std::ferror(stdout)) out_error = EIO;
    return out_error;
}
