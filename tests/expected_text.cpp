/*
 * Builds the complete text that the report prints for a program whose bytes are all 0 or all 0xFF
 * after its name, so that tests can compare whole blocks. Both functions put the text together
 * from typed pieces, each block under the same heading made of the name column, the label and the
 * block's number and title. The text for zeros depends on the kind of program, since the blocks of
 * a second oscillator appear only for two oscillators. The text for 0xFF has one form, with both
 * oscillators. Nothing is computed from a record, so a change in the report's line formats has to
 * be typed in here too.
 */
#include "tests/expected_text.h"

std::string zero_program(const std::string& label, Kind kind, const std::string& name_column)
{
    // The newline in front puts an empty line before each block, the first one included.
    const std::string prog = "\nPROG " + name_column + " " + label + " ";
    // A drum program has the same blocks as a single one and differs from it in the line below the
    // first heading alone.
    const bool two = kind == Kind::two_oscillators;
    std::string text = prog + "1: OSCILLATOR\n";
    text += kind == Kind::drum ? "Drum   Hold Off  Polyphonic\n"
            : two              ? "Double Oscillator  Hold Off  Polyphonic\n"
                               : "Single Oscillator  Hold Off  Polyphonic\n";
    text +=
        "000:  A.Piano 1 L00  0' PEG+00 Pan=L15\n"
        "                              C=0  D=0\n";
    // The second oscillator's lines carry interval, detune and delay, where the first oscillator's
    // second line has blanks up to the C and D columns.
    if (two)
        text +=
            "000:  A.Piano 1 L00  0' PEG+00 Pan=L15\n"
            "Intvl=+00 Detune=+00 Delay=00 C=0  D=0\n";
    text += "S+00 AT00 A+00 DT00 RT00 R+00 L+00 T+00\n";
    // Key 0 is a C in every block, but its octave depends on the block: C-2 in VDF 1, C1 in VDF 2,
    // C-1 in VDA 1 and C1 in VDA 2.
    text += prog + "2: VDF 1\n" +
            "Cutoff=00  EG Intensity=00  Color=00\n"
            "KBD Track: Amount=+00     Key=C-2 OFF\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "Vel.Sense: Amount=+00       Color=+00\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "AT00 A+00 DT00 B+00 ST00 S+00 RT00 R+00\n";
    // Block numbers are fixed, not counted: without a second oscillator the headings go from 2 to
    // 4 and then to 7.
    if (two)
        text += prog + "3: VDF 2\n" +
                "Cutoff=00  EG Intensity=00  Color=00\n"
                "KBD Track: Amount=+00     Key=C1  OFF\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "Vel.Sense: Amount=+00       Color=+00\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "AT00 A+00 DT00 B+00 ST00 S+00 RT00 R+00\n";
    // The VDA blocks have no cutoff or color, and their last line ends at RT without the R value
    // that the VDF blocks show.
    text += prog + "4: VDA 1\n" +
            "KBD Track: Amount=+00     Key=C-1 OFF\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "Vel.Sense: Amount=+00\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "AT00 A+00 DT00 B+00 ST00 S+00 RT00\n";
    if (two)
        text += prog + "5: VDA 2\n" +
                "KBD Track: Amount=+00     Key=C1  OFF\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "Vel.Sense: Amount=+00\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "AT00 A+00 DT00 B+00 ST00 S+00 RT00\n";
    // From here on the blocks appear once for each program, whatever its kind. No block carries
    // the number 6.
    text += prog + "7: VDF MG/JS\n" +
            "VDFMG TRIANGLE  Freq=00 DL00 I:00\n"
            "      OSC:OFF        AT00 JS00 S:OFF \n"
            "\n"
            "Pitch Bend: Joystick=+00 Aftertouch=+00\n"
            "    Cutoff: Joystick=+00 Aftertouch=+00\n"
            "     Level: Aftertouch=+00\n";
    text += prog + "8: EFFECT\n" +
            "FX1 00:FX???        :OFF Mod:NONE  I:+00\n"
            "each effect has own params\n"
            "\n"
            "FX2 00:FX???        :OFF Mod:NONE  I:+00\n"
            "each effect has own params\n"
            "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    return text;
}

std::string all_ff_program(const std::string& label, const std::string& name_column)
{
    const std::string prog = "\nPROG " + name_column + " " + label + " ";
    // Each of the four VDF and VDA blocks uses this line twice, once for keyboard tracking and
    // once for velocity. With all bits set, each sign shows as "-".
    const std::string times = "           Time=255  AT:- DT:- ST:- RT:-\n";
    return prog + "1: OSCILLATOR\n" +
           "Double Oscillator  Hold On   Monophonic\n"
           "-01:   Multi??? L255  0' PEG-01 Pan=OFF\n"
           "                              C=?  D=?\n"
           "-01:   Multi??? L255  0' PEG-01 Pan=OFF\n"
           "Intvl=-01 Detune=-01 Delay=255 C=15  D=15\n"
           "S-01 AT255 A-01 DT255 RT255 R-01 L-01 T-01\n" +
           prog + "2: VDF 1\n" +
           "Cutoff=255  EG Intensity=255  Color=255\n"
           "KBD Track: Amount=-01     Key=D#19 ALL\n" +
           times + "Vel.Sense: Amount=-01       Color=-01\n" + times +
           "AT255 A-01 DT255 B-01 ST255 S-01 RT255 R-01\n" + prog + "3: VDF 2\n" +
           "Cutoff=255  EG Intensity=255  Color=255\n"
           "KBD Track: Amount=-01     Key=D#22 ALL\n" +
           times + "Vel.Sense: Amount=-01       Color=-01\n" + times +
           "AT255 A-01 DT255 B-01 ST255 S-01 RT255 R-01\n" + prog + "4: VDA 1\n" +
           "KBD Track: Amount=-01     Key=D#20 ALL\n" + times + "Vel.Sense: Amount=-01\n" + times +
           "AT255 A-01 DT255 B-01 ST255 S-01 RT255\n" + prog + "5: VDA 2\n" +
           "KBD Track: Amount=-01     Key=D#22 ALL\n" + times + "Vel.Sense: Amount=-01\n" + times +
           "AT255 A-01 DT255 B-01 ST255 S-01 RT255\n" + prog + "7: VDF MG/JS\n" +
           "VDFMG WAVE???  Freq=255 DL255 I:255\n"
           "      OSC:ON         AT255 JS255 S:SYNC\n"
           "\n"
           "Pitch Bend: Joystick=-01 Aftertouch=-01\n"
           "    Cutoff: Joystick=-01 Aftertouch=-01\n"
           "     Level: Aftertouch=-01\n" +
           prog + "8: EFFECT\n" +
           "FX1 255:FX???        :ON  Mod:MOD??? I:-01\n"
           "each effect has own params\n"
           "\n"
           "FX2 255:FX???        :ON  Mod:MOD??? I:-01\n"
           "each effect has own params\n"
           "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
}
