// pcgdump FILE: prints a plain-text report of a PCG file on standard output.
#include "driver/driver.h"

int main(int argc, char** argv)
{
    // No file named: nothing is printed, on either stream.
    if (argc < 2) return pcgdump::exit_usage;
    // Further arguments are ignored.
    return pcgdump::dump_path(argv[1]);
}
