/*
 * Encodes and decodes the history index: a header of magic bytes, a 16-bit format and a 16-bit
 * reserved field, then records, each prefixed by its 32-bit length. A record holds a kind byte, a
 * 64-bit time, an entry name and a counted list of items; each item is a name, a change byte, a
 * hash, a 32-bit size and a 64-bit write time, all little-endian. Decoding answers WrongFormat for
 * a bad header and Damaged at the first record that does not read whole, keeping the records read
 * before it. Times are seconds since 1601-01-01, turned to and from calendar dates by day-count
 * arithmetic.
 */
#include "history/history_index.h"

#include "system/byte_codec.h"

namespace folvane {
namespace {

// Fixed bytes of an item besides its name: change, hash, size, write time.
constexpr std::size_t kItemFixedSize = 1 + kSha256Size + 4 + 8;

// The field order must match ReadItem exactly.
void AppendItem(std::string& out, const HistoryItem& item) {
  AppendLenString(out, item.name);
  out.push_back(static_cast<char>(item.change));
  out.append(reinterpret_cast<const char*>(item.state.hash.data()), item.state.hash.size());
  AppendLittleEndian(out, item.state.size, 4);
  AppendLittleEndian(out, item.state.writeTime, 8);
}

// Any byte from Imported through Earlier counts as known; any other byte makes the item, and so
// the record, unreadable.
bool KnownChange(std::uint8_t value) {
  return value >= static_cast<std::uint8_t>(FileChange::Imported) &&
         value <= static_cast<std::uint8_t>(FileChange::Earlier);
}

// False at the end of the input.
bool ReadByte(ByteReader& reader, std::uint8_t& value) {
  std::string_view byte;
  if (!reader.ReadBytes(1, byte)) return false;
  value = static_cast<std::uint8_t>(byte[0]);
  return true;
}

bool ReadItem(ByteReader& reader, HistoryItem& item) {
  std::uint8_t change = 0;
  std::string_view hash;
  if (!reader.ReadLenString(item.name) || !ReadByte(reader, change) || !reader.ReadBytes(kSha256Size, hash) ||
      !reader.ReadU32(item.state.size) || !reader.ReadU64(item.state.writeTime)) {
    return false;
  }
  // The change byte is checked only once every field has been read, so a short item and an unknown
  // change both fail.
  if (!KnownChange(change)) return false;
  item.change = static_cast<FileChange>(change);
  for (std::size_t i = 0; i < kSha256Size; ++i) item.state.hash[i] = static_cast<std::uint8_t>(hash[i]);
  return true;
}

// The body of one record, read only within its own length. Bytes after its fields are
// skipped: a later format may add some.
bool ReadRecord(std::string_view body, HistoryRecord& record) {
  // The reader sees only this record's body, so a field can never run on into the next record.
  ByteReader reader(body);
  std::uint8_t kind = 0;
  std::uint64_t time = 0;
  std::uint32_t count = 0;
  if (!ReadByte(reader, kind) || !reader.ReadU64(time) || !reader.ReadLenString(record.entry) ||
      !reader.ReadU32(count)) {
    return false;
  }
  // Any other kind rejects the record, and with it the rest of the index.
  if (kind != static_cast<std::uint8_t>(HistoryRecordKind::Save) &&
      kind != static_cast<std::uint8_t>(HistoryRecordKind::EntryDeleted)) {
    return false;
  }
  record.kind = static_cast<HistoryRecordKind>(kind);
  record.time = static_cast<HistorySecond>(time);
  // A count the body cannot hold is refused before anything is reserved for it.
  if (count > reader.remaining() / (2 + kItemFixedSize)) return false;
  // With 470 bytes left, the check lets at most 470 / 47 = 10 items through; each item still has
  // to read whole.
  record.items.resize(count);
  for (HistoryItem& item : record.items) {
    if (!ReadItem(reader, item)) return false;
  }
  return true;
}

// Days since 0000-03-01 of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Counting the year from March puts the leap day last, so January and February count with the
  // year before.
  year -= month <= 2;
  // The era is floored rather than truncated, so negative years fall into the right 400-year
  // cycle.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  // Day of year from March: March gives 0, and April gives (153 * 1 + 2) / 5 = 31.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Each era of 400 years has 146097 days.
  return era * 146097 + dayOfEra;
}

// The day number of 1601-01-01, the zero of HistorySecond.
constexpr std::int64_t kFirstDay = DaysFromCivil(1601, 1, 1);

}  // namespace

