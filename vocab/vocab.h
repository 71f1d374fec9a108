// The keyboard's vocabulary: routines that turn raw parameter codes into the labels the
// keyboard shows. Each routine answers either a constant label, valid for the whole run, or
// a pointer to a small static buffer of its own that its next call rewrites. Nothing here
// allocates, and no routine fails: every integer yields a text.
#pragma once

#include "out.h"

// The four characters every file of the keyboard begins with.
inline constexpr char pcg_magic[] = "KORG";
