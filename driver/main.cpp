// pcgdump [OPTION]... FILE: prints a plain-text report of a PCG file on standard output.
#include "driver/driver.h"
#include "driver/options.h"

int main(int argc, char** argv)
{
    // No argument at all: nothing is printed, on either stream.
    if (argc < 2) return pcgdump::exit_usage;
    return pcgdump::run(pcgdump::parse_options(argc, argv));
}
