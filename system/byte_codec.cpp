/*
 * Writes and reads the little-endian numbers and LenStrings of the data files. Each read goes
 * through Take, the only place that checks the bytes left; once a field does not fit, the reader
 * records where and fails every later read. Wider numbers are assembled from a byte view by
 * ReadLittleEndian, and the fixed-width reads narrow or reinterpret its result.
 */
#include "system/byte_codec.h"

namespace folvane {

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  // Low byte first: 0x1234 in two bytes gives 0x34, 0x12.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void AppendLenString(std::string& out, std::string_view text) {
  // Only the low 16 bits of the size are written, so a longer text would store a wrong count.
  AppendLittleEndian(out, text.size(), 2);
  out += text;
}

bool ByteReader::Take(std::size_t count, std::string_view& out) {
  if (!ok()) return false;
  if (count > remaining()) {
    stop_ = Stop::EndOfData;
    // The offset of the field that did not fit; position stays at its start.
    stoppedAt_ = position_;
    return false;
  }
  out = bytes_.substr(position_, count);
  position_ += count;
  return true;
}

bool ByteReader::ReadLittleEndian(int count, std::uint64_t& value) {
  std::string_view field;
  if (!Take(static_cast<std::size_t>(count), field)) return false;
  value = 0;
  // Walking from the last byte down puts the first byte lowest: 0x34, 0x12 gives 0x1234.
  for (int i = count - 1; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(field[static_cast<std::size_t>(i)]);
  return true;
}

bool ByteReader::ReadU16(std::uint16_t& value) {
  std::uint64_t wide = 0;
  if (!ReadLittleEndian(2, wide)) return false;
  value = static_cast<std::uint16_t>(wide);
  return true;
}

bool ByteReader::ReadU32(std::uint32_t& value) {
  std::uint64_t wide = 0;
  if (!ReadLittleEndian(4, wide)) return false;
  value = static_cast<std::uint32_t>(wide);
  return true;
}

bool ByteReader::ReadU64(std::uint64_t& value) { return ReadLittleEndian(8, value); }

bool ByteReader::ReadI32(std::int32_t& value) {
  std::uint32_t bits = 0;
  if (!ReadU32(bits)) return false;
  value = static_cast<std::int32_t>(bits);
  return true;
}

bool ByteReader::ReadBytes(std::size_t count, std::string_view& out) { return Take(count, out); }

bool ByteReader::ReadLenString(std::string& out) {
  std::uint16_t length = 0;
  std::string_view text;
  if (!ReadU16(length) || !ReadBytes(length, text)) return false;
  // The position is already past the full stored count; without a zero byte, find returns npos and
  // the whole text is kept.
  out = std::string(text.substr(0, text.find('\0')));
  return true;
}

}  // namespace folvane
