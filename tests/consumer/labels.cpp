// Prints two of the keyboard's labels: a note name and a pan position.
#include <cstdio>

#include <pcgdump/vocab.h>

int main()
{
    std::printf("%s %s\n", pcgdump::note_name(60, -1), pcgdump::pan_label(15));
    return std::fflush(stdout) == 0 ? 0 : 1;
}
