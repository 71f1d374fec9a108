#include "revert/file_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <cstdio>

#include "format/field_model.h"
#include "format/file_io.h"
#include "output/out_format.h"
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

// ---- Who gives each byte ------------------------------------------------------------------
//
// Each place of the document that gives bytes of the file (the header, a section's records and
// remainder, the runs outside the records) is a giver. The runs of the file that givers have
// written so far are kept in order, as few runs as there are changes of giver, so that memory
// stays flat whatever the file's size. A giver's bytes that fall where another's were written
// are compared with them: the same bytes (the file's sections overlap, and the document says
// so twice) are written again; others are refused, naming both places. At the end, every byte
// of the file must have a giver.

// A giver: a section (0 names, 1 drums, 2 programs, starting at `base` in the new file), the
// header, or the runs outside the records (`base` the number of the run).
struct Giver {
    int kind = 0;
    std::int64_t base = 0;
};
constexpr int header_giver = 3;
constexpr int outside_giver = 4;

// A run of the file's bytes and the kind of giver that wrote it, with its base for a section.
struct GivenRun {
    std::int64_t start = 0;
    std::int64_t end = 0;
    int kind = 0;
    std::int64_t base = 0;
};

// The most runs kept: a file whose bytes the document gives in more runs, with gaps between
// them, is refused.
constexpr int given_max = 256;
GivenRun given[given_max];
int given_count = 0;

// The texts of a refusal, which write_file hands out, and whether they are set.
char refused_member[96];
char refused_why[256];
bool given_refusal = false;

// The bytes of the file read back where two givers meet.
std::uint8_t compare_buffer[std::size_t{64} * 1024];

// Writes into `to` the JSON Pointer of what gives the byte at `offset` for a giver; for the
// runs outside the records, the number of the run, which the caller knows.
void name_giver(const FilePlan& plan, int kind, std::int64_t base, std::int64_t offset, char* to,
                std::size_t size)
{
    constexpr const char* sections[3] = {"names", "drums", "programs"};
    if (kind == header_giver) {
        (void)format_into(to, size, "/header");
        return;
    }
    if (kind == outside_giver) {
        (void)format_into(to, size, "/outside/%lld", static_cast<long long>(base));
        return;
    }
    const std::int64_t record = (offset - base) / section_record_sizes[kind];
    if (record >= plan.sections[kind].records)
        (void)format_into(to, size, "/%s/remainder", sections[kind]);
    else if (kind == 1)
        (void)format_into(to, size, "/drums/kits/%lld/entries/%lld",
                          static_cast<long long>(record / drums_per_kit),
                          static_cast<long long>(record % drums_per_kit));
    else
        (void)format_into(to, size, "/%s/records/%lld", sections[kind],
                          static_cast<long long>(record));
}

// Answers the number of the run outside the records that wrote the byte at `offset` before the
// run numbered `before`; the runs' places are found again as write_outside found them.
std::int64_t outside_run_at(std::int64_t offset, std::int64_t before, std::int64_t keep_before,
                            std::int64_t append_from);

// The runs outside the records are placed by one rule, kept here for outside_run_at.
std::int64_t outside_keep_before = INT64_MAX;
std::int64_t outside_append_from = 0;

// Refuses a giver's byte that another gave otherwise.
LayoutResult refuse_given(const FilePlan& plan, const Giver& giver, const GivenRun& other,
                          std::int64_t offset, std::uint8_t mine, std::uint8_t theirs)
{
    name_giver(plan, giver.kind, giver.base, offset, refused_member, sizeof refused_member);
    char them[96];
    const std::int64_t base =
        other.kind == outside_giver
            ? outside_run_at(offset, giver.kind == outside_giver ? giver.base : INT64_MAX,
                             outside_keep_before, outside_append_from)
            : other.base;
    name_giver(plan, other.kind, base, offset, them, sizeof them);
    (void)format_into(refused_why, sizeof refused_why,
                      "gives the byte at offset %lld the value 0x%02X, where %s gives it 0x%02X",
                      static_cast<long long>(offset), mine, them, theirs);
    given_refusal = true;
    return LayoutResult::refused;
}

