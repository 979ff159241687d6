/*
 * Checks the history index codec against fixed bytes, in a write-then-read round trip, at every
 * truncation of a two-record file and with fields the reader must refuse, and checks the
 * conversion between calendar dates and seconds since 1601 both ways. The byte tests build records
 * with EncodeHistoryRecord and patch single bytes at offsets computed from the field layout.
 */
#include "history/history_index.h"

#include <gtest/gtest.h>

#include <string>

namespace folvane {
namespace {

using namespace std::string_literals;

// Consecutive bytes from first, so DigestOf(0) is expected as the bytes 0 to 31.
Sha256Digest DigestOf(std::uint8_t first) {
  Sha256Digest digest{};
  for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(first + i);
  return digest;
}

HistoryRecord SaveOf(std::string entry, std::vector<HistoryItem> items, HistorySecond time = 400) {
  return {HistoryRecordKind::Save, time, std::move(entry), std::move(items)};
}

// Compared as hex so that a failure prints readable bytes.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (char c : bytes) {
    text.push_back(kDigits[static_cast<std::uint8_t>(c) >> 4]);
    text.push_back(kDigits[static_cast<std::uint8_t>(c) & 0x0F]);
  }
  return text;
}

// The bytes of docs/formats/versions.md, field by field.
TEST(HistoryIndex, WritesTheDocumentedBytes) {
  // Size and write time have distinct bytes so the little-endian order shows: 0x01020304 is
  // expected as 04 03 02 01.
  HistoryItem item{"a.txt", FileChange::Modified, {DigestOf(0), 0x01020304, 0x1122334455667788ull}};
  std::string bytes = EncodeHistoryIndex({SaveOf("E", {item}, 0x0102), {HistoryRecordKind::EntryDeleted, 3, "E", {}}});
  std::string expected = "FVH1"s + "\x01\x00"s + "\x00\x00"s;
  // The save: length 68, kind 1, time, entry "E", one item.
  expected +=
      "\x44\x00\x00\x00"s + "\x01"s + "\x02\x01\x00\x00\x00\x00\x00\x00"s + "\x01\x00"s + "E" + "\x01\x00\x00\x00"s;
  // The item: name length 5, the name, Modified as byte 2, the 32 hash bytes, size and write time;
  // 16 bytes of record fields plus 2+5+1+32+4+8 = 52 give the length 68.
  expected += "\x05\x00"s + "a.txt" + "\x02"s;
  for (int i = 0; i < 32; ++i) expected.push_back(static_cast<char>(i));
  expected += "\x04\x03\x02\x01"s + "\x88\x77\x66\x55\x44\x33\x22\x11"s;
  // The delete: length 16, kind 2, time 3, entry "E", no items.
  expected +=
      "\x10\x00\x00\x00"s + "\x02"s + "\x03\x00\x00\x00\x00\x00\x00\x00"s + "\x01\x00"s + "E" + "\x00\x00\x00\x00"s;
  EXPECT_EQ(Hex(bytes), Hex(expected));
}

TEST(HistoryIndex, ReadsBackWhatItWrote) {
  // A negative time, a multibyte entry name, one file named twice and a save with no items must
  // all come back as written.
  std::vector<HistoryRecord> records = {
      SaveOf("\xCE\xC4\xBC\xFE", {{"x", FileChange::Imported, {DigestOf(7), 5, 9}},
                                  {"y", FileChange::Removed, {DigestOf(9), 0, 0}},
                                  {"x", FileChange::Earlier, {DigestOf(1), 1, 1}}}),
      {HistoryRecordKind::EntryDeleted, -5, "gone", {}},
      SaveOf("e", {}),
  };
  HistoryIndex index = DecodeHistoryIndex(EncodeHistoryIndex(records));
  EXPECT_EQ(index.verdict, HistoryIndexVerdict::Whole);
  EXPECT_EQ(index.records, records);
}

