#include "format/program_label.h"

#include "output/out.h"

namespace pcgdump {

namespace {

// Its first character stays 'D' for the whole run; only the other two are rewritten. The
// formatter reads a label's whole allowance, which the buffer holds.
char program_label_buf[out_string_allowance] = "Dxx";

}  // namespace

const char* program_label(std::int32_t index)
{
    if (index < normal_program_count) {
        program_label_buf[1] = static_cast<char>('1' + index / 8);
        program_label_buf[2] = static_cast<char>('1' + index % 8);
    } else {
        // The drum programs; indices beyond them run on past '8' and repeat every eight.
        program_label_buf[1] = 'r';
        program_label_buf[2] = static_cast<char>('7' + index % 8);
    }
    return program_label_buf;
}

}  // namespace pcgdump
