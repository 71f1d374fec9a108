// Writes the fuzzers' regression corpus: one small file per class of damaged or hostile input,
// for the dump fuzzer in DIR/dump and for the vocabulary fuzzer in DIR/vocab. Each file is
// described here, so the corpus can be remade rather than edited; a test checks that the
// committed files are what this program makes. Inputs that the fuzzers found are kept beside
// them as they were found.
//
//   pcg_make_corpus DIR

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "format/pcg_format.h"

using namespace pcgdump;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The three directory entries of the header, each an offset and a size.
struct Entry {
    const char* name;
    int at;  // header offset of the section's offset; its size follows
    int record_size;
};
constexpr Entry entries[] = {
    {"names", names_entry, program_name_size},
    {"drums", drums_entry, drum_entry_size},
    {"programs", programs_entry, program_record_size},
};

void put_le32(Bytes& b, int at, std::int64_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(at) + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(u >> (8 * i));
}

// The small valid image every damaged one starts from: four names, two drum entries, and two
// programs, one with a single oscillator and one with two, in this order after the header.
constexpr int base_names = 4;
constexpr int base_drums = 2;
constexpr int base_programs = 2;
constexpr int names_offset = pcg_header_size;
constexpr int drums_offset = names_offset + base_names * program_name_size;
constexpr int programs_offset = drums_offset + base_drums * drum_entry_size;
constexpr int base_size = programs_offset + base_programs * program_record_size;

Bytes base_image()
{
    Bytes b(base_size, 0);
    std::memcpy(b.data(), "KORG", 4);
    put_le32(b, names_entry, names_offset);
    put_le32(b, names_entry + 4, std::int64_t{base_names} * program_name_size);
    put_le32(b, drums_entry, drums_offset);
    put_le32(b, drums_entry + 4, std::int64_t{base_drums} * drum_entry_size);
    put_le32(b, programs_entry, programs_offset);
    put_le32(b, programs_entry + 4, std::int64_t{base_programs} * program_record_size);

    const char* const names[base_names] = {"A.Piano 1", "WarmPad", "Ten Chars!", "Kit"};
    for (int i = 0; i < base_names; ++i)
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): names fill fixed fields,
        // unterminated
        std::memcpy(b.data() + names_offset + std::ptrdiff_t{i} * program_name_size, names[i],
                    std::strlen(names[i]));

    // A drum with a sound, a key, a pan and EX code, offsets and an output pair; then a
    // drum without a sound.
    const std::uint8_t drum[drum_entry_size] = {0x0C, 0x00, 0x24, 0x2F, 0x00, 0x7F,
                                                0xFE, 0x10, 0x03, 0x12, 0x01, 0x02};
    std::memcpy(b.data() + drums_offset, drum, sizeof drum);
    b[drums_offset + drum_entry_size + 2] = 60;

    for (int p = 0; p < base_programs; ++p) {
        std::uint8_t* r = b.data() + programs_offset + std::ptrdiff_t{p} * program_record_size;
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the name field is unterminated
        std::memcpy(r, p == 0 ? "Single" : "Double", 6);
        r[10] = static_cast<std::uint8_t>(p);  // one oscillator, then two
        r[11] = 0x03;                          // mono, hold
        r[12] = 11;                            // a sound with a name
        r[15] = 222;                           // the second sound, at an odd offset
        r[29] = 0xA1;                          // wave, OSC and SYNC
        for (int osc = 40; osc <= 87; osc += 47) {
            r[osc + 11] = 60;  // tracking keys
            r[osc + 26] = 48;
            r[osc + 38] = 0x13;  // time-modulation signs
            r[osc + 42] = 0x21;  // output pair
            r[osc + 45] = 0x21;  // tracking modes
            r[osc + 46] = 15;    // pan
        }
        r[135] = 1;  // effect types
        r[136] = 34;
        r[143] = 0x05;  // both effects on
        r[152] = 3;
        r[162] = 4;
    }
    return b;
}

// Answers whether a file offset holds one of the three used directory entries.
bool is_directory_byte(int i)
{
    return std::any_of(std::begin(entries), std::end(entries),
                       [i](const Entry& e) { return i >= e.at && i < e.at + 8; });
}

// A fixed-seed generator (xorshift32) for the junk bytes: the same corpus on every machine.
std::uint32_t junk_state = 0x9E3779B9u;

std::uint8_t junk_byte()
{
    junk_state ^= junk_state << 13;
    junk_state ^= junk_state >> 17;
    junk_state ^= junk_state << 5;
    return static_cast<std::uint8_t>(junk_state >> 24);
}

// Writes one file of the corpus; any failure ends the program.
void write_file(const std::string& path, const Bytes& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), bytes.size(), 1, out) != 1) ||
        std::fclose(out) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

void make_directory(const std::string& path)
{
    std::error_code error;
    (void)std::filesystem::create_directory(path, error);
    if (error) {
        (void)std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message().c_str());
        std::exit(1);
    }
}

