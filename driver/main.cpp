// pcgdump [--json] FILE: prints a plain-text report of a PCG file on standard output, or with
// --json the whole file as one JSON document.
#include <cstdio>
#include <cstring>

#include "driver/driver.h"

int main(int argc, char** argv)
{
    // Options come before the file: the first argument that is not one is the file, and the
    // arguments after it are ignored, whatever they look like.
    pcgdump::OutputForm form = pcgdump::OutputForm::report;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] != '\0'; ++first) {
        if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
        if (std::strcmp(argv[first], "--json") == 0) {
            form = pcgdump::OutputForm::json;
            continue;
        }
        (void)std::fprintf(stderr, "pcgdump: unknown option '%s'\n", argv[first]);
        return exit_usage;
    }
    // No file named: nothing is printed, on either stream.
    if (first >= argc) return exit_usage;
    return dump_path(argv[first], form);
}
