#include "revert/file_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <cstdio>

#include "format/field_model.h"
#include "format/file_io.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// A scratch file written through a buffer of its own.
struct Spool {
    int fd = -1;
    std::int64_t size = 0;  // bytes handed to the file so far
    std::size_t used = 0;   // bytes in the buffer
    std::uint8_t buffer[std::size_t{64} * 1024] = {};
};

// The three sections' records, then the bytes outside them as entries of an 8-byte offset, a
// 4-byte length and the bytes.
Spool spools[4];
constexpr int outside_spool = 3;

// The buffer through which spooled bytes go to the target.
std::uint8_t copy_buffer[std::size_t{64} * 1024];

// Says why a scratch file could not be written, with errno's reason; answers false.
bool scratch_failed()
{
    (void)std::fprintf(stderr, "pcgdump: cannot write a temporary file in %s: %s\n",
                       shown_text(temp_directory()).text, std::strerror(errno));
    return false;
}

// Hands the spool's buffer to its file; answers false after saying why.
bool flush_spool(Spool& spool)
{
    if (spool.used == 0) return true;
    if (!write_at(spool.fd, spool.buffer, spool.used, spool.size)) return scratch_failed();
    spool.size += static_cast<std::int64_t>(spool.used);
    spool.used = 0;
    return true;
}

// Adds bytes to a spool, making its file at the first.
bool spool_bytes(Spool& spool, const std::uint8_t* bytes, std::size_t size)
{
    if (spool.fd < 0) {
        spool.fd = open_scratch_file();
        if (spool.fd < 0) return false;
    }
    while (size > 0) {
        if (spool.used == sizeof spool.buffer && !flush_spool(spool)) return false;
        const std::size_t room = std::min(size, sizeof spool.buffer - spool.used);
        std::memcpy(spool.buffer + spool.used, bytes, room);
        spool.used += room;
        bytes += room;
        size -= room;
    }
    return true;
}

// Copies a spool's bytes from `from` on, `size` of them, to the target at an offset.
bool copy_spool(const Spool& spool, std::int64_t from, std::int64_t size, int to,
                std::int64_t offset)
{
    while (size > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(size, sizeof copy_buffer));
        errno = EIO;
        const std::size_t got = read_at(spool.fd, copy_buffer, want, from);
        if (got != want) return false;
        if (!write_at(to, copy_buffer, want, offset)) return false;
        const auto moved = static_cast<std::int64_t>(got);
        from += moved;
        offset += moved;
        size -= moved;
    }
    return true;
}

// Writes a little-endian 32-bit value into the header.
void put_le32(std::uint8_t* p, std::int64_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Answers a section's bytes in the new file: its records and its remainder.
std::int64_t section_bytes(const FilePlan& plan, int s)
{
    return plan.sections[s].records * static_cast<std::int64_t>(section_record_sizes[s]) +
           static_cast<std::int64_t>(plan.sections[s].remainder_size);
}

// Writes a section's records and remainder at an offset of the target.
bool write_section(const FilePlan& plan, int s, int to, std::int64_t offset)
{
    const std::int64_t records =
        plan.sections[s].records * static_cast<std::int64_t>(section_record_sizes[s]);
    if (records > 0 && !copy_spool(spools[s], 0, records, to, offset)) return false;
    return write_at(to, plan.sections[s].remainder, plan.sections[s].remainder_size,
                    offset + records);
}

// Writes the spooled runs outside the records: those that end before `keep_before` at their
// offsets, the others one after another from `append_at`, which moves past them. Answers the
// end of the last byte written through `end`.
bool write_outside(int to, std::int64_t keep_before, std::int64_t& append_at, std::int64_t& end)
{
    const Spool& spool = spools[outside_spool];
    std::int64_t at = 0;
    while (at < spool.size) {
        std::uint8_t head[12];
        if (read_at(spool.fd, head, sizeof head, at) != sizeof head) {
            errno = EIO;
            return false;
        }
        const auto offset =
            static_cast<std::int64_t>(le32(head) | std::uint64_t{le32(head + 4)} << 32);
        const std::int64_t size = le32(head + 8);
        std::int64_t place = offset;
        if (offset + size > keep_before) {
            place = append_at;
            append_at += size;
        }
        if (!copy_spool(spool, at + 12, size, to, place)) return false;
        end = std::max(end, place + size);
        at += 12 + size;
    }
    return true;
}

}  // namespace

