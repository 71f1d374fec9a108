#include <cstring>

#include "output/out_format.h"
#include "vocab.h"

namespace pcgdump {

namespace {

// The letter and the sharp of each pitch class, 0 to 11.
constexpr char pitch_letters[12] = {'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'H'};
constexpr bool pitch_sharps[12] = {false, true,  false, true,  false, false,
                                   true,  false, true,  false, true,  false};

char pitch_class_buf[3];

// The longest text is a sharp and the octave of the widest int sum, "C#-2326440618"; the rest
// lets the formatter write the text in place, with room for its longest.
char note_buf[64];

// Only the two digit places, characters 2 and 7, are ever written.
char cd_pair_buf[9] = "C=?  D=?";

// Answers n mod 12 truncated toward zero: -11 to 11.
constexpr int pitch_class(int note) { return note % 12; }

// Answers the one character that shows a 4-bit value.
constexpr char nibble_digit(int value) { return static_cast<char>((value & 15) + '0'); }

}  // namespace

char note_letter(int note)
{
    const int r = pitch_class(note);
    return r >= 0 ? pitch_letters[r] : '?';
}

int is_sharp(int note)
{
    const int r = pitch_class(note);
    return r >= 0 && pitch_sharps[r] ? 1 : 0;
}

const char* pitch_class_name(int note)
{
    const int r = pitch_class(note);
    pitch_class_buf[0] = note_letter(r);
    if (is_sharp(r) == 1) {
        pitch_class_buf[1] = '#';
        pitch_class_buf[2] = '\0';
    } else {
        pitch_class_buf[1] = '\0';
    }
    return pitch_class_buf;
}

const char* note_name(int note, int octave_offset)
{
    // Summed in 64 bits, so that no offset can overflow: a long has only 32 on some platforms.
    const long long octave = static_cast<long long>(note / 12) + octave_offset;
    (void)format_into(note_buf, sizeof note_buf, "%s%lld", pitch_class_name(note), octave);
    return note_buf;
}

const char* cd_pair_label(int first, int second, int swap)
{
    cd_pair_buf[swap == 0 ? 2 : 7] = nibble_digit(first);
    cd_pair_buf[swap == 0 ? 7 : 2] = nibble_digit(second);
    return cd_pair_buf;
}

const char* cd_byte_label(int packed, int swap)
{
    return cd_pair_label((packed >> 4) & 15, packed & 15, swap);
}

}  // namespace pcgdump
