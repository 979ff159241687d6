/*
 * Builds test file bytes by chaining appends onto one growing vector; each call returns the
 * builder, so fields land in the order the calls are written. Truncations then turns a finished
 * sequence into its cut-off shapes.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace folvane {

// Builds the bytes of a hand-made picture file in the tests.
class TestBytes {
 public:
  TestBytes& U8(std::initializer_list<unsigned> values) {
    // Only the low 8 bits of each value are kept, so 0x1FF is stored as 0xFF.
    for (unsigned value : values) bytes_.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  TestBytes& Le16(unsigned value) { return U8({value & 0xFF, value >> 8 & 0xFF}); }
  // The low half goes first, so 0x12345678 is written as 78 56 34 12.
  TestBytes& Le32(std::uint32_t value) { return Le16(value & 0xFFFF).Le16(value >> 16); }
  TestBytes& Be16(unsigned value) { return U8({value >> 8 & 0xFF, value & 0xFF}); }
  TestBytes& Be32(std::uint32_t value) {
    return U8({value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF});
  }
  TestBytes& Repeat(std::size_t count, unsigned value) {
    bytes_.insert(bytes_.end(), count, static_cast<std::uint8_t>(value));
    return *this;
  }
  TestBytes& Append(const std::vector<std::uint8_t>& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Every proper prefix of the bytes, the shapes a cut-off file takes.
inline std::vector<std::vector<std::uint8_t>> Truncations(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::vector<std::uint8_t>> cut;
  // For n bytes this gives n prefixes, of sizes 0 to n-1. The first is empty, and the whole
  // sequence is never included.
  for (std::size_t size = 0; size < bytes.size(); ++size) cut.emplace_back(bytes.begin(), bytes.begin() + size);
  return cut;
}

}  // namespace folvane
