// What the bytes of an input promise the tool will make of them, worked out from the bytes
// alone, for the fuzz targets to hold each form to: whether it is a PCG file at all, and
// whether a listing or the document can read every record it means to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/byte_order.h"
#include "format/pcg_format.h"
#include "vocab/vocab.h"

namespace pcgdump {

// Answers whether the input begins with a whole header and the magic.
inline bool fuzz_is_pcg(const std::uint8_t* data, std::size_t size)
{
    return size >= pcg_header_size && std::memcmp(data, pcg_magic, 4) == 0;
}

// Answers whether the listing of one section can read every record it means to list: none,
// or all of them inside the file. limit caps the count, as the name listing's 64 do.
inline bool fuzz_section_readable(const std::uint8_t* data, std::size_t size, int entry,
                                  std::int32_t record_size, std::int64_t limit)
{
    const std::int64_t offset = le32s(data + entry);
    std::int64_t count = le32s(data + entry + 4) / record_size;
    if (count > limit) count = limit;
    if (count <= 0) return true;
    return offset >= 0 && offset + count * record_size <= static_cast<std::int64_t>(size);
}

// Answers whether the report, and the page, of a PCG file are complete: every record each
// listing shows lies inside the file.
inline bool fuzz_report_complete(const std::uint8_t* data, std::size_t size)
{
    const std::int64_t unlimited = INT32_MAX;
    return fuzz_section_readable(data, size, names_entry, program_name_size, 64) &&
           fuzz_section_readable(data, size, drums_entry, drum_entry_size, unlimited) &&
           fuzz_section_readable(data, size, programs_entry, program_record_size, unlimited);
}

// Answers whether the whole of a section, the bytes behind its last whole record among them,
// lies inside the file, as the document reads it: a size of 0 or less holds nothing to read.
inline bool fuzz_section_whole(const std::uint8_t* data, std::size_t size, int entry)
{
    const std::int64_t offset = le32s(data + entry);
    const std::int64_t bytes = le32s(data + entry + 4);
    return bytes <= 0 || (offset >= 0 && offset + bytes <= static_cast<std::int64_t>(size));
}

// Answers whether the JSON document of a PCG file is complete: every section lies whole inside
// the file.
inline bool fuzz_document_complete(const std::uint8_t* data, std::size_t size)
{
    return fuzz_section_whole(data, size, names_entry) &&
           fuzz_section_whole(data, size, drums_entry) &&
           fuzz_section_whole(data, size, programs_entry);
}

}  // namespace pcgdump