void layout_begin()
{
    for (Spool& spool : spools) {
        spool.fd = -1;
        spool.size = 0;
        spool.used = 0;
    }
}

bool spool_record(FilePlan& plan, int section, const std::uint8_t* record, std::size_t size)
{
    ++plan.sections[section].records;
    return spool_bytes(spools[section], record, size);
}

bool spool_outside(std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    std::uint8_t head[12];
    put_le32(head, offset);
    put_le32(head + 4, offset >> 32);
    put_le32(head + 8, static_cast<std::int64_t>(size));
    return spool_bytes(spools[outside_spool], head, sizeof head) &&
           spool_bytes(spools[outside_spool], bytes, size);
}

namespace {

// Writes the sections where the directory puts them and the bytes outside the records where
// they were: the file of a document whose sections kept their numbers of records.
LayoutResult write_in_place(const FilePlan& plan, int to, const char** member, const char** why)
{
    std::int64_t end = pcg_header_size;
    for (int s = 0; s < 3; ++s) {
        const std::int64_t bytes = section_bytes(plan, s);
        if (bytes == 0) continue;
        const std::int64_t offset = le32s(plan.header + section_entries[s]);
        if (offset < 0) {
            constexpr const char* offsets[3] = {"/header/names_offset", "/header/drums_offset",
                                                "/header/programs_offset"};
            *member = offsets[s];
            *why = "the section holds bytes, but its offset is negative";
            return LayoutResult::refused;
        }
        if (!write_section(plan, s, to, offset)) return LayoutResult::failed;
        end = std::max(end, offset + bytes);
    }
    std::int64_t append_at = 0;
    if (!write_outside(to, INT64_MAX, append_at, end)) return LayoutResult::failed;
    // A document of the whole file gives every byte up to its size, and none beyond it.
    if (end != plan.size) {
        *member = "/header/size";
        *why = end > plan.size ? "the document holds bytes beyond the file's size"
                               : "the document's bytes end before the file's size";
        return LayoutResult::refused;
    }
    return LayoutResult::written;
}

// Lays the sections out again in their order in the file, back to back from where the first
// began, with the directory and the file's size to match; the bytes outside the records before
// the first section stay, the others follow the last.
LayoutResult lay_out_again(FilePlan& plan, int to, const char** member, const char** why)
{
    int order[3] = {0, 1, 2};
    std::stable_sort(std::begin(order), std::end(order), [&plan](int a, int b) {
        return le32s(plan.header + section_entries[a]) < le32s(plan.header + section_entries[b]);
    });
    std::int64_t at =
        std::max<std::int64_t>(le32s(plan.header + section_entries[order[0]]), pcg_header_size);
    const std::int64_t start = at;
    for (const int s : order) {
        const std::int64_t bytes = section_bytes(plan, s);
        if (at + bytes > INT32_MAX) {
            *member = "/header/size";
            *why = "the sections laid out again run past the largest offset, 2147483647";
            return LayoutResult::refused;
        }
        put_le32(plan.header + section_entries[s], at);
        put_le32(plan.header + section_entries[s] + 4, bytes);
        if (!write_section(plan, s, to, at)) return LayoutResult::failed;
        at += bytes;
    }
    std::int64_t end = at;
    if (!write_outside(to, start, at, end)) return LayoutResult::failed;
    plan.size = std::max(end, at);
    return LayoutResult::written;
}

}  // namespace

LayoutResult write_file(FilePlan& plan, const OutputTarget& target, const char** member,
                        const char** why)
{
    for (Spool& spool : spools)
        if (!flush_spool(spool)) return LayoutResult::told;
    const bool same_counts = std::all_of(std::begin(plan.sections), std::end(plan.sections),
                                         [](const SectionPlan& s) { return s.records == s.read; });
    const LayoutResult laid = same_counts ? write_in_place(plan, target.fd, member, why)
                                          : lay_out_again(plan, target.fd, member, why);
    if (laid != LayoutResult::written) return laid;
    // The header last, over any section that overlaps it, as the file's own header did.
    if (!write_at(target.fd, plan.header, pcg_header_size, 0) ||
        !set_file_size(target.fd, plan.size))
        return LayoutResult::failed;
    return LayoutResult::written;
}

void layout_end()
{
    for (Spool& spool : spools) {
        close_scratch(spool.fd);
        spool.fd = -1;
    }
}

}  // namespace pcgdump
