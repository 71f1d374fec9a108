// Prints two of the keyboard's labels: a note name and a pan position.
#include <pcgdump/vocab.h>

int main()
{
    out_printf("%s %s\n", note_name(60, -1), pan_label(15));
    return out_flush() == 0 ? 0 : 1;
}