// Compares the bytes a giver gives from `offset` with those another wrote there, for the runs
// written so far that overlap them.
LayoutResult compare_given(const FilePlan& plan, const Giver& giver, const std::uint8_t* bytes,
                           std::int64_t offset, std::int64_t end, int to)
{
    for (int i = 0; i < given_count; ++i) {
        const GivenRun& run = given[i];
        if (run.end <= offset || run.start >= end) continue;
        std::int64_t at = std::max(run.start, offset);
        const std::int64_t stop = std::min(run.end, end);
        while (at < stop) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::int64_t>(stop - at, sizeof compare_buffer));
            errno = EIO;
            if (read_at(to, compare_buffer, want, at) != want) return LayoutResult::failed;
            const std::uint8_t* const mine = bytes + (at - offset);
            if (std::memcmp(compare_buffer, mine, want) != 0) {
                std::size_t k = 0;
                while (compare_buffer[k] == mine[k]) ++k;
                return refuse_given(plan, giver, run, at + static_cast<std::int64_t>(k), mine[k],
                                    compare_buffer[k]);
            }
            at += static_cast<std::int64_t>(want);
        }
    }
    return LayoutResult::written;
}

// Adds the run from `start` to `end` to the runs given, all of it not given before, merged
// with a neighbour of the same giver.
LayoutResult add_given(const Giver& giver, std::int64_t start, std::int64_t end)
{
    const std::int64_t base = giver.kind == outside_giver ? 0 : giver.base;
    while (start < end) {
        // The first run given that ends beyond `start`; the runs are in order and apart.
        int i = 0;
        while (i < given_count && given[i].end <= start) ++i;
        if (i < given_count && given[i].start <= start) {
            start = given[i].end;  // given before
            continue;
        }
        const std::int64_t stop = i < given_count ? std::min(end, given[i].start) : end;
        const bool joins_before = i > 0 && given[i - 1].end == start &&
                                  given[i - 1].kind == giver.kind && given[i - 1].base == base;
        const bool joins_after = i < given_count && given[i].start == stop &&
                                 given[i].kind == giver.kind && given[i].base == base;
        if (joins_before && joins_after) {
            given[i - 1].end = given[i].end;
            std::memmove(&given[i], &given[i + 1],
                         sizeof(GivenRun) * static_cast<std::size_t>(given_count - i - 1));
            --given_count;
        } else if (joins_before) {
            given[i - 1].end = stop;
        } else if (joins_after) {
            given[i].start = start;
        } else {
            if (given_count == given_max) {
                (void)format_into(refused_member, sizeof refused_member, "/outside");
                (void)format_into(refused_why, sizeof refused_why,
                                  "the document gives the file's bytes in more than %d runs "
                                  "apart",
                                  given_max);
                given_refusal = true;
                return LayoutResult::refused;
            }
            std::memmove(&given[i + 1], &given[i],
                         sizeof(GivenRun) * static_cast<std::size_t>(given_count - i));
            given[i] = GivenRun{start, stop, giver.kind, base};
            ++given_count;
        }
        start = stop;
    }
    return LayoutResult::written;
}

// Writes a giver's bytes at an offset of the target, once they agree with any given there
// before.
LayoutResult give(const FilePlan& plan, const Giver& giver, const std::uint8_t* bytes,
                  std::size_t count, int to, std::int64_t offset)
{
    if (count == 0) return LayoutResult::written;
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    const LayoutResult compared = compare_given(plan, giver, bytes, offset, end, to);
    if (compared != LayoutResult::written) return compared;
    if (!write_at(to, bytes, count, offset)) return LayoutResult::failed;
    return add_given(giver, offset, end);
}

