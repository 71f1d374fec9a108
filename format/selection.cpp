#include "format/selection.h"

#include <cstdio>
#include <cstring>

#include "format/pcg_file.h"
#include "output/terminal.h"
#include "output/utf8.h"

namespace pcgdump {

namespace {

// One bit for each program record a section can hold, set for the records chosen by name;
// only the bits of the records a file holds are ever touched.
constexpr std::int32_t most_program_records = INT32_MAX / program_record_size + 1;
std::uint64_t marked[most_program_records / 64 + 1];
std::int32_t marked_count = 0;  // the records whose bits are in use
bool matched[max_chosen_names];

// Answers a byte of a name in one case: ASCII's letters and Latin-1's, upper case.
constexpr unsigned char folded(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

// A name as the command line gives it, in the file's 8-bit characters: UTF-8 of U+0000 to
// U+00FF one byte each, any other text its bytes as they are; blanks at its end dropped.
struct ChosenName {
    unsigned char bytes[64] = {};
    std::size_t length = 0;
};

ChosenName chosen_name(const char* text)
{
    ChosenName name;
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = at + std::strlen(text);
    bool latin1 = true;
    for (const unsigned char* p = at; p < end && latin1;) {
        const std::size_t width = utf8_sequence(p, end);
        latin1 = width == 1 || (width == 2 && p[0] <= 0xC3);
        p += width == 0 ? 1 : width;
    }
    while (at < end && name.length < sizeof name.bytes) {
        if (latin1 && at[0] >= 0xC2) {
            name.bytes[name.length++] =
                static_cast<unsigned char>((at[0] & 0x03) << 6 | (at[1] & 0x3F));
            at += 2;
        } else {
            name.bytes[name.length++] = *at++;
        }
    }
    if (at < end) name.length = sizeof name.bytes;  // longer than any name: matches none
    while (name.length > 0 && name.bytes[name.length - 1] == ' ') --name.length;
    return name;
}

// Answers whether a record's name, up to its first NUL and without blanks at its end, is the
// chosen name in any case.
bool same_name(const unsigned char* record, const ChosenName& name)
{
    std::size_t length = 0;
    while (length < program_name_size && record[length] != 0) ++length;
    while (length > 0 && record[length - 1] == ' ') --length;
    if (length != name.length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (folded(record[i]) != folded(name.bytes[i])) return false;
    return true;
}

// Names one program not found: beyond the file's count of records, or among the records of a
// section that ended before them. index is -1 for a label asked for alone.
void say_missing(const char* label, int index, const char* path, bool cut_off)
{
    char asked[16];
    if (index < 0)
        (void)std::snprintf(asked, sizeof asked, "%s", label);
    else
        (void)std::snprintf(asked, sizeof asked, "%s/%d", label, index);
    if (cut_off)
        (void)std::fprintf(stderr,
                           "pcgdump: %s: no program %s in the part of the file that could be "
                           "read\n",
                           path, asked);
    else
        (void)std::fprintf(stderr, "pcgdump: no program %s in %s\n", asked, path);
}

}  // namespace

void mark_named_programs(const Selection& selection, const PcgFile& file, bool keep)
{
    if (!keep) {
        std::memset(marked, 0,
                    sizeof marked[0] * static_cast<std::size_t>((marked_count + 63) / 64));
        marked_count = 0;
        std::memset(matched, 0, sizeof matched);
    }
    if (selection.name_chosen_count == 0) return;
    static ChosenName names[max_chosen_names];
    for (int i = 0; i < selection.name_chosen_count; ++i)
        names[i] = chosen_name(selection.name_chosen[i]);
    const PcgSection section = pcg_section(file.header, programs_entry);
    const std::int32_t count = section_count(section, program_record_size);
    if (section.offset < 0 || count <= 0) return;
    if (count > marked_count) marked_count = count;
    // The records are read some at a time, whole; a record the file holds in part shows nowhere.
    constexpr std::int32_t per_read = 64;
    static std::uint8_t block[per_read * program_record_size];
    for (std::int32_t first = 0; first < count; first += per_read) {
        const std::int32_t want = count - first < per_read ? count - first : per_read;
        const std::int64_t at =
            section.offset + static_cast<std::int64_t>(first) * program_record_size;
        const std::size_t got = read_pcg_bytes(
            file.stream, at, block, static_cast<std::size_t>(want) * program_record_size);
        const auto whole = static_cast<std::int32_t>(got / program_record_size);
        for (std::int32_t r = 0; r < whole; ++r) {
            for (int i = 0; i < selection.name_chosen_count; ++i) {
                if (!same_name(block + static_cast<std::size_t>(r) * program_record_size, names[i]))
                    continue;
                const std::int32_t index = first + r;
                marked[index / 64] |= std::uint64_t{1} << (index % 64);
                matched[i] = true;
            }
        }
        if (whole < want) break;
    }
}

bool program_marked(std::int32_t index)
{
    return index >= 0 && index < marked_count && ((marked[index / 64] >> (index % 64)) & 1) != 0;
}

bool name_matched(int chosen)
{
    return chosen >= 0 && chosen < max_chosen_names && matched[chosen];
}

bool name_unmatched(const Selection& selection)
{
    for (int i = 0; i < selection.name_chosen_count; ++i)
        if (!matched[i]) return true;
    return false;
}

bool report_missing_programs(const Selection& selection, const char* path, std::int32_t count,
                             std::int32_t read)
{
    if (!selection.by_label) return false;
    // The last word on standard error: a failure to write it has nowhere to be told.
    const ShownText shown = shown_text(path);
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot) {
        if (!selection.label_chosen[slot] || holds_label(slot, read)) continue;
        say_missing(program_label(slot), -1, shown.text, holds_label(slot, count));
        missing = true;
    }
    for (int i = 0; i < selection.record_chosen_count; ++i) {
        const std::int32_t index = selection.record_chosen[i];
        if (index < read) continue;
        say_missing(program_label(index), static_cast<int>(index), shown.text, index < count);
        missing = true;
    }
    for (int i = 0; i < selection.name_chosen_count; ++i) {
        if (matched[i]) continue;
        const ShownText name = shown_text(selection.name_chosen[i]);
        if (read < count)
            (void)std::fprintf(stderr,
                               "pcgdump: %s: no program named \"%s\" in the part of the file that "
                               "could be read\n",
                               shown.text, name.text);
        else
            (void)std::fprintf(stderr, "pcgdump: no program named \"%s\" in %s\n", name.text,
                               shown.text);
        missing = true;
    }
    return missing;
}

}  // namespace pcgdump
