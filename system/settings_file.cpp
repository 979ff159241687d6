/*
 * Reads and writes the settings file as key=value lines, keeping values in a vector in file order.
 * ReadSettings loads at most kMaxSettingsBytes and hands the bytes to ParseSettings. ParseSettings
 * splits them into lines for ParseLine, and ParseLine stores a line only if Unescaped accepts its
 * value and Settings::Set accepts its key. EncodeSettings reverses this with Escaped, and
 * WriteSettings hands the text to WriteFileReplacing.
 */
#include "system/settings_file.h"

#include <algorithm>
#include <memory>

#include "system/file_writer.h"

namespace folvane {
namespace {

// '=', CR, LF and every byte above 0x7F fall outside this set. So a key never holds the separator,
// a line end or part of a double-byte character.
bool IsKeyCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
}

// A value holds any text: the line ends and the escape's own backslash are spelled out.
std::string Escaped(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Undoes Escaped. A backslash at the very end, or followed by anything but a backslash, r or n,
// refuses the whole value with nullopt.
std::optional<std::string> Unescaped(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    // Steps onto the byte after the backslash; if there is none, the value ended inside an escape.
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case '\\': out += '\\'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

void ParseLine(std::string_view line, Settings& settings) {
  // Only the first '=' ends the key, so "K=a=b" gives key K and value "a=b".
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  std::optional<std::string> value = Unescaped(line.substr(equals + 1));
  // A key that Set refuses drops the line silently, like a bad value.
  if (value) settings.Set(line.substr(0, equals), std::move(*value));
}

}  // namespace

bool IsSettingsKey(std::string_view key) {
  return !key.empty() && key.size() <= kMaxSettingsKeyBytes && std::all_of(key.begin(), key.end(), IsKeyCharacter);
}

std::optional<std::string> Settings::Get(std::string_view key) const {
  for (const auto& [name, value] : values_) {
    if (name == key) return value;
  }
  return std::nullopt;
}

// A new key goes to the end and an existing one keeps its place, so the written file keeps the
// order it was read in.
bool Settings::Set(std::string_view key, std::string value) {
  if (!IsSettingsKey(key)) return false;
  for (auto& [name, old] : values_) {
    if (name == key) {
      old = std::move(value);
      return true;
    }
  }
  values_.emplace_back(std::string(key), std::move(value));
  return true;
}

void Settings::Erase(std::string_view key) {
  std::erase_if(values_, [&](const auto& pair) { return pair.first == key; });
}

// Lines end in CR LF as the platform's editor writes them; a lone LF ends one as well,
// and a CR before it is not part of the value.
Settings ParseSettings(std::string_view bytes) {
  Settings settings;
  // An input over the limit yields no settings at all, not its first part.
  if (bytes.size() > kMaxSettingsBytes) return settings;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // Only one CR is taken off: "A=1\r\r\n" keeps the value "1\r".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ParseLine(line, settings);
    // The last line needs no line end.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return settings;
}

std::string EncodeSettings(const Settings& settings) {
  std::string bytes;
  for (const auto& [key, value] : settings.Values()) bytes += key + "=" + Escaped(value) + "\r\n";
  return bytes;
}

Settings ReadSettings(FileAccess& files, const std::string& path) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return {};
  File& file = *opened.value();
  FileResult<std::uint64_t> size = file.Size();
  // The size is checked before the string is allocated, so an oversized file allocates nothing.
  if (!size.ok() || size.value() > kMaxSettingsBytes) return {};
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> read = file.Read(done, bytes.data() + done, bytes.size() - done);
    if (!read.ok()) return {};
    // A read of zero bytes ends the loop early; only the bytes actually read are parsed.
    if (read.value() == 0) break;
    done += read.value();
  }
  bytes.resize(done);
  return ParseSettings(bytes);
}

FileStatus WriteSettings(FileAccess& files, const std::string& path, const Settings& settings) {
  return WriteFileReplacing(files, path, EncodeSettings(settings));
}

}  // namespace folvane
