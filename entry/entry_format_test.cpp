/*
 * Tests the container format in both directions. Bytes are built with EncodeContainerHeader and
 * EncodeRecordHead, then read back through ReadContainerIndex with kLocal as the machine's one
 * disk. The checks cover the exact encoded bytes, the order in which length, magic and stamp
 * decide the verdict, record data offsets, every truncation of a two-record container, sizes that
 * point past the file, and splitting of names and paths.
 */
#include "entry/entry_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/byte_file.h"

namespace folvane {
namespace {

const OwnerStamp kLocal = StampOfSerial("LOCAL-DISK");

// Record positions line up only when each head's storedSize equals the length of the data appended
// after it.
std::string Container(const OwnerStamp& stamp, const std::vector<std::pair<RecordHead, std::string>>& records) {
  std::string bytes = EncodeContainerHeader(stamp);
  for (const auto& [head, data] : records) bytes += EncodeRecordHead(head) + data;
  return bytes;
}

ContainerIndex Read(const std::string& bytes) {
  ByteFile file(bytes);
  return ReadContainerIndex(file, kLocal);
}

TEST(EntryFormat, HeaderAndRecordHaveTheirExactBytes) {
  std::string header = EncodeContainerHeader(StampOfSerial("SN"));
  // The header is the four magic bytes, then the serial padded with zeros: 4 + 2 + 254 = 260
  // bytes.
  EXPECT_EQ(header, std::string("DPG2SN") + std::string(254, '\0'));
  EXPECT_EQ(header.size(), 260u);

  RecordHead head{"a.txt", 3, 3, 0x0123456789ABCDEFull};
  // The fields are little-endian: the name length 5 is written as 05 00, and the time starts with
  // its low byte EF. That makes 2 + 5 + 4 + 4 + 8 = 23 bytes.
  EXPECT_EQ(EncodeRecordHead(head), std::string("\x05\x00"
                                                "a.txt"
                                                "\x03\x00\x00\x00"
                                                "\x03\x00\x00\x00"
                                                "\xEF\xCD\xAB\x89\x67\x45\x23\x01",
                                                2 + 5 + 4 + 4 + 8));
}

TEST(EntryFormat, VerdictFollowsLengthThenMagicThenStamp) {
  const std::string local = EncodeContainerHeader(kLocal);
  std::string wrongMagic = local;
  // This changes only the last byte of the magic, so the length and the stamp are still valid.
  wrongMagic[3] = '1';
  struct Case {
    std::string bytes;
    ContainerVerdict verdict;
  };
  // Anything shorter than 260 bytes is Damaged before its magic is read. The 300 'x' bytes are
  // long enough and fail at the magic. A serial with a trailing space is a different stamp.
  const Case cases[] = {
      {"", ContainerVerdict::Damaged},
      {local.substr(0, 256), ContainerVerdict::Damaged},
      {local.substr(0, 259), ContainerVerdict::Damaged},  // too short for a whole stamp
      {wrongMagic, ContainerVerdict::WrongFormat},
      {std::string(300, 'x'), ContainerVerdict::WrongFormat},
      {EncodeContainerHeader(StampOfSerial("OTHER-DISK")), ContainerVerdict::ForeignOwner},
      {EncodeContainerHeader(StampOfSerial("LOCAL-DISK ")), ContainerVerdict::ForeignOwner},
      {local, ContainerVerdict::Readable},
      {EncodeContainerHeader(kZeroStamp), ContainerVerdict::Readable},  // an exported entry
  };
  for (const Case& c : cases) {
    ContainerIndex index = Read(c.bytes);
    EXPECT_EQ(index.verdict, c.verdict) << c.bytes.size();
    // Each case holds only a header or is refused, so no case lists a record.
    EXPECT_TRUE(index.records.empty());
  }
}

TEST(EntryFormat, RecordsAreListedWithTheirDataOffsets) {
  std::string bytes = Container(kLocal, {{{"one.txt", 3, 3, 11}, "abc"},
                                         {{"\xB1\xED.doc", 0, 0, 22}, ""},
                                         {{std::string("z\0ignored", 9), 2, 2, 33}, "xy"}});
  ContainerIndex index = Read(bytes);
  ASSERT_EQ(index.records.size(), 3u);
  EXPECT_EQ(index.records[0].head.name, "one.txt");
  // The offset is 260 for the header, plus 2 for the length, 7 for "one.txt" and 16 for the
  // fields, giving 285.
  EXPECT_EQ(index.records[0].dataOffset, 260u + 2 + 7 + 16);
  EXPECT_EQ(bytes.substr(index.records[0].dataOffset, 3), "abc");
  EXPECT_EQ(index.records[1].head.name, "\xB1\xED.doc");
  EXPECT_EQ(index.records[1].head.writeTime, 22u);
  // All 9 name bytes are still consumed, which is why the next data check still finds "xy".
  EXPECT_EQ(index.records[2].head.name, "z");  // a zero byte ends the name
  EXPECT_EQ(bytes.substr(index.records[2].dataOffset, 2), "xy");
}

// Every length the file could be cut to: the records before the cut are whole, the one
// it cuts is listed with what is there, and nothing is read beyond the bytes.
TEST(EntryFormat, EveryTruncationListsWhatIsThere) {
  const std::string whole =
      Container(kLocal, {{{"first.bin", 4, 4, 0x1111}, "DATA"}, {{"second", 5, 5, 0x2222}, "12345"}});
  // The first record ends at 291. At 261 the first record is already listed, with zeros standing
  // in for its missing fields.
  const std::size_t firstEnd = 260 + 2 + 9 + 16 + 4;
  for (std::size_t length = 260; length <= whole.size(); ++length) {
    const std::string bytes = whole.substr(0, length);
    ContainerIndex index = Read(bytes);
    ASSERT_EQ(index.verdict, ContainerVerdict::Readable);
    std::size_t expected = length == 260 ? 0 : length <= firstEnd ? 1 : 2;
    ASSERT_EQ(index.records.size(), expected) << length;
    for (const StoredRecord& record : index.records) {
      // Whatever the cut, a record's available data never exceeds its storedSize and never runs
      // past the file.
      EXPECT_LE(AvailableData(record, length), record.head.storedSize);
      EXPECT_LE(record.dataOffset + AvailableData(record, length), length);
    }
    if (length == whole.size()) {
      EXPECT_EQ(index.records[1].head.name, "second");
      EXPECT_EQ(index.records[1].head.writeTime, 0x2222u);
    }
  }
}

TEST(EntryFormat, HostileSizesReadNothingOutsideTheFile) {
  // A name length beyond the file, and a stored size of 4 GiB - 1.
  std::string bytes = EncodeContainerHeader(kZeroStamp) + std::string(
                                                              "\xFF\xFF"
                                                              "ab",
                                                              4);
  // The name length is 65535 but only "ab" follows, so the walk stops after this record. Its
  // fields read as zeros, and its dataOffset of 264 equals the file length.
  ContainerIndex index = Read(bytes);
  ASSERT_EQ(index.records.size(), 1u);
  EXPECT_EQ(index.records[0].head.name, "ab");
  EXPECT_EQ(index.records[0].head.size, 0u);
  EXPECT_EQ(AvailableData(index.records[0], bytes.size()), 0u);

  bytes = Container(kZeroStamp, {{{"huge", 1, 0xFFFFFFFF, 0}, "only this"}});
  index = Read(bytes);
  ASSERT_EQ(index.records.size(), 1u);
  // The head claims 0xFFFFFFFF bytes, but only the 9 bytes that are actually there count.
  EXPECT_EQ(AvailableData(index.records[0], bytes.size()), 9u);
}

TEST(EntryFormat, NamesTypesAndPaths) {
  struct TypeCase {
    const char* name;
    const char* type;
  };
  // Only the last dot counts, so "report.final.doc" gives "doc", while "trailing." gives the empty
  // text after its dot.
  for (const TypeCase& c : {TypeCase{"report.final.doc", "doc"}, TypeCase{"README", ""},
                            TypeCase{".profile", "profile"}, TypeCase{"trailing.", ""}}) {
    EXPECT_EQ(TypeOfName(c.name), c.type) << c.name;
  }

  struct PathCase {
    std::string path;
    std::string name;
  };
  // In the third path, 0x95 0x5C is one double-byte character, so its 0x5C is not a separator. A
  // path that ends in a separator gives an empty name.
  const PathCase paths[] = {
      {"C:\\Users\\me\\a.txt", "a.txt"},
      {"C:\\Users/me/b.txt", "b.txt"},
      {"D:\\\x95\x5C"
       "c.txt",
       "\x95\x5C"
       "c.txt"},  // 0x5C ends a double-byte character here
      {"plain", "plain"},
      {"C:\\folder\\", ""},
  };
  for (const PathCase& c : paths) EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace folvane