// A file cut anywhere keeps the records before the cut and says it is damaged; the
// header alone is an empty index; anything without the header is another format.
TEST(HistoryIndex, EveryTruncationKeepsTheWholeRecordsBeforeIt) {
  std::vector<HistoryRecord> records = {SaveOf("one", {{"a", FileChange::Imported, {DigestOf(1), 1, 1}}}),
                                        SaveOf("two", {{"b", FileChange::Modified, {DigestOf(2), 2, 2}}})};
  const std::string bytes = EncodeHistoryIndex(records);
  // A truncation exactly here or at the header's end leaves a whole index.
  const std::size_t firstEnd = kHistoryIndexHeaderSize + EncodeHistoryRecord(records[0]).size();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    HistoryIndex index = DecodeHistoryIndex(std::string_view(bytes).substr(0, length));
    if (length < kHistoryIndexHeaderSize) {
      EXPECT_EQ(index.verdict, HistoryIndexVerdict::WrongFormat) << length;
      continue;
    }
    const bool atBoundary = length == kHistoryIndexHeaderSize || length == firstEnd;
    EXPECT_EQ(index.verdict, atBoundary ? HistoryIndexVerdict::Whole : HistoryIndexVerdict::Damaged) << length;
    EXPECT_EQ(index.records.size(), length < firstEnd ? 0u : 1u) << length;
  }
}

TEST(HistoryIndex, RefusesHostileFields) {
  const std::string header = EncodeHistoryIndex({});
  const std::string record = EncodeHistoryRecord(SaveOf("e", {{"a", FileChange::Imported, {DigestOf(1), 1, 1}}}));
  struct Case {
    const char* what;
    std::string bytes;
    HistoryIndexVerdict verdict;
  };
  std::string unknownKind = record;
  unknownKind[4] = 9;
  std::string unknownChange = record;
  // Length 4, kind 1, time 8, entry length and "e" 3, count 4, name length and "a" 3: this is the
  // change byte, set to 0, which the reader refuses.
  unknownChange[4 + 1 + 8 + 3 + 4 + 3] = 0;
  std::string hugeCount = record;
  // The count sits at offset 16; bytes FF and 7F make it 0x7F0000FF while one item fills the
  // record.
  hugeCount[4 + 1 + 8 + 3] = '\xFF';
  hugeCount[4 + 1 + 8 + 3 + 3] = '\x7F';
  std::string lengthPastEnd = record;
  // The length excludes its own four bytes, so a value of record.size() claims four more bytes
  // than follow; setting only the low byte suffices for this 68-byte record.
  lengthPastEnd[0] = static_cast<char>(record.size());
  // A record longer than its fields: the rest is room for later formats.
  std::string longer = record + "zz";
  longer[0] = static_cast<char>(longer.size() - 4);
  const Case cases[] = {
      {"other magic", "FVH2" + header.substr(4), HistoryIndexVerdict::WrongFormat},
      {"later format", header.substr(0, 4) + "\x02\x00\x00\x00"s, HistoryIndexVerdict::WrongFormat},
      {"unknown kind", header + unknownKind, HistoryIndexVerdict::Damaged},
      {"unknown change", header + unknownChange, HistoryIndexVerdict::Damaged},
      {"count beyond the record", header + hugeCount, HistoryIndexVerdict::Damaged},
      {"length past the end", header + lengthPastEnd, HistoryIndexVerdict::Damaged},
      {"record with room", header + longer, HistoryIndexVerdict::Whole},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeHistoryIndex(c.bytes).verdict, c.verdict) << c.what;
  // The extra bytes are skipped, not read as fields: the item decodes as before.
  EXPECT_EQ(DecodeHistoryIndex(header + longer).records.at(0).items.at(0).name, "a");
}

TEST(HistoryIndex, CountsCalendarSecondsFrom1601BothWays) {
  struct Case {
    int year, month, day, hour, minute, second;
    HistorySecond seconds;
  };
  // 1970 gives the 11644473600 seconds between the two epochs; 2000-02-29 and 2100-03-01 check the
  // leap rules for years divisible by 400 and by 100.
  const Case cases[] = {
      {1601, 1, 1, 0, 0, 0, 0},           {1601, 1, 2, 0, 0, 1, 86401},
      {1970, 1, 1, 0, 0, 0, 11644473600}, {2000, 2, 29, 12, 30, 15, 12596301015},
      {2024, 3, 5, 8, 7, 0, 13354099620}, {2100, 3, 1, 0, 0, 0, 15752016000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HistorySecondOf(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds) << c.year;
    HistoryCalendarTime back = CalendarTimeOf(c.seconds);
    EXPECT_EQ((std::vector<int>{back.year, back.month, back.day, back.hour, back.minute, back.second}),
              (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second}));
  }
}

}  // namespace
}  // namespace folvane
