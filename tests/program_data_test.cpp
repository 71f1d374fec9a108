// The program-data listing, end to end: the built tool on fixture files, every line of whole
// programs, the blocks each kind of program gets, and the sections that end early.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/expected_text.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"

using namespace pcgdump;

namespace {

// Records laid one after another.
Bytes concat(const std::vector<Bytes>& records)
{
    Bytes out;
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Sets every byte the listing must not read to 0xEE, so that a field read at the wrong place
// shows.
void mark_unread(Bytes& record)
{
    // Call this after the fields are set, since it overwrites whatever these bytes held.
    for (int at : {14, 17, 134}) record[static_cast<std::size_t>(at)] = 0xEE;
    // Both ends of a range are included. The gaps are bytes the listing does read: 45 and 92 are
    // the PEG of oscillator 1 and 2. The second block repeats the first 47 bytes later, so 40 to
    // 44 becomes 87 to 91.
    const std::pair<int, int> ranges[] = {{40, 44},   {46, 49},   {87, 91},  {93, 96},
                                          {137, 142}, {144, 151}, {154, 161}};
    for (const auto& [first, last] : ranges)
        for (int at = first; at <= last; ++at) record[static_cast<std::size_t>(at)] = 0xEE;
}

// An image whose programs section holds these bytes; the other sections are empty.
PcgImage with_programs(const Bytes& section)
{
    PcgImage image;
    // As the first section appended, it starts at offset 88, right after the header. Tests below
    // rely on that when they point the entry at 88 again with another size.
    image.add_section(programs_entry, section);
    return image;
}

// Dumps an image whose names and drums sections are empty and expects its program listing.
void expect_report(const PcgImage& image, const std::string& listing, int status,
                   const std::string& what = "")
{
    // The report prints names, then drums, then programs, so the two empty listings come before
    // the text under test.
    expect_dump(image.bytes, empty_names_listing + empty_drum_listing + listing, status, what);
}

// The program labels of the indices 0 to 63, D11 to D88.
std::string normal_label(int index)
{
    // Both digits count from 1 and there are eight programs to a bank: index 9 gives 1 + 9 / 8 = 2
    // and 1 + 9 % 8 = 2, so D22.
    return "D" + std::to_string(1 + index / 8) + std::to_string(1 + index % 8);
}

// 164 is the record size in bytes. A zero record has a name of ten NULs and oscillator mode 0,
// which lists as a single-oscillator program.
Bytes zero_records(int count) { return Bytes(static_cast<std::size_t>(count) * 164, 0); }

// The values sit at the edges of their fields, so that a wrong sign, mask or offset changes the
// text. Bytes 87 to 133, the second oscillator's block, are filled with 0x55 and must leave no
// trace, as a single program has no VDF 2 or VDA 2 block.
TEST(ProgramData, ListsEveryLineOfASingleOscillatorProgram)
{
    // clang-format off
    Bytes record = program_bytes("HarpBright", {
        {10, 0x00}, {11, 0xF3},                       // single; hold on, mono, high bits set
        {12, 0x10}, {13, 0x00},                       // sound 16
        {15, 0xDE}, {16, 0x00},                       // oscillator 2, not shown
        {18, 0x7F}, {19, 0x80}, {20, 0xFF},           // not shown for one oscillator
        {21, 0x9D}, {22, 99}, {23, 0x63}, {24, 0}, {25, 0xFF}, {26, 0xFF}, {27, 5}, {28, 0xF9},
        {29, 0x42}, {30, 0}, {31, 99}, {32, 0x80},    // SAW DOWN, bit 6 ignored
        {33, 0x0C}, {34, 0xC1}, {35, 0xFF}, {36, 0x3F}, {37, 0xF4}, {38, 0x00}, {39, 7},
        {45, 0x0C},                                   // PEG
        {50, 0}, {51, 1}, {52, 0x3F}, {53, 99}, {54, 0x80}, {55, 3}, {56, 0xC1},
        {57, 0}, {58, 0x9D}, {59, 0xFF}, {60, 1}, {61, 10}, {62, 0x80}, {63, 0x80}, {64, 99},
        {65, 0x80},                                   // level
        {66, 71}, {67, 0x80}, {68, 0x7F}, {69, 0xFF}, {70, 0},
        {71, 5}, {72, 0xFB}, {73, 6}, {74, 6}, {75, 7}, {76, 0xF9}, {77, 8},
        {78, 0x82}, {79, 0x88}, {80, 0x44}, {81, 0x0F},
        {82, 0xAF}, {83, 0x80}, {84, 0x80}, {85, 0xDE}, {86, 14},
        {135, 38}, {136, 99}, {143, 0xF8}, {152, 6}, {153, 0x80}, {162, 7}, {163, 0},
    });
    // clang-format on
    for (int at = 87; at <= 133; ++at) record[static_cast<std::size_t>(at)] = 0x55;
    // This comes after the 0x55 fill, so the unread bytes inside the second block end up as 0xEE.
    mark_unread(record);

    // Some lines need decoding. Byte 82, 0xAF, holds C in its low half and D in its high half,
    // printed here as '0' plus the value: 15 gives '?' and 10 gives ':'. Byte 85, 0xDE, holds two
    // tracking modes: bits 0 and 1 are 2, HIGH, for the VDF, and bits 4 and 5 are 1, LOW, for the
    // VDA. Bytes 27 and 28 are printed in reverse order, L-07 before T+05.
    const std::string listing =
        "1 PROGRAM DATA: \n"
        "\n"
        "PROG HarpBright D11 1: OSCILLATOR\n"
        "Single Oscillator  Hold On   Monophonic\n"
        "016: HarpsicdLP L128  0' PEG+12 Pan=L01\n"
        "                              C=?  D=:\n"
        "S-99 AT99 A+99 DT00 RT255 R-01 L-07 T+05\n"
        "\n"
        "PROG HarpBright D11 2: VDF 1\n"
        "Cutoff=00  EG Intensity=99  Color=128\n"
        "KBD Track: Amount=+63     Key=C#-2 HIGH\n"
        "           Time=128  AT:0 DT:+ ST:0 RT:?\n"
        "Vel.Sense: Amount=-63       Color=-128\n"
        "           Time=03  AT:0 DT:0 ST:0 RT:-\n"
        "AT00 A-99 DT255 B+01 ST10 S-128 RT128 R+99\n"
        "\n"
        "PROG HarpBright D11 4: VDA 1\n"
        "KBD Track: Amount=-128     Key=H4  LOW\n"
        "           Time=255  AT:0 DT:0 ST:- RT:0\n"
        "Vel.Sense: Amount=+127\n"
        "           Time=00  AT:+ DT:+ ST:+ RT:+\n"
        "AT05 A-05 DT06 B+06 ST07 S-07 RT08\n"
        "\n"
        "PROG HarpBright D11 7: VDF MG/JS\n"
        "VDFMG SAW DOWN  Freq=00 DL99 I:128\n"
        "      OSC:OFF        AT255 JS07 S:OFF \n"
        "\n"
        "Pitch Bend: Joystick=-12 Aftertouch=+12\n"
        "    Cutoff: Joystick=+00 Aftertouch=-63\n"
        "     Level: Aftertouch=+63\n"
        "\n"
        "PROG HarpBright D11 8: EFFECT\n"
        "FX1 38:Chorus-Delay :OFF Mod:VDA EG I:-128\n"
        "each effect has own params\n"
        "\n"
        "FX2 99:FX???        :ON  Mod:MOD??? I:+00\n"
        "each effect has own params\n"
        "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    // A remainder-free section of one record, read to its end, gives status 0.
    expect_report(with_programs(record), listing, 0);
}

// The worked examples' program: index 9, a double-oscillator program whose second oscillator
// shows where its block lies (PEG at record byte 92, level 112, outputs 129, pan 133).
TEST(ProgramData, ListsEveryLineOfTheWarmPadDoubleProgram)
{
    // clang-format off
    Bytes warm_pad = program_bytes("WarmPad", {
        {10, 1}, {11, 0x01},                          // double; hold off, mono
        {12, 0x0B}, {13, 0x00},                       // sound 11
        {15, 0xDE}, {16, 0x00},                       // sound 222, at the odd offset
        {18, 0xF4}, {19, 0x05}, {20, 0x80},           // interval, detune, delay
        {21, 0}, {22, 20}, {23, 0xFB}, {24, 30}, {25, 40}, {26, 7}, {27, 2}, {28, 0xFF},
        {29, 0xE1}, {30, 45}, {31, 10}, {32, 5},      // SAW UP, OSC, bit 6, SYNC
        {33, 0xFE}, {34, 0x80}, {35, 33}, {36, 12}, {37, 2}, {38, 0xC1}, {39, 44},
        // Oscillator 1, record bytes 40 to 86.
        {45, 0xFD},
        {50, 80}, {51, 60}, {52, 0xF6}, {53, 45}, {54, 7}, {55, 9}, {56, 20},
        {57, 1}, {58, 0xFE}, {59, 3}, {60, 0xFC}, {61, 5}, {62, 0xFA}, {63, 7}, {64, 0xF8},
        {65, 99},
        {66, 48}, {67, 5}, {68, 0xF9}, {69, 11}, {70, 12},
        {71, 13}, {72, 0xF2}, {73, 15}, {74, 0xF0}, {75, 17}, {76, 0xEE}, {77, 19},
        {78, 0x13}, {79, 0x80}, {80, 0x00}, {81, 0xFF},
        {82, 0x21}, {83, 33}, {84, 0xD4}, {85, 0x21}, {86, 15},
        // Oscillator 2, record bytes 87 to 133.
        {92, 0x80},
        {97, 0xFF}, {98, 60}, {99, 0x7F}, {103, 0x80},
        {112, 0x80},
        {113, 109},
        {118, 21}, {119, 0xEA}, {120, 23}, {121, 24}, {122, 25}, {123, 0xE6}, {124, 27},
        {125, 0x01}, {127, 0x11}, {128, 0x22},
        {129, 0xAF}, {132, 0xCC}, {133, 0xFF},
        {135, 1}, {136, 34}, {143, 0x05}, {152, 3}, {153, 0xEC}, {162, 4}, {163, 99},
    });
    // clang-format on
    mark_unread(warm_pad);

    // The title counts all ten records, the nine zero programs before this one included.
    std::string listing = "10 PROGRAM DATA: \n";
    // These take the labels D11 to D21, which puts the program under test at index 9, D22.
    for (int i = 0; i < 9; ++i) listing += zero_program(normal_label(i), Kind::single);
    // The second oscillator's C and D print as decimal numbers: byte 129, 0xAF, gives C=15 D=10,
    // where the first oscillator's line would show characters. The key octaves differ by block
    // too. Key 60 is C3 in VDF 1 but C6 in VDF 2, and key 48 is C3 in VDA 1. In VDA 2 key 109 is 9
    // * 12 + 1, a C#, and its octave is 9 + 1 = 10.
    listing +=
        "\n"
        "PROG    WarmPad D22 1: OSCILLATOR\n"
        "Double Oscillator  Hold Off  Monophonic\n"
        "011: PianoPad 1 L99  0' PEG-03 Pan=CNT\n"
        "                              C=1  D=2\n"
        "222:      Tap 1 L128  0' PEG-128 Pan=OFF\n"
        "Intvl=-12 Detune=+05 Delay=128 C=15  D=10\n"
        "S+00 AT20 A-05 DT30 RT40 R+07 L-01 T+02\n"
        "\n"
        "PROG    WarmPad D22 2: VDF 1\n"
        "Cutoff=80  EG Intensity=45  Color=33\n"
        "KBD Track: Amount=-10     Key=C3  LOW\n"
        "           Time=07  AT:- DT:+ ST:0 RT:0\n"
        "Vel.Sense: Amount=+20       Color=-44\n"
        "           Time=09  AT:0 DT:0 ST:0 RT:?\n"
        "AT01 A-02 DT03 B-04 ST05 S-06 RT07 R-08\n"
        "\n"
        "PROG    WarmPad D22 3: VDF 2\n"
        "Cutoff=255  EG Intensity=00  Color=00\n"
        "KBD Track: Amount=+127     Key=C6  OFF\n"
        "           Time=00  AT:+ DT:0 ST:0 RT:0\n"
        "Vel.Sense: Amount=-128       Color=+00\n"
        "           Time=00  AT:0 DT:0 ST:0 RT:0\n"
        "AT00 A+00 DT00 B+00 ST00 S+00 RT00 R+00\n"
        "\n"
        "PROG    WarmPad D22 4: VDA 1\n"
        "KBD Track: Amount=+05     Key=C3  HIGH\n"
        "           Time=11  AT:0 DT:0 ST:0 RT:0\n"
        "Vel.Sense: Amount=-07\n"
        "           Time=12  AT:- DT:- ST:- RT:-\n"
        "AT13 A-14 DT15 B-16 ST17 S-18 RT19\n"
        "\n"
        "PROG    WarmPad D22 5: VDA 2\n"
        "KBD Track: Amount=+00     Key=C#10 OFF\n"
        "           Time=00  AT:- DT:0 ST:0 RT:0\n"
        "Vel.Sense: Amount=+00\n"
        "           Time=00  AT:0 DT:- ST:0 RT:0\n"
        "AT21 A-22 DT23 B+24 ST25 S-26 RT27\n"
        "\n"
        "PROG    WarmPad D22 7: VDF MG/JS\n"
        "VDFMG SAW UP  Freq=45 DL10 I:05\n"
        "      OSC:ON         AT33 JS44 S:SYNC\n"
        "\n"
        "Pitch Bend: Joystick=+02 Aftertouch=-02\n"
        "    Cutoff: Joystick=-63 Aftertouch=-128\n"
        "     Level: Aftertouch=+12\n"
        "\n"
        "PROG    WarmPad D22 8: EFFECT\n"
        "FX1 01:Hall         :ON  Mod:AFTT  I:-20\n"
        "each effect has own params\n"
        "\n"
        "FX2 34:Rotary Speaker:ON  Mod:PEDAL1 I:+99\n"
        "each effect has own params\n"
        "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    // The zero records must come first, since a program's label follows from its position in the
    // section.
    expect_report(with_programs(concat({zero_records(9), warm_pad})), listing, 0);
}

// Records whose every byte past the name is the same show how each field is read: 0x80 is
// -128 in a signed field and 128 in an unsigned one; 0xFF is -1 and 255.
TEST(ProgramData, ReadsEachFieldWithItsSignedness)
{
    const std::string all_0x80 =
        "\n"
        "PROG Signedness D11 1: OSCILLATOR\n"
        "Double Oscillator  Hold Off  Polyphonic\n"
        "-32640:   Multi??? L128  0' PEG-128 Pan=R113\n"
        "                              C=0  D=8\n"
        "-32640:   Multi??? L128  0' PEG-128 Pan=R113\n"
        "Intvl=-128 Detune=-128 Delay=128 C=0  D=8\n"
        "S-128 AT128 A-128 DT128 RT128 R-128 L-128 T-128\n"
        "\n"
        "PROG Signedness D11 2: VDF 1\n"
        "Cutoff=128  EG Intensity=128  Color=128\n"
        "KBD Track: Amount=-128     Key=G#8 OFF\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "Vel.Sense: Amount=-128       Color=-128\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "AT128 A-128 DT128 B-128 ST128 S-128 RT128 R-128\n"
        "\n"
        "PROG Signedness D11 3: VDF 2\n"
        "Cutoff=128  EG Intensity=128  Color=128\n"
        "KBD Track: Amount=-128     Key=G#11 OFF\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "Vel.Sense: Amount=-128       Color=-128\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "AT128 A-128 DT128 B-128 ST128 S-128 RT128 R-128\n"
        "\n"
        "PROG Signedness D11 4: VDA 1\n"
        "KBD Track: Amount=-128     Key=G#9 OFF\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "Vel.Sense: Amount=-128\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "AT128 A-128 DT128 B-128 ST128 S-128 RT128\n"
        "\n"
        "PROG Signedness D11 5: VDA 2\n"
        "KBD Track: Amount=-128     Key=G#11 OFF\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "Vel.Sense: Amount=-128\n"
        "           Time=128  AT:0 DT:0 ST:0 RT:?\n"
        "AT128 A-128 DT128 B-128 ST128 S-128 RT128\n"
        "\n"
        "PROG Signedness D11 7: VDF MG/JS\n"
        "VDFMG TRIANGLE  Freq=128 DL128 I:128\n"
        "      OSC:OFF        AT128 JS128 S:SYNC\n"
        "\n"
        "Pitch Bend: Joystick=-128 Aftertouch=-128\n"
        "    Cutoff: Joystick=-128 Aftertouch=-128\n"
        "     Level: Aftertouch=-128\n"
        "\n"
        "PROG Signedness D11 8: EFFECT\n"
        "FX1 128:FX???        :OFF Mod:MOD??? I:-128\n"
        "each effect has own params\n"
        "\n"
        "FX2 128:FX???        :OFF Mod:MOD??? I:-128\n"
        "each effect has own params\n"
        "[ ????????? ] C Pan = 00:00  D Pan = 00:00\n";
    // The fill also sets oscillator mode 0x80, which counts as double, so both oscillators' fields
    // are covered.
    expect_report(with_programs(program_bytes("Signedness", {}, 0x80)),
                  "1 PROGRAM DATA: \n" + all_0x80, 0, "every byte 0x80");
    // The name is passed already padded to ten columns, because the listing aligns names to the
    // right.
    expect_report(with_programs(program_bytes("AllFF", {}, 0xFF)),
                  "1 PROGRAM DATA: \n" + all_ff_program("D11", "     AllFF"), 0, "every byte 0xFF");
}

// A single program gets blocks 1, 2, 4, 7 and 8; a double one gets 3 and 5 as well, for its second
// filter and amplifier.
TEST(ProgramData, GivesFiveBlocksToSingleAndDrumProgramsAndSevenToDoubleOnes)
{
    struct Case {
        int osc_mode;
        Kind kind;
    };
    // Mode 0 alone means single here. The values 2 and 255 show that any other mode tried counts
    // as double, not just 1.
    const Case cases[] = {
        {0, Kind::single},
        {1, Kind::two_oscillators},
        {2, Kind::two_oscillators},
        {255, Kind::two_oscillators},
    };
    for (const Case& c : cases) {
        // Byte 10 is the oscillator mode; the rest of the record is zero, so the mode is the sole
        // cause of a difference between cases.
        expect_report(with_programs(program_bytes("", {{10, c.osc_mode}})),
                      "1 PROGRAM DATA: \n" + zero_program("D11", c.kind), 0,
                      "osc_mode " + std::to_string(c.osc_mode));
    }
}

// Every record of the section is listed, the drum programs and any beyond them too; from index
// 64 on a program has one oscillator whatever its record says.
TEST(ProgramData, ListsTheDrumProgramsAndEveryRecordBeyondThem)
{
    // Indices 0 to 63 are the normal programs, so the records added next start at index 64, the
    // first drum program.
    Bytes section = zero_records(64);
    // Mode 1 would make these double at a lower index. Here they must still list as drum programs.
    for (int i = 0; i < 3; ++i) section = concat({section, program_bytes("", {{10, 1}})});
    // The count is the size divided by 164, rounded down: 67 * 164 + 76 bytes still give 67.
    section.resize(section.size() + 76);  // less than a record: ignored
    std::string listing = "67 PROGRAM DATA: \n";
    for (int i = 0; i < 64; ++i) listing += zero_program(normal_label(i), Kind::single);
    listing += zero_program("Dr7", Kind::drum) + zero_program("Dr8", Kind::drum) +
               zero_program("Dr9", Kind::drum);
    expect_report(with_programs(section), listing, 0);
}

// The title prints the count the directory promises, whatever the file holds. Status 3 marks a
// listing that could not read all it was promised; status 0 covers empty and negative counts,
// where there is nothing to read.
TEST(ProgramData, EndsEarlyWhenTheSectionCannotBeReadWhole)
{
    const std::string two_programs =
        zero_program("D11", Kind::single) + zero_program("D12", Kind::single);

    // The section promises three records; the file ends 100 bytes into the third.
    PcgImage cut_short = with_programs(zero_records(2));
    cut_short.append(Bytes(100, 0));
    // Points the entry at the same start with a larger size. The file ends at 88 + 328 + 100 = 516
    // bytes, while the section claims to run to 580.
    cut_short.section(programs_entry, 88, 3 * 164);
    PcgImage beyond_end;
    // The size is one whole record, so the title says 1 although no byte of it exists.
    beyond_end.section(programs_entry, 100000, 164);
    PcgImage seek_fails;
    // An offset of -1 cannot be sought to. Two records are promised, so the failure leaves the
    // report incomplete.
    seek_fails.section(programs_entry, -1, 2 * 164);
    PcgImage seek_fails_nothing_to_read;
    // With 163 bytes the count is 0. No record is wanted, so the same bad offset does no harm and
    // the status stays 0.
    seek_fails_nothing_to_read.section(programs_entry, -1, 163);
    PcgImage negative;
    negative.section(programs_entry, 88, -164);
    PcgImage most_negative;
    // Division rounds toward zero: -2147483648 / 164 is -13094412 with 80 bytes left over, and
    // that is the count in the title.
    most_negative.section(programs_entry, 88, INT32_MIN);
    Bytes with_remainder = zero_records(2);
    // One byte less than a third record, the largest remainder there can be.
    with_remainder.resize(with_remainder.size() + 163);
    // Counts whose low 16 bits would read as 1 and as a negative number.
    PcgImage past_16_bits = with_programs(zero_records(2));
    // 65537 is 65536 + 1, so a count cut to 16 bits would list one program instead of two.
    past_16_bits.section(programs_entry, 88, 65537 * 164);
    PcgImage past_15_bits = with_programs(zero_records(2));
    // As a signed 16-bit number 40000 is 40000 - 65536 = -25536, which would list nothing. Both
    // products fit in a 32-bit size.
    past_15_bits.section(programs_entry, 88, 40000 * 164);

    struct Case {
        const char* what;
        PcgImage image;
        std::string listing;
        int status;
    };
    // The two complete records are listed before an early end is noticed, so the cut and the
    // overlong sections share the text of two_programs.
    const Case cases[] = {
        {"the file ends inside the third record", cut_short, "3 PROGRAM DATA: \n" + two_programs,
         3},
        {"a section beyond the end of the file", beyond_end, "1 PROGRAM DATA: \n", 3},
        {"a failed seek ends the listing after its title", seek_fails, "2 PROGRAM DATA: \n", 3},
        {"a failed seek with nothing to read changes nothing", seek_fails_nothing_to_read,
         "0 PROGRAM DATA: \n", 0},
        {"a negative size lists nothing", negative, "-1 PROGRAM DATA: \n", 0},
        {"the most negative size", most_negative, "-13094412 PROGRAM DATA: \n", 0},
        {"a remainder is ignored", with_programs(with_remainder),
         "2 PROGRAM DATA: \n" + two_programs, 0},
        {"65537 records promised", past_16_bits, "65537 PROGRAM DATA: \n" + two_programs, 3},
        {"40000 records promised", past_15_bits, "40000 PROGRAM DATA: \n" + two_programs, 3},
    };
    for (const Case& c : cases) expect_report(c.image, c.listing, c.status, c.what);
}

// A name listing that ends early leaves its line open; the program listing still runs, and
// the report counts as incomplete.
TEST(ProgramData, FollowsANameListingThatEndedEarly)
{
    PcgImage image;
    // Programs go in first, at offset 88, so that their section is whole and the names are what
    // the end of the file cuts.
    image.add_section(programs_entry, zero_records(1));
    // Two names promised, one in the file.
    image.add_section(names_entry, name_records({"A.Piano 1"})).section(names_entry, 88 + 164, 20);
    // No newline follows the one name: the text of the empty drum listing comes directly after it.
    // Status 3 comes from the names, although the program listing is complete.
    expect_dump(image.bytes,
                "2 PROGRAM NAMES: \n   D11   A.Piano 1" + empty_drum_listing +
                    "1 PROGRAM DATA: \n" + zero_program("D11", Kind::single),
                3, "one name of two");
}

}  // namespace
