#include "format/section_reader.h"

#include <cstring>

#include "format/file_io.h"

namespace pcgdump {

namespace {

// Reads up to want bytes of the section into the block at its fill mark and answers how many
// came: fewer only at the end of the file or on a failed read. A stream on a descriptor is read
// at the section's own offset, past the stream's buffer, which would only copy the bytes once
// more; the stream's position is of no further use once a form has sought its section, since
// every form seeks its own.
std::size_t read_block(SectionReader& reader, std::size_t want)
{
    std::uint8_t* const into = reader.bytes + reader.filled;
    if (reader.descriptor < 0) return std::fread(into, 1, want, reader.stream);
    const std::size_t done = read_at(reader.descriptor, into, want, reader.offset);
    reader.offset += static_cast<std::int64_t>(done);
    return done;
}

// Readies a reader with a block of room bytes (and room for a record more) at bytes.
bool start_in(SectionReader& reader, std::uint8_t* bytes, std::size_t room, std::FILE* stream,
              PcgSection section, std::size_t record_size, std::int32_t count)
{
    reader = SectionReader{};
    reader.bytes = bytes;
    reader.room = room;
    reader.stream = stream;
    reader.record_size = record_size;
    if (count <= 0) return true;
    reader.outcome.wanted = count;
    reader.unread = static_cast<std::uint64_t>(count) * record_size;
    // The seek decides, as it always has, whether the section can be read at all.
    if (!seek_section(stream, section)) {
        reader.outcome.reached = false;
        reader.unread = 0;
        return false;
    }
    reader.descriptor = stream_descriptor(stream);
    reader.offset = section.offset;
    return true;
}

}  // namespace

bool start_section(SectionReader& reader, SectionBlock& block, std::FILE* stream,
                   PcgSection section, std::size_t record_size, std::int32_t count)
{
    return start_in(reader, block.bytes, section_block_size, stream, section, record_size, count);
}

bool start_section(SectionReader& reader, WideSectionBlock& block, std::FILE* stream,
                   PcgSection section, std::size_t record_size, std::int32_t count)
{
    return start_in(reader, block.bytes, wide_block_size, stream, section, record_size, count);
}

SectionTail read_section_tail(SectionReader& reader, std::FILE* stream, PcgSection section,
                              std::size_t record_size, std::int32_t count)
{
    const std::size_t tail = section_tail_size(section, record_size);
    if (tail == 0) return SectionTail{partial_record(reader), 0, true};
    if (count <= 0)
        (void)start_in(reader, reader.bytes, reader.room, stream, section, tail, 1);
    else
        continue_section(reader, tail, 1);
    const std::uint8_t* const bytes = next_record(reader);
    if (bytes != nullptr) return SectionTail{bytes, tail, true};
    return SectionTail{partial_record(reader), reader.outcome.partial, false};
}

void continue_section(SectionReader& reader, std::size_t record_size, std::int32_t count)
{
    reader.record_size = record_size;
    if (count <= 0) return;
    reader.outcome.wanted += count;
    if (reader.outcome.cut || !reader.outcome.reached) return;
    reader.unread += static_cast<std::uint64_t>(count) * record_size;
}

void skip_records(SectionReader& reader, std::int32_t count)
{
    const std::int32_t held = records_held(reader) < count ? records_held(reader) : count;
    pass_records(reader, held);
    if (count == held) return;
    // The start of the next record that the block holds is passed over too.
    const std::uint64_t kept = reader.filled - reader.next;
    std::uint64_t bytes = static_cast<std::uint64_t>(count - held) * reader.record_size - kept;
    if (bytes > reader.unread) bytes = reader.unread;
    if (reader.descriptor >= 0)
        reader.offset += static_cast<std::int64_t>(bytes);
    else if (std::fseek(reader.stream, static_cast<long>(bytes), SEEK_CUR) != 0)
        reader.outcome.cut = true;
    reader.unread -= bytes;
    reader.next = 0;
    reader.filled = 0;
    reader.outcome.read += count - held;
}

const std::uint8_t* refill_section(SectionReader& reader)
{
    // The start of a record that the last block cut off moves to the front of the block.
    std::uint8_t* const bytes = reader.bytes;
    const std::size_t kept = reader.filled - reader.next;
    if (kept > 0) std::memmove(bytes, bytes + reader.next, kept);
    reader.next = 0;
    reader.filled = kept;
    while (!reader.outcome.cut && reader.unread > 0 && reader.filled < reader.record_size) {
        const std::size_t want =
            reader.unread < reader.room ? static_cast<std::size_t>(reader.unread) : reader.room;
        const std::size_t got = read_block(reader, want);
        reader.filled += got;
        reader.unread -= got;
        // The end of the file or a failed read: what has come is all there is.
        if (got < want) reader.outcome.cut = true;
    }
    if (reader.filled < reader.record_size) {
        reader.outcome.partial = reader.filled;
        return nullptr;
    }
    reader.next = reader.record_size;
    ++reader.outcome.read;
    return bytes;
}

}  // namespace pcgdump
