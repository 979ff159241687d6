#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The numbers and texts of the data files: little-endian, no alignment, and texts as
// LenString, a 16-bit byte count followed by that many code page 936 bytes.
namespace folvane {

// The longest text a LenString holds.
inline constexpr std::size_t kLongestLenString = 0xFFFF;

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes);
// The text must be at most kLongestLenString bytes.
void AppendLenString(std::string& out, std::string_view text);

// Reads fields front to back from bytes it does not own. Every read checks the bytes
// that are left; the first field that does not fit stops the reader, and every later
// read then fails too, so a caller may check once after a group of fields. Nothing is
// ever read or allocated beyond the bytes given.
class ByteReader {
 public:
  enum class Stop { None, EndOfData };

  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool ReadU16(std::uint16_t& value);
  bool ReadU32(std::uint32_t& value);
  bool ReadU64(std::uint64_t& value);
  bool ReadI32(std::int32_t& value);
  // A view into the bytes given, valid as long as they are.
  bool ReadBytes(std::size_t count, std::string_view& out);
  // A zero byte inside the stored bytes ends the text.
  bool ReadLenString(std::string& out);

  bool ok() const { return stop_ == Stop::None; }
  // Why reading stopped, and the offset of the field that did not fit.
  Stop stop() const { return stop_; }
  std::size_t stoppedAt() const { return stoppedAt_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return bytes_.size() - position_; }

 private:
  bool Take(std::size_t count, std::string_view& out);
  bool ReadLittleEndian(int count, std::uint64_t& value);

  std::string_view bytes_;
  std::size_t position_ = 0;
  Stop stop_ = Stop::None;
  std::size_t stoppedAt_ = 0;
};

}  // namespace folvane
