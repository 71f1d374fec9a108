// Little-endian field accessors. Records are read whole into byte buffers and their fields
// taken through these, so no field assumes the host's byte order or any alignment.
#pragma once

#include <cstdint>

namespace pcgdump {

constexpr std::uint8_t u8(const std::uint8_t* p) { return p[0]; }

constexpr std::int8_t s8(const std::uint8_t* p) { return static_cast<std::int8_t>(p[0]); }

constexpr std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::int16_t le16s(const std::uint8_t* p) { return static_cast<std::int16_t>(le16(p)); }

constexpr std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr std::int32_t le32s(const std::uint8_t* p) { return static_cast<std::int32_t>(le32(p)); }

}  // namespace pcgdump
