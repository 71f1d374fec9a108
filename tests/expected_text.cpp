#include "tests/expected_text.h"

std::string zero_program(const std::string& label, Kind kind, const std::string& name_column)
{
    const std::string prog = "\nPROG " + name_column + " " + label + " ";
    const bool two = kind == Kind::two_oscillators;
    std::string text = prog + "1: OSCILLATOR\n";
    text += kind == Kind::drum ? "Drum   Hold Off  Polyphonic\n"
            : two              ? "Double Oscillator  Hold Off  Polyphonic\n"
                               : "Single Oscillator  Hold Off  Polyphonic\n";
    text +=
        "000:  A.Piano 1 L00  0' PEG+00 Pan=L15\n"
        "                              C=0  D=0\n";
    if (two)
        text +=
            "000:  A.Piano 1 L00  0' PEG+00 Pan=L15\n"
            "Intvl=+00 Detune=+00 Delay=00 C=0  D=0\n";
    text += "S+00 AT00 A+00 DT00 RT00 R+00 L+00 T+00\n";
    text += prog + "2: VDF 1\n" +
            "Cutoff=00  EG Intensity=00  Color=00\n"
            "KBD Track: Amount=+00     Key=C-2 OFF\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "Vel.Sense: Amount=+00       Color=+00\n"
            "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
            "AT00 A+00 DT00 B+00 ST00 S+00 RT00 R+00\n";
    if (two)
        text += prog + "3: VDF 2\n" +
                "Cutoff=00  EG Intensity=00  Color=00\n"
                "KBD Track: Amount=+00     Key=C1  OFF\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "Vel.Sense: Amount=+00       Color=+00\n"
                "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
                "AT00 A+00 DT00 B+00 ST00 S+00 RT00 R+00\n";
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
