// Runs the comparison, in-process, of the input as the bytes of a PCG file: against a fixed
// small file, as text, and against a copy of itself with one byte changed, as a JSON document.
// Beyond the sanitizers' findings it checks that a file without a header and the magic is
// trouble with nothing on standard output, that the document parses as strict JSON, that
// "differ" never comes with an empty standard output, and that the copy differs, wherever the
// changed byte lies.
#include <fcntl.h>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "diff/diff.h"
#include "format/byte_order.h"
#include "format/file_io.h"
#include "fuzz/expected_status.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/json_syntax.h"
#include "output/out.h"
#include "revert/file_output.h"

using namespace pcgdump;

namespace {

// The in-memory files the comparison opens by path: the input, the fixed file, and the copy.
struct MemoryFile {
    int fd = -1;
    std::string path;  // /proc/self/fd/N on Linux, elsewhere a file in the temporary directory
};

MemoryFile input_file;
MemoryFile fixed_file;
MemoryFile changed_file;

#if !defined(__linux__)
// The named scratch files made so far, each with its descriptor, removed when the process ends.
std::vector<std::pair<int, std::string>> scratch_files;

// Closes and removes the named scratch files (Windows removes no file that is open); registered
// with atexit.
void remove_scratch_files()
{
    for (const auto& [fd, path] : scratch_files) {
        (void)close(fd);
        (void)std::remove(path.c_str());
    }
}
#endif

// Makes an in-memory file that the comparison can open by its path: where no such file has a
// path (Windows, WebAssembly), a named file in the temporary directory, removed at the end.
MemoryFile make_file(const char* name)
{
    MemoryFile file;
#if defined(__linux__)
    file.fd = memfd_create(name, MFD_CLOEXEC);
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
#else
#if defined(_WIN32)
    constexpr int flags = O_RDWR | O_CREAT | O_TRUNC | O_BINARY;
#else
    constexpr int flags = O_RDWR | O_CREAT | O_TRUNC;
#endif
    file.path = std::string(temp_directory()) + "/" + name + "-" + std::to_string(getpid());
    file.fd = open(file.path.c_str(), flags, 0600);
    if (scratch_files.empty()) (void)std::atexit(remove_scratch_files);
    scratch_files.emplace_back(file.fd, file.path);
#endif
    fuzz_check(file.fd >= 0, "an in-memory file is made");
    return file;
}

// Replaces the contents of an in-memory file.
void fill(const MemoryFile& file, const std::uint8_t* data, std::size_t size)
{
    fuzz_check(set_file_size(file.fd, 0), "an in-memory file empties");
    fuzz_check(size == 0 || write_at(file.fd, data, size, 0), "an in-memory file takes the bytes");
}

// Stores a little-endian 32-bit word.
void put_le32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The fixed file: a header, three names, two drum entries and two program records of bytes
// that vary from one to the next, each section right behind the one before.
std::vector<std::uint8_t> fixed_bytes()
{
    const std::size_t names = std::size_t{3} * program_name_size;
    const std::size_t drums = std::size_t{2} * drum_entry_size;
    const std::size_t programs = std::size_t{2} * program_record_size;
    std::vector<std::uint8_t> bytes(pcg_header_size + names + drums + programs);
    for (std::size_t at = 0; at < 4; ++at) bytes[at] = static_cast<std::uint8_t>(pcg_magic[at]);
    std::size_t offset = pcg_header_size;
    const std::pair<int, std::size_t> sections[] = {
        {names_entry, names}, {drums_entry, drums}, {programs_entry, programs}};
    for (const auto& [entry, length] : sections) {
        put_le32(bytes, static_cast<std::size_t>(entry), static_cast<std::uint32_t>(offset));
        put_le32(bytes, static_cast<std::size_t>(entry) + 4, static_cast<std::uint32_t>(length));
        offset += length;
    }
    for (std::size_t at = pcg_header_size; at < bytes.size(); ++at)
        bytes[at] = static_cast<std::uint8_t>(0x41 + (at * 7) % 26);
    return bytes;
}

// Answers the offset of the byte to change in the copy, from the input's own bytes so that a
// finding replays: an FNV-1a hash of them, within the input.
std::size_t changed_offset(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t hash = 2166136261U;
    for (std::size_t at = 0; at < size; ++at) hash = (hash ^ data[at]) * 16777619U;
    return hash % size;
}

// Compares two of the in-memory files in one form and answers the status and the output.
int compare(const MemoryFile& old_file, const MemoryFile& new_file, bool as_json,
            const std::string*& output)
{
    capture_begin();
    const int status =
        diff_paths(old_file.path.c_str(), new_file.path.c_str(), Selection{}, as_json);
    output = &capture_end();
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    input_file = make_file("pcgdump-fuzz-old");
    fixed_file = make_file("pcgdump-fuzz-fixed");
    changed_file = make_file("pcgdump-fuzz-changed");
    const std::vector<std::uint8_t> fixed = fixed_bytes();
    fill(fixed_file, fixed.data(), fixed.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fill(input_file, data, size);
    const bool is_pcg = fuzz_is_pcg(data, size);

    const std::string* text = nullptr;
    const int against_fixed = compare(input_file, fixed_file, false, text);
    if (!is_pcg) {
        fuzz_check(against_fixed == diff_trouble && text->empty(),
                   "a file without a header and the magic is trouble, with nothing printed");
        return 0;
    }
    fuzz_check(against_fixed == diff_same || against_fixed == diff_differ,
               "two PCG files are compared");
    fuzz_check(against_fixed != diff_differ || !text->empty(),
               "files that differ show what differs");

    std::vector<std::uint8_t> copy(data, data + size);
    const std::size_t at = changed_offset(data, size);
    copy[at] = static_cast<std::uint8_t>(copy[at] ^ 0x5A);
    fill(changed_file, copy.data(), copy.size());
    const std::string* document = nullptr;
    const int against_copy = compare(input_file, changed_file, true, document);
    if (!fuzz_is_pcg(copy.data(), copy.size())) {
        fuzz_check(against_copy == diff_trouble, "a copy whose magic is changed is trouble");
        return 0;
    }
    fuzz_check(json_syntax_ok(document->data(), document->size()),
               "the comparison's document parses as strict JSON");
    // Every byte is compared: the header's, the sections' and those outside them, as cmp does.
    fuzz_check(against_copy == diff_differ && !document->empty(),
               "a copy with one byte changed differs");
    return 0;
}
