#include <cstddef>
#include <cstring>

#include "vocab.h"

namespace pcgdump {

// Song offsets 64 to 91 of a new song.
const std::uint8_t new_song_defaults[new_song_defaults_size] = {
    0x01, 0x13, 0x64, 0x64, 0x64, 0x64, 0x44, 0x44, 0x3F, 0x12, 0x00, 0x1F, 0x3C, 0x3E,
    0x00, 0xFF, 0xFD, 0x00, 0x00, 0x63, 0x0A, 0x03, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00,
};

namespace {

// Offsets within a song record.
constexpr int track_slots = 16;  // bytes 0-15, 16-31 and 32-47: one per index
constexpr int name_offset = 53;  // "New Song  ", ten characters without a terminator
constexpr int name_size = 10;
constexpr int defaults_offset = 64;  // new_song_defaults; byte 92 stays 0
constexpr int rows_offset = 93;      // sixteen rows of twelve bytes
constexpr int row_size = 12;
constexpr int row_count = 16;

// The default of every word of the word table.
constexpr int word_default = 4668;  // 0x123C

}  // namespace

void init_new_song(std::uint8_t* song)
{
    std::memset(song, 0, song_record_size);
    for (int i = 0; i < track_slots; ++i) {
        song[i] = static_cast<std::uint8_t>(i);
        song[16 + i] = static_cast<std::uint8_t>((song[16 + i] | 3) & ~4);
        song[32 + i] = 13;
    }
    song[48] = 19;
    song[49] = 90;
    song[52] = 255;
    std::memcpy(song + name_offset, "New Song  ", name_size);
    std::memcpy(song + defaults_offset, new_song_defaults, new_song_defaults_size);
    for (std::ptrdiff_t r = 0; r < row_count; ++r) {
        std::uint8_t* row = song + rows_offset + row_size * r;
        row[0] = static_cast<std::uint8_t>(r + 1);
        row[1] = 127;
        row[4] = 15;
        row[5] = 34;
        row[6] = 127;
        row[7] = 0;
        row[8] = 127;
        row[9] = 1;
        row[10] = 143;  // 0x8F
        row[11] = static_cast<std::uint8_t>(r + 1);
    }
    song[291] = 99;
    song[292] = 1;
    song[293] = 2;
}

void init_pair_entry(std::uint8_t* entry)
{
    entry[0] = 19;
    entry[1] = 1;
}

void init_song_area(std::uint8_t* area)
{
    for (std::ptrdiff_t k = 0; k < song_count; ++k) init_new_song(area + song_record_size * k);
    for (std::ptrdiff_t j = 0; j < pair_count; ++j)
        init_pair_entry(area + pair_table_offset + pair_entry_size * j);
    for (std::ptrdiff_t w = 0; w < word_count; ++w) {
        std::uint8_t* word = area + word_table_offset + 2 * w;
        word[0] = static_cast<std::uint8_t>(word_default & 0xFF);
        word[1] = static_cast<std::uint8_t>(word_default >> 8);
    }
}

}  // namespace pcgdump
