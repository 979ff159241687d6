#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/save_history.h"

// The version store's index, Data\History\Index.dat (docs/formats/versions.md): the
// magic "FVH1", a format number, then one record per save or delete of an entry, each
// behind its length, up to the end of the file. The whole file is rewritten through a
// replace, so it is always one whole version of itself.
namespace folvane {

inline constexpr std::string_view kHistoryIndexMagic = "FVH1";
inline constexpr std::uint16_t kHistoryIndexFormat = 1;
inline constexpr std::size_t kHistoryIndexHeaderSize = 8;
// An index larger than this is not read: it would be thousands of times what years of
// saves write.
inline constexpr std::uint64_t kLargestHistoryIndex = 64ull << 20;

// Seconds since 1601-01-01 00:00 of the local wall clock, as the user saw the save.
using HistorySecond = std::int64_t;

enum class HistoryRecordKind : std::uint8_t { Save = 1, EntryDeleted = 2 };

// One file of a save: the bytes it had from then on (for Removed: the bytes removed).
struct HistoryItem {
  std::string name;
  FileChange change = FileChange::Modified;
  FileState state;
  friend bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

struct HistoryRecord {
  HistoryRecordKind kind = HistoryRecordKind::Save;
  HistorySecond time = 0;
  std::string entry;
  std::vector<HistoryItem> items;
  friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

enum class HistoryIndexVerdict { Whole, Damaged, WrongFormat };

struct HistoryIndex {
  HistoryIndexVerdict verdict = HistoryIndexVerdict::Whole;
  // Every record that was read whole, oldest first; a damaged index keeps those before
  // the damage.
  std::vector<HistoryRecord> records;
};

// Names longer than a LenString holds are never written: a container's names fit.
std::string EncodeHistoryIndex(const std::vector<HistoryRecord>& records);
std::string EncodeHistoryRecord(const HistoryRecord& record);
HistoryIndex DecodeHistoryIndex(std::string_view bytes);

// The calendar of the local wall clock, counted in seconds from 1601-01-01.
HistorySecond HistorySecondOf(int year, int month, int day, int hour, int minute, int second);
struct HistoryCalendarTime {
  int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
HistoryCalendarTime CalendarTimeOf(HistorySecond time);

}  // namespace folvane
