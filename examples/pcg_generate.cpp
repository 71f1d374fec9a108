// Writes a PCG file with plausible contents: 66 program names, the drum kits and the program
// records. The output depends on nothing but the arguments, so the committed demo file can be
// checked against it.
//
//   pcg_generate OUT              the demo: 66 names, 120 drum entries, 66 program records
//   pcg_generate --size N OUT     N bytes or up to 21 fewer, the space beyond the names shared
//                                 between the drum and program sections (at least the demo's
//                                 counts, so that 14212, the demo's size, is the smallest)
//   pcg_generate --counts N D P OUT
//                                 N names, D drum entries and P program records, for small
//                                 files such as the fuzzers' seeds
//   pcg_generate --seed S ...     other contents of the same shape, one file for each seed
//                                 (seed 0 gives the demo's)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/pcg_format.h"

using namespace pcgdump;

namespace {

constexpr long name_count = 66;
constexpr long demo_drum_count = 120;
constexpr long demo_program_count = 66;

// A small generator (xorshift32), its seed fixed by the command line: the same file on every
// machine.
constexpr std::uint32_t demo_state = 0x50C6D0A1u;
std::uint32_t random_state = demo_state;

// Starts the generator at a state of its own for each seed, seed 0 at the demo's. Xorshift never
// leaves a state of 0, so the one seed that would give it is moved to the demo's neighbour.
void use_seed(long seed)
{
    random_state = demo_state ^ (static_cast<std::uint32_t>(seed) * 0x9E3779B9u);
    if (random_state == 0) random_state = demo_state + 1;
}

std::uint32_t next_random()
{
    random_state ^= random_state << 13;
    random_state ^= random_state >> 17;
    random_state ^= random_state << 5;
    return random_state;
}

// A value from lo to hi inclusive.
int pick(int lo, int hi)
{
    return lo + static_cast<int>(next_random() % static_cast<std::uint32_t>(hi - lo + 1));
}

std::uint8_t byte_of(int v) { return static_cast<std::uint8_t>(v & 0xFF); }

void put_le16(std::uint8_t* p, int v)
{
    p[0] = byte_of(v);
    p[1] = byte_of(v >> 8);
}

void put_le32(std::uint8_t* p, long v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Names as the keyboard's factory set might have them: the 64 normal programs, then the two
// drum programs.
const char* const program_names[name_count] = {
    "A.Piano 1", "A.Piano 2",  "E.Piano 1", "E.Piano 2",  "Harpsicd",   "Clavi",     "Vibes",
    "Marimba",   "Organ 1",    "Organ 2",   "PipeOrgan",  "Accordion",  "Harmonica", "NylonGtr",
    "SteelGtr",  "JazzGtr",    "MutedGtr",  "OverDrive",  "AcBass",     "FingrBass", "SlapBass",
    "SynBass 1", "SynBass 2",  "Strings 1", "Strings 2",  "SlowStrng",  "Pizzicato", "Harp",
    "Timpani",   "Choir",      "VoiceOohs", "Orch Hit",   "Trumpet",    "Trombone",  "Tuba",
    "MuteTrump", "FrenchHorn", "BrassSect", "SynBrass",   "SopranoSax", "AltoSax",   "TenorSax",
    "Oboe",      "Clarinet",   "Flute",     "PanFlute",   "Whistle",    "Ocarina",   "SquareLead",
    "SawLead",   "WarmPad",    "PolySynth", "SpacePad",   "Bowed",      "Metallic",  "HaloPad",
    "Sweep",     "Rain",       "Crystal",   "Atmosphere", "Sitar",      "Banjo",     "Kalimba",
    "SteelDrum", "Drums 1",    "Drums 2",
};

void write_or_die(std::FILE* out, const std::uint8_t* bytes, long size)
{
    if (std::fwrite(bytes, 1, static_cast<std::size_t>(size), out) !=
        static_cast<std::size_t>(size)) {
        std::perror("pcg_generate: write");
        std::exit(1);
    }
}

void write_names(std::FILE* out, long count)
{
    for (long i = 0; i < count; ++i) {
        const char* text = program_names[i % name_count];
        std::uint8_t name[program_name_size] = {};
        std::memcpy(name, text, std::strlen(text));  // NOLINT(bugprone-not-null-terminated-result)
        write_or_die(out, name, program_name_size);
    }
}

// One drum entry: sound number plus one, key, pan and EX code, level offset, D value,
// C/D pair and the settings shown only in hexadecimal.
void write_drum_entry(std::FILE* out, long index)
{
    std::uint8_t e[drum_entry_size] = {};
    const long slot = index % drums_per_kit;
    const bool silent = pick(0, 9) == 0;
    put_le16(e + 0, silent ? 0 : pick(1, 320));
    e[2] = byte_of(35 + static_cast<int>(slot % 47));  // the keys of a drum map
    const int pan = pick(0, 31);
    e[3] = byte_of(pan | pick(0, 7) << 5);  // pan, EX code
    e[4] = byte_of(pick(0, 127));
    e[5] = byte_of(pick(0, 127));
    e[6] = byte_of(pick(-24, 24));  // level offset
    e[7] = byte_of(pick(0, 99));
    e[8] = byte_of(pick(-12, 12));  // D value
    const int c = pick(0, 3);
    e[9] = byte_of(c << 4 | pick(0, 3));  // C/D pair
    for (int i = 10; i < drum_entry_size; ++i) e[i] = byte_of(pick(0, 15) == 0 ? pick(0, 255) : 0);
    write_or_die(out, e, drum_entry_size);
}

int sound_number()
{
    static const int known[] = {0, 11, 16, 222};
    return pick(0, 1) == 0 ? known[pick(0, 3)] : pick(0, 300);
}

// One oscillator block: pitch-envelope intensity, filter, amplifier, level, outputs, pan.
void fill_osc_block(std::uint8_t* b)
{
    b[5] = byte_of(pick(-12, 12));  // PEG
    b[10] = byte_of(pick(20, 99));  // cutoff
    b[11] = byte_of(pick(36, 96));  // filter tracking key
    b[12] = byte_of(pick(-63, 63));
    b[13] = byte_of(pick(0, 99));
    b[14] = byte_of(pick(0, 15));
    b[15] = byte_of(pick(0, 15));
    b[16] = byte_of(pick(-63, 63));
    for (int i = 17; i <= 24; ++i) b[i] = byte_of(i % 2 == 1 ? pick(0, 99) : pick(-99, 99));
    b[25] = byte_of(pick(60, 99));  // level
    b[26] = byte_of(pick(36, 96));  // amplifier tracking key
    b[27] = byte_of(pick(-63, 63));
    b[28] = byte_of(pick(-63, 63));
    b[29] = byte_of(pick(0, 15));
    b[30] = byte_of(pick(0, 15));
    for (int i = 31; i <= 37; ++i) b[i] = byte_of(i % 2 == 1 ? pick(0, 99) : pick(-99, 99));
    for (int i = 38; i <= 41; ++i) {  // time-modulation signs
        const int affected = pick(0, 15);
        b[i] = byte_of(affected | (pick(0, 3) == 0 ? affected << 4 : 0));
    }
    const int c_output = pick(0, 3);
    b[42] = byte_of(c_output | pick(0, 3) << 4);  // output pair
    b[43] = byte_of(pick(0, 99));
    b[44] = byte_of(pick(-63, 63));
    const int vdf_mode = pick(0, 3);
    b[45] = byte_of(vdf_mode | pick(0, 3) << 4);           // tracking modes
    b[46] = byte_of(pick(0, 9) == 0 ? 255 : pick(0, 30));  // pan
}

void write_program_record(std::FILE* out, long index)
{
    std::uint8_t r[program_record_size] = {};
    const char* name = program_names[index % name_count];
    // The name field holds ten bytes, NUL-padded, not a terminated string.
    std::memcpy(r, name, std::strlen(name));   // NOLINT(bugprone-not-null-terminated-result)
    r[10] = byte_of(pick(0, 2) == 0 ? 0 : 1);  // single or double
    r[11] = byte_of(pick(0, 3));               // mono, hold
    put_le16(r + 12, sound_number());
    put_le16(r + 15, sound_number());
    r[18] = byte_of(pick(-12, 12));
    r[19] = byte_of(pick(-15, 15));
    r[20] = byte_of(pick(0, 99));
    for (int i = 21; i <= 28; ++i)
        r[i] = byte_of(i == 22 || i == 24 || i == 25 ? pick(0, 99) : pick(-99, 99));
    const int wave = pick(0, 3);
    const int osc = pick(0, 1);
    r[29] = byte_of(wave | osc << 5 | pick(0, 1) << 7);  // wave, OSC, SYNC
    r[30] = byte_of(pick(0, 99));
    r[31] = byte_of(pick(0, 99));
    r[32] = byte_of(pick(0, 99));
    r[33] = byte_of(pick(-12, 12));
    r[34] = byte_of(pick(-63, 63));
    r[35] = byte_of(pick(0, 99));
    r[36] = byte_of(pick(-63, 63));
    r[37] = byte_of(pick(-12, 12));
    r[38] = byte_of(pick(-63, 63));
    r[39] = byte_of(pick(0, 99));
    fill_osc_block(r + 40);
    fill_osc_block(r + 87);
    static const int effects[] = {1, 17, 28, 34, 38, 5, 12};
    r[135] = byte_of(effects[pick(0, 6)]);
    r[136] = byte_of(effects[pick(0, 6)]);
    r[143] = byte_of(pick(0, 15));
    r[152] = byte_of(pick(0, 6));
    r[153] = byte_of(pick(-99, 99));
    r[162] = byte_of(pick(0, 6));
    r[163] = byte_of(pick(-99, 99));
    write_or_die(out, r, program_record_size);
}

// The usage text, on standard error for a wrong command line and on standard output for --help.
constexpr const char* usage_text =
    "usage: pcg_generate [--size BYTES | --counts NAMES DRUMS PROGRAMS] [--seed N] OUT\n";

// Reads a whole argument as a number from 0 to the largest a section's size allows; answers
// false for anything else (letters, a sign, nothing, a number out of range).
bool read_number(const char* text, long* number)
{
    constexpr std::int64_t largest = 0x7FFFFFFF;
    if (*text == '\0') return false;
    // Worked in 64 bits, where a long may have 32: one more digit cannot overflow it.
    std::int64_t value = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return false;
        value = value * 10 + (*digit - '0');
        if (value > largest) return false;
    }
    *number = static_cast<long>(value);
    return true;
}

// Says what was wrong and how the command line goes; answers the status of a usage error.
int usage_error(const char* what, const char* argument)
{
    (void)std::fprintf(stderr, "pcg_generate: %s: '%s'\n%s", what, argument, usage_text);
    return 2;
}

// What the command line asks for: the counts of the three sections and the file to write.
struct Request {
    long names = name_count;
    long drum_count = demo_drum_count;
    long program_count = demo_program_count;
    const char* path = nullptr;
};

// The smallest size --size makes: the demo's, 66 names, 120 drum entries and 66 programs.
constexpr long smallest_size = pcg_header_size + name_count * program_name_size +
                               demo_drum_count * drum_entry_size +
                               demo_program_count * program_record_size;
static_assert(smallest_size == 14212, "the message on a smaller --size names this size");

// Sets the counts from a --size argument, at least the smallest size: the room beyond the names
// shared between the drum and program sections, at least the demo's counts of each, the program
// records first and the drum entries filling what is left, so that the file holds the size
// asked for or up to 21 bytes fewer (a drum entry's 22 bytes less one).
void share_size(Request& request, long size)
{
    const long room = size - pcg_header_size - name_count * program_name_size;
    request.program_count = std::max(room / 2 / program_record_size, long{demo_program_count});
    request.drum_count = (room - request.program_count * program_record_size) / drum_entry_size;
}

// Reads the three counts of --counts into the request; answers -1, or the place of the first
// argument that is no count.
int read_counts(char** counts, Request& request)
{
    long* const into[] = {&request.names, &request.drum_count, &request.program_count};
    for (int i = 0; i < 3; ++i)
        if (!read_number(counts[i], into[i])) return i;
    return -1;
}

// Reads the option at argv[i] other than --help, and the arguments it takes, moving i to the
// last of them; answers -1 to go on, otherwise the status to end with, having printed the usage
// text.
int read_option(int argc, char** argv, int& i, Request& request)
{
    const char* const arg = argv[i];
    if (std::strcmp(arg, "--counts") == 0) {
        if (i + 3 >= argc) return usage_error("three counts must follow", arg);
        const int bad = read_counts(argv + i + 1, request);
        if (bad >= 0) return usage_error("not a count", argv[i + 1 + bad]);
        i += 3;
        return -1;
    }
    if (std::strcmp(arg, "--size") == 0) {
        long size = 0;
        if (i + 1 >= argc) return usage_error("a size must follow", arg);
        if (!read_number(argv[++i], &size)) return usage_error("not a size", argv[i]);
        if (size < smallest_size)
            return usage_error("smaller than the smallest file it makes, 14212 bytes", argv[i]);
        share_size(request, size);
        return -1;
    }
    if (std::strcmp(arg, "--seed") == 0) {
        long seed = 0;
        if (i + 1 >= argc) return usage_error("a seed must follow", arg);
        if (!read_number(argv[++i], &seed)) return usage_error("not a seed", argv[i]);
        use_seed(seed);
        return -1;
    }
    return usage_error("unknown option", arg);
}

// Reads the command line into the request; answers -1 to go on, otherwise the status to end
// with, having printed the usage text.
int read_request(int argc, char** argv, Request& request)
{
    for (int i = 1; i < argc; ++i) {
        const char* const arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            (void)std::fputs(usage_text, stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') {
            const int status = read_option(argc, argv, i, request);
            if (status >= 0) return status;
        } else if (request.path != nullptr) {
            return usage_error("a second file", arg);
        } else {
            request.path = arg;
        }
    }
    if (request.path != nullptr) return -1;
    (void)std::fputs(usage_text, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    Request request;
    const int status = read_request(argc, argv, request);
    if (status >= 0) return status;
    const long names = request.names;
    const long drum_count = request.drum_count;
    const long program_count = request.program_count;
    const char* const path = request.path;
    // Every offset and size of the header is a 32-bit number.
    const long long length = pcg_header_size + static_cast<long long>(names) * program_name_size +
                             static_cast<long long>(drum_count) * drum_entry_size +
                             static_cast<long long>(program_count) * program_record_size;
    if (length > 0x7FFFFFFF) return usage_error("too large for a PCG file", path);
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }

    const long names_offset = pcg_header_size;
    const long drums_offset = names_offset + names * program_name_size;
    const long programs_offset = drums_offset + drum_count * drum_entry_size;
    std::uint8_t header[pcg_header_size] = {'K', 'O', 'R', 'G'};
    put_le32(header + names_entry, names_offset);
    put_le32(header + names_entry + 4, names * program_name_size);
    put_le32(header + drums_entry, drums_offset);
    put_le32(header + drums_entry + 4, drum_count * drum_entry_size);
    put_le32(header + programs_entry, programs_offset);
    put_le32(header + programs_entry + 4, program_count * program_record_size);
    write_or_die(out, header, pcg_header_size);

    write_names(out, names);
    for (long i = 0; i < drum_count; ++i) write_drum_entry(out, i);
    for (long i = 0; i < program_count; ++i) write_program_record(out, i);
    if (std::fclose(out) != 0) {
        std::perror(path);
        return 1;
    }
    return 0;
}