// Copies a spool's bytes from `from` on, `size` of them, to the target at an offset, as a
// giver's.
LayoutResult copy_spool(const FilePlan& plan, const Giver& giver, const Spool& spool,
                        std::int64_t from, std::int64_t size, int to, std::int64_t offset)
{
    while (size > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(size, sizeof copy_buffer));
        errno = EIO;
        const std::size_t got = read_at(spool.fd, copy_buffer, want, from);
        if (got != want) return LayoutResult::failed;
        const LayoutResult given_here = give(plan, giver, copy_buffer, want, to, offset);
        if (given_here != LayoutResult::written) return given_here;
        const auto moved = static_cast<std::int64_t>(got);
        from += moved;
        offset += moved;
        size -= moved;
    }
    return LayoutResult::written;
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
LayoutResult write_section(const FilePlan& plan, int s, int to, std::int64_t offset)
{
    const std::int64_t records =
        plan.sections[s].records * static_cast<std::int64_t>(section_record_sizes[s]);
    const Giver giver{s, offset};
    if (records > 0) {
        const LayoutResult copied = copy_spool(plan, giver, spools[s], 0, records, to, offset);
        if (copied != LayoutResult::written) return copied;
    }
    return give(plan, giver, plan.sections[s].remainder, plan.sections[s].remainder_size, to,
                offset + records);
}

// Reads the head of the spooled run outside the records at `at`: its offset and its size.
bool read_outside_head(std::int64_t at, std::int64_t& offset, std::int64_t& size)
{
    std::uint8_t head[12];
    if (read_at(spools[outside_spool].fd, head, sizeof head, at) != sizeof head) {
        errno = EIO;
        return false;
    }
    offset = static_cast<std::int64_t>(le32(head) | std::uint64_t{le32(head + 4)} << 32);
    size = le32(head + 8);
    return true;
}

// Writes the spooled runs outside the records: those that end before `keep_before` at their
// offsets, the others one after another from `append_at`, which moves past them. Answers the
// end of the last byte written through `end`.
LayoutResult write_outside(const FilePlan& plan, int to, std::int64_t keep_before,
                           std::int64_t& append_at, std::int64_t& end)
{
    const Spool& spool = spools[outside_spool];
    outside_keep_before = keep_before;
    outside_append_from = append_at;
    std::int64_t at = 0;
    for (std::int64_t number = 0; at < spool.size; ++number) {
        std::int64_t offset = 0;
        std::int64_t size = 0;
        if (!read_outside_head(at, offset, size)) return LayoutResult::failed;
        std::int64_t place = offset;
        if (offset + size > keep_before) {
            place = append_at;
            append_at += size;
        }
        const LayoutResult copied =
            copy_spool(plan, Giver{outside_giver, number}, spool, at + 12, size, to, place);
        if (copied != LayoutResult::written) return copied;
        end = std::max(end, place + size);
        at += 12 + size;
    }
    return LayoutResult::written;
}

std::int64_t outside_run_at(std::int64_t offset, std::int64_t before, std::int64_t keep_before,
                            std::int64_t append_from)
{
    std::int64_t at = 0;
    std::int64_t append_at = append_from;
    for (std::int64_t number = 0; number < before && at < spools[outside_spool].size; ++number) {
        std::int64_t run_offset = 0;
        std::int64_t size = 0;
        if (!read_outside_head(at, run_offset, size)) break;
        std::int64_t place = run_offset;
        if (run_offset + size > keep_before) {
            place = append_at;
            append_at += size;
        }
        if (offset >= place && offset < place + size) return number;
        at += 12 + size;
    }
    return 0;
}

// Refuses a file with bytes that no place of the document gives, or answers written.
LayoutResult check_every_byte_given(std::int64_t size)
{
    std::int64_t at = 0;
    for (int i = 0; i < given_count && at < size; ++i) {
        if (given[i].start > at) break;
        at = std::max(at, given[i].end);
    }
    if (at >= size) return LayoutResult::written;
    std::int64_t stop = size;
    for (int i = 0; i < given_count; ++i)
        if (given[i].start > at) {
            stop = std::min(stop, given[i].start);
            break;
        }
    (void)format_into(refused_member, sizeof refused_member, "/outside");
    (void)format_into(refused_why, sizeof refused_why,
                      "no place of the document gives the bytes from offset %lld to %lld",
                      static_cast<long long>(at), static_cast<long long>(stop - 1));
    given_refusal = true;
    return LayoutResult::refused;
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
        const LayoutResult written = write_section(plan, s, to, offset);
        if (written != LayoutResult::written) return written;
        end = std::max(end, offset + bytes);
    }
    std::int64_t append_at = 0;
    const LayoutResult outside = write_outside(plan, to, INT64_MAX, append_at, end);
    if (outside != LayoutResult::written) return outside;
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
        const LayoutResult written = write_section(plan, s, to, at);
        if (written != LayoutResult::written) return written;
        at += bytes;
    }
    std::int64_t end = at;
    const LayoutResult outside = write_outside(plan, to, start, at, end);
    if (outside != LayoutResult::written) return outside;
    plan.size = std::max(end, at);
    return LayoutResult::written;
}