// The body is built first so that its length can be written ahead of it; the item count and the
// length each take 4 bytes.
std::string EncodeHistoryRecord(const HistoryRecord& record) {
  std::string body;
  body.push_back(static_cast<char>(record.kind));
  AppendLittleEndian(body, static_cast<std::uint64_t>(record.time), 8);
  AppendLenString(body, record.entry);
  AppendLittleEndian(body, record.items.size(), 4);
  for (const HistoryItem& item : record.items) AppendItem(body, item);
  std::string out;
  AppendLittleEndian(out, body.size(), 4);
  return out + body;
}

std::string EncodeHistoryIndex(const std::vector<HistoryRecord>& records) {
  // The reserved field is written as zero; decoding reads it but checks no value.
  std::string out(kHistoryIndexMagic);
  AppendLittleEndian(out, kHistoryIndexFormat, 2);
  AppendLittleEndian(out, 0, 2);
  for (const HistoryRecord& record : records) out += EncodeHistoryRecord(record);
  return out;
}

HistoryIndex DecodeHistoryIndex(std::string_view bytes) {
  HistoryIndex index;
  ByteReader reader(bytes);
  std::string_view magic;
  std::uint16_t format = 0;
  std::uint16_t reserved = 0;
  if (!reader.ReadBytes(kHistoryIndexMagic.size(), magic) || magic != kHistoryIndexMagic || !reader.ReadU16(format) ||
      !reader.ReadU16(reserved) || format != kHistoryIndexFormat) {
    index.verdict = HistoryIndexVerdict::WrongFormat;
    return index;
  }
  // Records follow one another until the input is used up exactly.
  while (reader.remaining() > 0) {
    std::uint32_t length = 0;
    std::string_view body;
    HistoryRecord record;
    // A length greater than what remains fails ReadBytes, so a cut-off tail makes the index
    // Damaged.
    if (!reader.ReadU32(length) || !reader.ReadBytes(length, body) || !ReadRecord(body, record)) {
      index.verdict = HistoryIndexVerdict::Damaged;
      return index;
    }
    index.records.push_back(std::move(record));
  }
  return index;
}

HistorySecond HistorySecondOf(int year, int month, int day, int hour, int minute, int second) {
  // Example: 1601-01-02 00:00:01 gives days = 1 and so 86401.
  const std::int64_t days = DaysFromCivil(year, month, day) - kFirstDay;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

HistoryCalendarTime CalendarTimeOf(HistorySecond time) {
  // Division truncates toward zero, so a negative remainder moves to the previous day: -1 gives
  // days -1 and seconds 86399.
  std::int64_t days = time / 86400;
  std::int64_t seconds = time % 86400;
  if (seconds < 0) {
    seconds += 86400;
    --days;
  }
  // The inverse of DaysFromCivil, which counts from 0000-03-01.
  const std::int64_t z = days + kFirstDay;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // The subtractions and additions remove each era's leap days, so that dividing by 365 gives the
  // year within the era.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  HistoryCalendarTime out;
  out.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  // mp counts from March: 0 to 9 are March to December, and 10 and 11 are January and February.
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the civil year after the one they were counted in.
  out.year = static_cast<int>(yearOfEra + era * 400 + (out.month <= 2));
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return out;
}

}  // namespace folvane
