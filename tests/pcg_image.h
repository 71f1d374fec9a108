// Builds PCG file images for tests: a header that begins with "KORG", a directory whose
// entries each test sets, and whatever bytes the test appends. Each test states only the bytes
// it cares about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/pcg_format.h"

using Bytes = std::vector<std::uint8_t>;

struct PcgImage {
    Bytes bytes;

    // An 88-byte header: the magic, then zeros (three empty sections at offset 0).
    PcgImage();

    // Points a directory entry (names_entry, drums_entry, programs_entry) at a section.
    PcgImage& section(int entry, std::int32_t offset, std::int32_t size);

    // Appends bytes at the end of the image and points the entry at them.
    PcgImage& add_section(int entry, const Bytes& contents);

    // Appends bytes at the end of the image and answers their offset.
    std::size_t append(const Bytes& contents);

    void put8(std::size_t at, int value);
    void put_le16(std::size_t at, int value);
    void put_le32(std::size_t at, std::int64_t value);
};

// A run of 10-byte name records, each name cut or padded with NULs to ten bytes.
Bytes name_records(const std::vector<std::string>& names);

// A 164-byte program record: the name cut or padded with NULs to ten bytes, every other byte
// fill, then each {offset, byte} pair stored over that.
Bytes program_bytes(const std::string& name, const std::vector<std::pair<int, int>>& bytes = {},
                    int fill = 0);

// Bytes given as text, such as "0C 00 24 2F".
Bytes hex_bytes(const std::string& text);

// The whole contents of a file, as text or as bytes; empty when it cannot be read.
std::string read_whole(const std::string& path);
Bytes read_bytes(const std::string& path);

// The test's temporary directory, ending in a slash. On Windows its backslashes are slashes,
// which Windows takes as well, so that the paths of tests on every platform need no escape in a
// JSON text or a page.
std::string temp_dir();

// The path of a new, empty file in the test's temporary directory, its name beginning with
// "pcgdump-" and what; the caller removes it.
std::string temp_path(const char* what);

// The bundled demo file, and its bytes.
std::string demo_path();
Bytes demo_bytes();

// A file in the test's temporary directory, removed when the object goes.
class TempFile {
public:
    explicit TempFile(const Bytes& contents);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