// Refuses a section whose remainder or "complete" disagree with what its offset and size in the
// header give of the file as written, as the document of that file would say them: a section
// with bytes to give is read from its offset, up to its size or the file's end, so its records
// and remainder must hold just those bytes, and it is complete when it ends within the file.
LayoutResult check_sections(const FilePlan& plan)
{
    constexpr const char* sections[3] = {"names", "drums", "programs"};
    for (int s = 0; s < 3; ++s) {
        const std::int64_t offset = le32s(plan.header + section_entries[s]);
        const std::int64_t size =
            std::max<std::int64_t>(0, le32s(plan.header + section_entries[s] + 4));
        const bool reached = size == 0 || offset >= 0;
        const std::int64_t held =
            reached ? std::min(size, std::max(std::int64_t{0}, plan.size - offset)) : 0;
        const bool complete = reached && held == size;
        const std::int64_t records =
            plan.sections[s].records * static_cast<std::int64_t>(section_record_sizes[s]);
        const auto remainder = static_cast<std::int64_t>(plan.sections[s].remainder_size);
        const std::int64_t given_bytes = records + remainder;
        if (records > held || held - records >= section_record_sizes[s]) {
            (void)format_into(refused_member, sizeof refused_member, "/header/%s_size",
                              sections[s]);
            (void)format_into(refused_why, sizeof refused_why,
                              "the section's records and remainder hold %lld bytes, where its "
                              "offset and size give %lld of the file",
                              static_cast<long long>(given_bytes), static_cast<long long>(held));
            given_refusal = true;
            return LayoutResult::refused;
        }
        if (given_bytes != held) {
            (void)format_into(refused_member, sizeof refused_member, "/%s/remainder", sections[s]);
            (void)format_into(refused_why, sizeof refused_why,
                              "expected %lld bytes, found %lld: the bytes behind the section's "
                              "records that its offset and size give of the file",
                              static_cast<long long>(held - records),
                              static_cast<long long>(remainder));
            given_refusal = true;
            return LayoutResult::refused;
        }
        if (plan.sections[s].complete != complete) {
            (void)format_into(refused_member, sizeof refused_member, "/%s/complete", sections[s]);
            (void)format_into(refused_why, sizeof refused_why, "%s",
                              complete  ? "expected true: the section ends within the file"
                              : reached ? "expected false: the section runs past the file's end"
                                        : "expected false: the section's offset is negative");
            given_refusal = true;
            return LayoutResult::refused;
        }
    }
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
    given_count = 0;
    LayoutResult laid = same_counts ? write_in_place(plan, target.fd, member, why)
                                    : lay_out_again(plan, target.fd, member, why);
    if (laid == LayoutResult::written) laid = check_sections(plan);
    // The header last, over any section that overlaps it, as the file's own header did.
    if (laid == LayoutResult::written)
        laid = give(plan, Giver{header_giver, 0}, plan.header, pcg_header_size, target.fd, 0);
    if (laid == LayoutResult::written) laid = check_every_byte_given(plan.size);
    if (laid == LayoutResult::refused && given_refusal) {
        *member = refused_member;
        *why = refused_why;
    }
    given_refusal = false;
    if (laid != LayoutResult::written) return laid;
    if (!set_file_size(target.fd, plan.size)) return LayoutResult::failed;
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
