/*
 * Assembles PCG images in memory and puts byte sequences into temporary files. A PcgImage starts
 * as a bare header; append grows it at the end, section writes an offset and a size into the
 * directory, and add_section does both, so sections lie in the order of the calls. Numbers go
 * through put8, low byte first. TempFile keeps its bytes on disk for as long as the object lives.
 */
#include "tests/pcg_image.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace pcgdump;

PcgImage::PcgImage() : bytes(pcg_header_size, 0)
{
    bytes[0] = 'K';
    bytes[1] = 'O';
    bytes[2] = 'R';
    bytes[3] = 'G';
}

PcgImage& PcgImage::section(int entry, std::int32_t offset, std::int32_t size)
{
    // An entry is two 32-bit numbers, the offset and then the size. Neither is checked against the
    // image, so a test can point past the end or give a negative size.
    put_le32(static_cast<std::size_t>(entry), offset);
    put_le32(static_cast<std::size_t>(entry) + 4, size);
    return *this;
}

PcgImage& PcgImage::add_section(int entry, const Bytes& contents)
{
    const std::size_t offset = append(contents);
    return section(entry, static_cast<std::int32_t>(offset),
                   static_cast<std::int32_t>(contents.size()));
}

std::size_t PcgImage::append(const Bytes& contents)
{
    // Taken before the insert, so it is the position of the first new byte: 88 for the first
    // append to a fresh image.
    const std::size_t offset = bytes.size();
    bytes.insert(bytes.end(), contents.begin(), contents.end());
    return offset;
}

void PcgImage::put8(std::size_t at, int value)
{
    // A write past the end grows the image, with zeros in any gap.
    if (bytes.size() <= at) bytes.resize(at + 1);
    bytes[at] = static_cast<std::uint8_t>(value);
}

void PcgImage::put_le16(std::size_t at, int value)
{
    put8(at, value & 0xFF);
    put8(at + 1, (value >> 8) & 0xFF);
}

void PcgImage::put_le32(std::size_t at, std::int64_t value)
{
    // The cast keeps the low 32 bits, so -1 is stored as FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) put8(at + i, static_cast<int>((u >> (8 * i)) & 0xFF));
}

Bytes name_records(const std::vector<std::string>& names)
{
    Bytes out;
    for (const std::string& name : names) {
        for (std::size_t i = 0; i < 10; ++i)
            out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
    return out;
}

Bytes program_bytes(const std::string& name, const std::vector<std::pair<int, int>>& bytes,
                    int fill)
{
    Bytes record(program_record_size, static_cast<std::uint8_t>(fill));
    for (std::size_t i = 0; i < 10; ++i)
        record[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
    // at() throws for an offset outside the record. For a repeated offset the last pair wins.
    for (const auto& [offset, value] : bytes)
        record.at(static_cast<std::size_t>(offset)) = static_cast<std::uint8_t>(value);
    return record;
}

Bytes hex_bytes(const std::string& text)
{
    Bytes out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(static_cast<std::uint8_t>(std::stoul(word, nullptr, 16)));
    return out;
}

std::string read_whole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes read_bytes(const std::string& path)
{
    const std::string text = read_whole(path);
    return Bytes(text.begin(), text.end());
}

std::string temp_dir()
{
    std::string dir = testing::TempDir();
#if defined(_WIN32)
    for (char& c : dir)
        if (c == '\\') c = '/';
#endif
    return dir;
}

namespace {

// Makes a new, empty file and answers its path and an open descriptor of it.
int make_temp(const char* what, std::string& path)
{
    path = temp_dir() + "pcgdump-" + what + "-XXXXXX";
    // mkstemp replaces the X's in the string itself, so path then holds the real name.
    const int fd = mkstemp(path.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    return fd;
}

}  // namespace

std::string temp_path(const char* what)
{
    std::string path;
    close(make_temp(what, path));
    return path;
}

std::string demo_path() { return std::string(PCGDUMP_SOURCE_DIR) + "/examples/demo.pcg"; }

Bytes demo_bytes() { return read_bytes(demo_path()); }

TempFile::TempFile(const Bytes& contents)
{
    const int fd = make_temp("test", path_);
    std::size_t done = 0;
    while (done < contents.size()) {
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n <= 0) {
            close(fd);
            throw std::runtime_error("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

TempFile::~TempFile()
{
    // Windows removes no file that is read-only; POSIX does, and the test may have made it so.
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::remove(path_.c_str());
}