// The files of the dump fuzzer, each a damaged copy of the base image.
void write_dump_corpus(const std::string& dir)
{
    const Bytes base = base_image();
    write_file(dir + "/valid-small.pcg", base);

    // Files that make no report.
    write_file(dir + "/empty.pcg", {});
    Bytes header(pcg_header_size, 0);
    std::memcpy(header.data(), "KORG", 4);
    write_file(dir + "/header-88-bytes.pcg", header);
    header.pop_back();
    write_file(dir + "/header-87-bytes.pcg", header);
    Bytes lower = base;
    std::memcpy(lower.data(), "korg", 4);
    write_file(dir + "/magic-lower-case.pcg", lower);
    write_file(dir + "/one-byte.pcg", {'K'});

    // The extreme values in each field of each directory entry.
    struct Extreme {
        const char* name;
        std::int64_t value;
    };
    const Extreme extremes[] = {
        {"0", 0}, {"minus-1", -1}, {"int32-min", INT32_MIN}, {"int32-max", INT32_MAX}};
    for (const Entry& e : entries) {
        for (int field = 0; field < 2; ++field) {
            for (const Extreme& x : extremes) {
                Bytes b = base;
                put_le32(b, e.at + 4 * field, x.value);
                write_file(
                    dir + "/" + e.name + (field == 0 ? "-offset-" : "-size-") + x.name + ".pcg", b);
            }
        }
    }

    for (const Entry& e : entries) {
        const std::string stem = dir + "/" + e.name;
        const std::int32_t offset = le32s(base.data() + e.at);
        const std::int32_t size = le32s(base.data() + e.at + 4);

        // A section that starts inside the header, reading part of it as records.
        Bytes b = base;
        put_le32(b, e.at, 20);
        write_file(stem + "-overlaps-header.pcg", b);

        // A section that starts inside the file and runs past its end.
        b = base;
        put_le32(b, e.at + 4,
                 (base_size - offset) / e.record_size * e.record_size + 3 * e.record_size);
        write_file(stem + "-runs-past-end.pcg", b);

        // A section whose size ends inside a record: the remainder is ignored.
        b = base;
        put_le32(b, e.at + 4, size - e.record_size / 2);
        write_file(stem + "-size-ends-inside-record.pcg", b);

        // A file that ends inside the section's second record.
        b = base;
        b.resize(static_cast<std::size_t>(offset) +
                 static_cast<std::size_t>(e.record_size + e.record_size / 2));
        write_file(stem + "-file-ends-inside-record.pcg", b);

        // An offset inside the file whose sum with the size overflows 32 bits.
        b = base;
        put_le32(b, e.at + 4, INT32_MAX - offset + 1);
        write_file(stem + "-offset-plus-size-overflows.pcg", b);

        // A count beyond 16 bits, the section inside the file as far as it goes.
        b = base;
        put_le32(b, e.at + 4, static_cast<std::int64_t>(0x8000) * e.record_size);
        write_file(stem + "-count-beyond-16-bits.pcg", b);
    }

    // Sections that overlap each other: names and drums share bytes, drums and programs too,
    // and then all three read the same bytes.
    Bytes b = base;
    put_le32(b, drums_entry, names_offset + 15);
    put_le32(b, programs_entry, drums_offset + 7);
    write_file(dir + "/sections-overlap.pcg", b);
    b = base;
    for (const Entry& e : entries) {
        put_le32(b, e.at, pcg_header_size);
        put_le32(b, e.at + 4, base_size - pcg_header_size);
    }
    write_file(dir + "/sections-share-bytes.pcg", b);

    // Junk in every record and in every byte of the header that is not read: all bits set,
    // only the sign bits set, and random bytes.
    const std::uint8_t fills[] = {0xFF, 0x80};
    for (std::uint8_t fill : fills) {
        b = base;
        for (int i = 4; i < base_size; ++i)
            if (!is_directory_byte(i)) b[static_cast<std::size_t>(i)] = fill;
        write_file(dir + (fill == 0xFF ? "/junk-all-bits.pcg" : "/junk-sign-bits.pcg"), b);
    }
    b = base;
    for (int i = 4; i < base_size; ++i)
        if (!is_directory_byte(i)) b[static_cast<std::size_t>(i)] = junk_byte();
    write_file(dir + "/junk-random.pcg", b);
}

// The files of the vocabulary fuzzer, which reads its input as 32-bit codes and as a stream.
void write_vocab_corpus(const std::string& dir)
{
    // Every code the same, at the edges of the byte, of 16 bits and of int; the last one is
    // the magic itself, so the stream begins with it.
    const std::uint32_t words[] = {0,          1,          0x7F,       0x80,      0xFF,
                                   0x100,      0x7FFF,     0x8000,     0xFFFF,    0x10000,
                                   0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x47524F4B};
    for (std::uint32_t w : words) {
        Bytes b;
        for (int i = 0; i < 16; ++i)
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
        char name[32];
        (void)std::snprintf(name, sizeof name, "/codes-%08X.bin", static_cast<unsigned>(w));
        write_file(dir + name, b);
    }

    // Streams at and around the lengths the header checks read, each beginning with as much of
    // the magic as it holds.
    const int lengths[] = {0, 3, 15, 16, 31, 32, 88};
    for (int length : lengths) {
        Bytes b(static_cast<std::size_t>(length), 0);
        for (int i = 0; i < length && i < 4; ++i)
            b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>("KORG"[i]);
        char name[32];
        (void)std::snprintf(name, sizeof name, "/magic-%d-bytes.bin", length);
        write_file(dir + name, b);
    }
    Bytes lower(32, 0);
    std::memcpy(lower.data(), "korg", 4);
    write_file(dir + "/magic-lower-case.bin", lower);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: pcg_make_corpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    make_directory(dir);
    make_directory(dir + "/dump");
    make_directory(dir + "/vocab");
    write_dump_corpus(dir + "/dump");
    write_vocab_corpus(dir + "/vocab");
    return 0;
}
