// pcgdump FILE: prints a plain-text report of a PCG file on standard output.
// pcgdump --diff [--json] OLD NEW: prints what changed between two PCG files.
#include <cstdio>
#include <cstring>

#include "diff/diff.h"
#include "driver/driver.h"

namespace {

// Runs the comparison for the arguments after "--diff": "--json" at most once, then the two
// paths. Anything else is a usage error, told on standard error.
int diff_command(int argc, char** argv, bool as_json)
{
    int at = 0;
    if (at < argc && std::strcmp(argv[at], "--json") == 0) {
        as_json = true;
        ++at;
    }
    if (argc - at != 2) {
        // The message is the last word: a failure to write it has nowhere to be told.
        (void)std::fputs("pcgdump: --diff takes two files: pcgdump --diff [--json] OLD NEW\n",
                         stderr);
        return pcgdump::diff_trouble;
    }
    return pcgdump::diff_paths(argv[at], argv[at + 1], pcgdump::Selection{}, as_json);
}

}  // namespace

int main(int argc, char** argv)
{
    // No file named: nothing is printed, on either stream.
    if (argc < 2) return exit_usage;
    if (std::strcmp(argv[1], "--diff") == 0) return diff_command(argc - 2, argv + 2, false);
    if (argc > 2 && std::strcmp(argv[1], "--json") == 0 && std::strcmp(argv[2], "--diff") == 0)
        return diff_command(argc - 3, argv + 3, true);
    // Further arguments are ignored.
    return dump_path(argv[1]);
}
