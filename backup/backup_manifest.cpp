/*
 * Writes and reads the manifest text of a backup. EncodeManifest writes five header lines, one
 * "file" line per file and an "end" line with their count, each ended by CR LF. DecodeManifest
 * reads the same lines in the same order through Lines, ValueOf and FileOf, and gives nothing at
 * the first line, field or number that departs from that form. The whole text is capped at
 * kLargestManifest before parsing, and files are added only as their lines are read, so no count
 * in the text sizes memory.
 */
#include "backup/backup_manifest.h"

#include <charconv>

#include "system/format.h"

namespace folvane {
namespace {

constexpr std::string_view kFirstLine = "folvane-backup 1";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kLongestVersion = 64;
constexpr std::size_t kLongestName = 4096;

std::string DateText(const LocalTime& t) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Decimal digits only, no sign, no leading zero but for 0 itself, within 64 bits.
std::optional<std::uint64_t> NumberOf(std::string_view text) {
  // At most 20 digits, since 2^64 - 1 has 20; a 20-digit value above it, such as
  // 18446744073709551616, fails in from_chars as out of range. "0" passes; "05" does not.
  if (text.empty() || text.size() > 20 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A field of fixed width, leading zeros included.
std::optional<int> FieldOf(std::string_view text, std::size_t at, std::size_t length, int low, int high) {
  // At most 4 digits are read, so value cannot overflow an int.
  int value = 0;
  for (char c : text.substr(at, length)) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "YYYY-MM-DD HH:MM:SS"
std::optional<LocalTime> DateOf(std::string_view text) {
  // Separators at fixed places: for "HH:MM:SS", index 10 is the blank and 13 and 16 are the
  // colons.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // The day is checked only against 31, whatever the month.
  auto year = FieldOf(text, 0, 4, 1601, 9999), month = FieldOf(text, 5, 2, 1, 12), day = FieldOf(text, 8, 2, 1, 31),
       hour = FieldOf(text, 11, 2, 0, 23), minute = FieldOf(text, 14, 2, 0, 59), second = FieldOf(text, 17, 2, 0, 59);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

// Splits off the text up to the next blank.
std::string_view TakeField(std::string_view& text) {
  std::size_t blank = text.find(' ');
  std::string_view field = text.substr(0, blank);
  // With no blank left, the whole rest is the field and text becomes empty: "5 ab c" gives "5",
  // then "ab", then "c".
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return field;
}

// Walks the lines, each ended by CR LF; a text that does not end so has no last line.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {}
  std::optional<std::string_view> Next() {
    // A lone CR or LF ends no line; bytes after the last CR LF stay, and AtEnd stays false.
    std::size_t end = rest_.find(kLineEnd);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest_.substr(0, end);
    rest_ = rest_.substr(end + kLineEnd.size());
    return line;
  }
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

std::optional<std::string_view> ValueOf(Lines& lines, std::string_view key) {
  std::optional<std::string_view> line = lines.Next();
  // The key must be followed by a blank, so "programX 1" is refused; "program " passes with an
  // empty value, which the caller refuses.
  if (!line || line->substr(0, key.size()) != key || line->size() <= key.size() || (*line)[key.size()] != ' ') {
    return std::nullopt;
  }
  return line->substr(key.size() + 1);
}

// Any byte from 0x20 up except DEL, so the high bytes of code page 936 pass while a tab or other
// control byte fails.
bool IsNameByte(unsigned char c) { return c >= 0x20 && c != 0x7F; }

// 64 small hexadecimal digits, as HexOfDigest writes them.
std::optional<Sha256Digest> DigestOf(std::string_view hex) {
  for (char c : hex) {
    // Capitals are refused here; everything else about the hex is left to DigestOfHex.
    if (c >= 'A' && c <= 'F') return std::nullopt;
  }
  return DigestOfHex(hex);
}

std::optional<ManifestFile> FileOf(std::string_view fields) {
  std::optional<std::uint64_t> size = NumberOf(TakeField(fields));
  std::optional<Sha256Digest> digest = DigestOf(TakeField(fields));
  std::optional<std::uint64_t> time = NumberOf(TakeField(fields));
  // The name is all that follows the third blank, blanks included; an empty name is refused.
  if (!size || !digest || !time || fields.empty() || fields.size() > kLongestName) return std::nullopt;
  for (char c : fields) {
    if (!IsNameByte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return ManifestFile{std::string(fields), *size, *digest, *time};
}

}  // namespace

std::string EncodeManifest(const Manifest& manifest) {
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += kLineEnd;
  };
  // The order of these lines is the order DecodeManifest insists on.
  line(std::string(kFirstLine));
  line("program " + manifest.programVersion);
  line("date " + DateText(manifest.date));
  line("contacts " + std::to_string(manifest.contacts));
  line("events " + std::to_string(manifest.events));
  for (const ManifestFile& file : manifest.files) {
    // The name goes last, so it may hold blanks.
    line("file " + std::to_string(file.size) + " " + HexOfDigest(file.sha256) + " " + std::to_string(file.writeTime) +
         " " + file.name);
  }
  line("end " + std::to_string(manifest.files.size()));
  return out;
}

std::optional<Manifest> DecodeManifest(std::string_view bytes) {
  // The size is checked before any byte is read.
  if (bytes.size() > kLargestManifest) return std::nullopt;
  Lines lines(bytes);
  // No first line compares unequal, so an empty text is refused here.
  if (lines.Next() != kFirstLine) return std::nullopt;
  Manifest manifest;
  std::optional<std::string_view> version = ValueOf(lines, "program");
  std::optional<std::string_view> date = ValueOf(lines, "date");
  std::optional<std::string_view> contacts = ValueOf(lines, "contacts");
  std::optional<std::string_view> events = ValueOf(lines, "events");
  if (!version || version->empty() || version->size() > kLongestVersion || !date || !contacts || !events)
    return std::nullopt;
  for (char c : *version) {
    // Printable ASCII only, with no blank.
    if (c <= 0x20 || c >= 0x7F) return std::nullopt;
  }
  std::optional<LocalTime> when = DateOf(*date);
  std::optional<std::uint64_t> contactCount = NumberOf(*contacts), eventCount = NumberOf(*events);
  if (!when || !contactCount || !eventCount) return std::nullopt;
  manifest.programVersion = std::string(*version);
  manifest.date = *when;
  manifest.contacts = *contactCount;
  manifest.events = *eventCount;
  for (;;) {
    std::optional<std::string_view> line = lines.Next();
    if (!line) return std::nullopt;
    std::string_view rest = *line;
    std::string_view key = TakeField(rest);
    if (key == "end") {
      std::optional<std::uint64_t> count = NumberOf(rest);
      // The count must equal the file lines read, and no byte may follow its CR LF.
      if (!count || *count != manifest.files.size() || !lines.AtEnd()) return std::nullopt;
      return manifest;
    }
    // Any key but "file" or "end" ends the decode with nothing.
    if (key != "file") return std::nullopt;
    std::optional<ManifestFile> file = FileOf(rest);
    if (!file) return std::nullopt;
    manifest.files.push_back(std::move(*file));
  }
}

}  // namespace folvane
