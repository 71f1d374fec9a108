#include "format/section_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pcgdump {

std::uint8_t section_block[section_block_size + section_record_max];

namespace {

// Reads up to want bytes of the section into the block at its fill mark and answers how many
// came: fewer only at the end of the file or on a failed read. A stream on a descriptor is read
// at the section's own offset, past the stream's buffer, which would only copy the bytes once
// more; the stream's position is of no further use once a listing has sought its section,
// since every listing seeks its own.
std::size_t read_block(SectionReader& reader, std::size_t want)
{
    std::uint8_t* const into = section_block + reader.filled;
    if (reader.descriptor < 0) return std::fread(into, 1, want, reader.stream);
    std::size_t done = 0;
    while (done < want) {
        const ssize_t got = pread(reader.descriptor, into + done, want - done, reader.offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
        reader.offset += got;
    }
    return done;
}

}  // namespace

bool start_section(SectionReader& reader, std::FILE* stream, PcgSection section,
                   std::size_t record_size, std::int32_t count)
{
    reader = SectionReader{};
    reader.stream = stream;
    reader.record_size = record_size;
    if (count <= 0) return true;
    reader.unread = static_cast<std::uint64_t>(count) * record_size;
    // The seek decides, as it always has, whether the section can be read at all.
    if (!seek_section(stream, section)) return false;
    reader.descriptor = fileno(stream);
    reader.offset = section.offset;
    return true;
}

const std::uint8_t* refill_section(SectionReader& reader)
{
    // The start of a record that the last block cut off moves to the front of the block.
    const std::size_t kept = reader.filled - reader.next;
    if (kept > 0) std::memmove(section_block, section_block + reader.next, kept);
    reader.next = 0;
    reader.filled = kept;
    while (!reader.ended && reader.unread > 0 && reader.filled < reader.record_size) {
        const std::size_t want = reader.unread < section_block_size
                                     ? static_cast<std::size_t>(reader.unread)
                                     : section_block_size;
        const std::size_t got = read_block(reader, want);
        reader.filled += got;
        reader.unread -= got;
        // The end of the file or a failed read: what has come is all there is.
        if (got < want) reader.ended = true;
    }
    if (reader.filled < reader.record_size) return nullptr;
    reader.next = reader.record_size;
    return section_block;
}

}  // namespace pcgdump
