#include "json/json_outside.h"

#include <algorithm>
#include <cstdio>

#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "json/model_keys.h"
#include "output/json_writer.h"

namespace pcgdump {

namespace {

// The most bytes one entry of "outside" holds; the writer's staging buffer holds its string.
constexpr std::int64_t outside_chunk = 64;

// A run of the file from its first byte.
struct FileRun {
    std::int64_t begin = 0;
    std::int64_t end = 0;  // one past the last byte; equal to begin for none
};

// The header's run, then each section's, as the document took them in.
FileRun covered[1 + json_section_count];

// Answers where the first run that covers `at` ends, or `at` when none covers it.
std::int64_t covered_end(std::int64_t at)
{
    std::int64_t end = at;
    for (const FileRun& run : covered)
        if (run.begin <= at && at < run.end) end = std::max(end, run.end);
    return end;
}

// Answers where the next covered run after `at` begins, or `size` when none does.
std::int64_t next_covered(std::int64_t at, std::int64_t size)
{
    std::int64_t next = size;
    for (const FileRun& run : covered)
        if (run.begin > at && run.begin < next && run.end > run.begin) next = run.begin;
    return next;
}

// Writes the bytes from begin to end, one entry to at most outside_chunk of them; a read that
// comes up short writes what it has and stops, as the file ends there.
bool write_run(std::FILE* stream, std::int64_t begin, std::int64_t end, bool& first)
{
    std::uint8_t bytes[outside_chunk];
    for (std::int64_t at = begin; at < end; at += outside_chunk) {
        const auto want = static_cast<std::size_t>(std::min(outside_chunk, end - at));
        const std::size_t got = read_pcg_bytes(stream, at, bytes, want);
        if (got == 0) return false;
        json_item(true);
        first = false;
        json_open_object();
        json_key(shape_key(outside_members[outside_offset].key));
        json_int(static_cast<long long>(at));
        json_key(shape_key(outside_members[outside_bytes].key));
        json_hex(bytes, got);
        json_close_object();
        if (got < want) return false;
    }
    return true;
}

}  // namespace

void json_outside_begin()
{
    for (FileRun& run : covered) run = FileRun{};
    covered[0] = FileRun{0, pcg_header_size};
}

void json_note_covered(int section, std::int64_t offset, std::int64_t length)
{
    if (section < 0 || section >= json_section_count || length <= 0) return;
    covered[1 + section] = FileRun{offset, offset + length};
}

std::int64_t json_input_size(std::FILE* stream)
{
    return stream != nullptr ? pcg_file_size(stream) : -1;
}

void write_outside(std::FILE* stream)
{
    const std::int64_t size = json_input_size(stream);
    json_key(shape_key(top_members[top_outside].key), true);
    json_open_array();
    bool first = true;
    std::int64_t at = 0;
    while (at < size) {
        const std::int64_t end = covered_end(at);
        if (end > at) {
            at = end;
            continue;
        }
        const std::int64_t next = next_covered(at, size);
        if (!write_run(stream, at, next, first)) break;
        at = next;
    }
    json_close_array(!first);
}

}  // namespace pcgdump
