/*
 * Checks the byte codec by writing known values and comparing exact bytes, reading a record back
 * field by field, and cutting a record at every length. The reads rely on the reader's rule that
 * the first field that does not fit stops it for good, so a short field after a failed one fails
 * too.
 */
#include "system/byte_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace folvane {
namespace {

using namespace std::string_literals;

TEST(ByteCodec, WritesLittleEndianNumbersAndLenStrings) {
  std::string out;
  AppendLittleEndian(out, 0x1234, 2);
  AppendLittleEndian(out, 0x89ABCDEF, 4);
  AppendLittleEndian(out, 0x0102030405060708, 8);
  AppendLenString(out, "\xD6\xD0\xCE\xC4");
  AppendLenString(out, "");
  EXPECT_EQ(out,
            "\x34\x12"
            "\xEF\xCD\xAB\x89"
            "\x08\x07\x06\x05\x04\x03\x02\x01"
            "\x04\x00\xD6\xD0\xCE\xC4"
            "\x00\x00"s);
}

TEST(ByteCodec, ReadsWhatItWroteInOrder) {
  std::string bytes =
      "\x34\x12\xFE\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01\x03\x00"
      "abc"s;
  ByteReader reader(bytes);
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint64_t u64 = 0;
  std::string text;
  ASSERT_TRUE(reader.ReadU16(u16));
  ASSERT_TRUE(reader.ReadI32(i32));
  ASSERT_TRUE(reader.ReadU64(u64));
  ASSERT_TRUE(reader.ReadLenString(text));
  EXPECT_EQ(u16, 0x1234);
  // The four bytes 0xFE, 0xFF, 0xFF, 0xFF read as the unsigned value 0xFFFFFFFE, which is -2 as a
  // 32-bit signed number.
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_TRUE(reader.ok());
}

TEST(ByteCodec, AZeroByteEndsAStoredText) {
  std::string bytes =
      "\x05\x00"
      "ab\0cd"s;
  ByteReader reader(bytes);
  std::string text;
  ASSERT_TRUE(reader.ReadLenString(text));
  EXPECT_EQ(text, "ab");
  // Two count bytes plus the five stored bytes, the zero and what follows it included.
  EXPECT_EQ(reader.position(), 7u);  // the whole stored text is consumed
}

// Every cut of a record stops the reader at the field that no longer fits, and nothing
// after it reads, even a field small enough to fit in what is left.
TEST(ByteCodec, EveryTruncationStopsAtTheFieldThatDoesNotFit) {
  // A LenString of three bytes (offsets 0 to 4) followed by a four-byte number (offsets 5 to 8).
  const std::string whole = "\x03\x00xyz\x01\x02\x03\x04"s;
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    ByteReader reader(std::string_view(whole).substr(0, cut));
    std::string text;
    std::uint32_t number = 0;
    bool textRead = reader.ReadLenString(text);
    bool numberRead = reader.ReadU32(number);
    EXPECT_FALSE(textRead && numberRead);
    EXPECT_EQ(reader.stop(), ByteReader::Stop::EndOfData);
    // A cut below 2 fails the length field at 0, below 5 fails the text bytes at 2, and otherwise
    // fails the number at 5.
    EXPECT_EQ(reader.stoppedAt(), cut < 2 ? 0u : cut < 5 ? 2u : 5u);
    std::uint16_t small = 0;
    EXPECT_FALSE(reader.ReadU16(small));
  }
}

TEST(ByteCodec, ACountLargerThanTheBytesIsRefusedWithoutReading) {
  std::string bytes =
      "\xFF\xFF"
      "abc"s;
  ByteReader reader(bytes);
  std::string text = "unchanged";
  EXPECT_FALSE(reader.ReadLenString(text));
  EXPECT_EQ(text, "unchanged");
  // The count 0xFFFF is read, then the text fails at offset 2, where its bytes would start, and
  // the output is left as it was.
  EXPECT_EQ(reader.stoppedAt(), 2u);
}

}  // namespace
}  // namespace folvane
