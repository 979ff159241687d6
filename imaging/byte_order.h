/*
 * Builds fixed-width unsigned numbers from byte arrays in little- or big-endian order, and packs
 * three colour channels into a 32-bit pixel with full alpha in the top byte.
 */
#pragma once

#include <cstdint>

namespace folvane {

// Reads of fixed-size numbers; the callers have checked that the bytes are present.
inline std::uint16_t ReadLittle16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t ReadLittle32(const std::uint8_t* bytes) {
  // Each byte is widened to 32 bits before it is shifted, so the shift by 24 cannot overflow a
  // signed int.
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint32_t ReadBig32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

inline std::uint32_t OpaquePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  // Example: (0x10, 0x20, 0x30) gives 0xFF102030, alpha then red, green, blue.
  return 0xFF000000u | static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
}

}  // namespace folvane
