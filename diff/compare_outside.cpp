#include "diff/compare_outside.h"

#include <algorithm>
#include <cstdint>

#include "format/pcg_file.h"

namespace pcgdump {

namespace {

// The bytes compared at a time, and the most that one change of bytes held by one file alone
// shows.
constexpr std::int64_t chunk = 64;

// What one file holds where: its size, and the runs that its header and sections cover.
struct Extent {
    std::int64_t size = -1;
    std::int64_t begin[4] = {};
    std::int64_t end[4] = {};
};

// Answers the runs of a file: the header, then each section from its offset over its size or
// to the end of the file, as a reading of the section takes it in.
Extent extent_of(std::FILE* stream, const PcgHeader& header)
{
    Extent e;
    e.size = pcg_file_size(stream);
    if (e.size < 0) return e;
    e.end[0] = pcg_header_size;
    for (int s = 0; s < 3; ++s) {
        const PcgSection section = pcg_section(header, section_entries[s]);
        if (section.offset < 0 || section.size <= 0 || section.offset >= e.size) continue;
        e.begin[s + 1] = section.offset;
        const std::int64_t end = std::int64_t{section.offset} + section.size;
        e.end[s + 1] = end < e.size ? end : e.size;
    }
    return e;
}

// Answers whether the byte at `at` lies outside every run, inside the file.
bool outside(const Extent& e, std::int64_t at)
{
    if (at >= e.size) return false;
    for (int r = 0; r < 4; ++r)
        if (at >= e.begin[r] && at < e.end[r]) return false;
    return true;
}

// Answers the next offset after `at` where what a file holds can change.
std::int64_t next_edge(const Extent& e, std::int64_t at, std::int64_t edge)
{
    auto consider = [&](std::int64_t x) {
        if (x > at && x < edge) edge = x;
    };
    consider(e.size);
    for (int r = 0; r < 4; ++r) {
        consider(e.begin[r]);
        consider(e.end[r]);
    }
    return edge;
}

// Compares a run of bytes that both files hold outside their records, a chunk at most.
bool compare_run(std::FILE* old_stream, std::FILE* new_stream, std::int64_t at, std::int64_t count,
                 const ChangePrinter& printer)
{
    std::uint8_t was[chunk];
    std::uint8_t now[chunk];
    const std::size_t got =
        std::min(read_pcg_bytes(old_stream, at, was, static_cast<std::size_t>(count)),
                 read_pcg_bytes(new_stream, at, now, static_cast<std::size_t>(count)));
    const ChangeSite site{DiffSection::outside, static_cast<std::int32_t>(at), false, was, now, 0};
    bool differ = false;
    for (std::size_t i = 0; i < got; ++i) {
        if (was[i] == now[i]) continue;
        printer.byte(site, static_cast<int>(i), nullptr);
        differ = true;
    }
    return differ;
}

// Reports a run of bytes that one file holds outside its records where the other holds none.
void report_alone(std::FILE* stream, bool in_old, std::int64_t at, std::int64_t count,
                  const ChangePrinter& printer)
{
    std::uint8_t bytes[chunk];
    const std::size_t got = read_pcg_bytes(stream, at, bytes, static_cast<std::size_t>(count));
    const ChangeSite site{
        DiffSection::outside,     static_cast<std::int32_t>(at), false,
        in_old ? bytes : nullptr, in_old ? nullptr : bytes,      static_cast<std::int32_t>(got)};
    printer.record(site);
}

// Answers where the run from `at` ends: where either file's state changes, across edges where
// neither does, and at a chunk's length where either file holds bytes outside its records. A
// run inside both files' records is passed over whole, not a chunk at a time.
std::int64_t run_end(const Extent& old_extent, const Extent& new_extent, std::int64_t at,
                     std::int64_t last)
{
    const bool in_old = outside(old_extent, at);
    const bool in_new = outside(new_extent, at);
    const std::int64_t most = in_old || in_new ? std::min(last, at + chunk) : last;
    std::int64_t edge = at;
    do {
        edge = std::min(next_edge(new_extent, edge, next_edge(old_extent, edge, last)), most);
    } while (edge < most && outside(old_extent, edge) == in_old &&
             outside(new_extent, edge) == in_new);
    return edge;
}

}  // namespace

bool compare_outside(std::FILE* old_stream, const PcgHeader& old_header, std::FILE* new_stream,
                     const PcgHeader& new_header, const ChangePrinter& printer)
{
    const Extent old_extent = extent_of(old_stream, old_header);
    const Extent new_extent = extent_of(new_stream, new_header);
    if (old_extent.size < 0 || new_extent.size < 0) return false;
    const std::int64_t last = std::max(old_extent.size, new_extent.size);
    bool differ = false;
    for (std::int64_t at = 0; at < last && out_error == 0;) {
        const std::int64_t edge = run_end(old_extent, new_extent, at, last);
        const bool in_old = outside(old_extent, at);
        const bool in_new = outside(new_extent, at);
        if (in_old && in_new) {
            if (compare_run(old_stream, new_stream, at, edge - at, printer)) differ = true;
        } else if (in_old != in_new) {
            // Bytes that the other file does not hold outside its records at this offset.
            report_alone(in_old ? old_stream : new_stream, in_old, at, edge - at, printer);
            differ = true;
        }
        at = edge;
    }
    return differ;
}

}  // namespace pcgdump
