// pcgdump FILE: prints a plain-text report of a PCG file on standard output.
// pcgdump --html FILE: writes the file's page instead.
#include <cstdio>
#include <cstring>

#include "driver/driver.h"

int main(int argc, char** argv)
{
    // No file named: nothing is printed, on either stream.
    if (argc < 2) return exit_usage;
    if (std::strcmp(argv[1], "--html") == 0) {
        if (argc < 3) {
            (void)std::fprintf(stderr, "usage: pcgdump [--html] FILE\n");
            return exit_usage;
        }
        return html_path(argv[2], pcgdump::Selection{});
    }
    // Further arguments are ignored.
    return dump_path(argv[1]);
}
