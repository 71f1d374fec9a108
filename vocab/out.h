// The report's output layer: everything the tool prints on standard output goes through
// these calls, so that buffering and the detection of write errors live in one place.
#pragma once

#include <cstddef>

#if defined(__GNUC__)
#define PCG_PRINTF_LIKE(f, a) __attribute__((format(printf, f, a)))
#else
#define PCG_PRINTF_LIKE(f, a)
#endif

// Prints one piece of the report; the format is a printf format, taken as it stands.
void out_printf(const char* format, ...) PCG_PRINTF_LIKE(1, 2);

// Writes one character, such as the BEL behind the drum-kit title.
void out_putc(int c);

// Pushes everything written so far to standard output. Answers 0 when every write so far
// has succeeded, otherwise the errno of the first one that failed.
int out_flush();
