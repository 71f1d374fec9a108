// A table of {code, label} cases for the label routines that take one code.
#pragma once

#include <initializer_list>

#include <gtest/gtest.h>

struct LabelCase {
    int code;
    const char* label;
};

// Expects the routine to answer each case's label for its code.
inline void expect_labels(const char* (*routine)(int), const char* what,
                          std::initializer_list<LabelCase> cases)
{
    for (const LabelCase& c : cases)
        EXPECT_STREQ(routine(c.code), c.label) << what << "(" << c.code << ")";
}
