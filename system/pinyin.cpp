/*
 * Matches code page 936 names against typed pinyin using the generated reading table. ReadingsOf
 * turns a two-byte code into its list of syllable numbers. PinyinMatcher::Matches splits the name
 * into units: a lowercased ASCII letter or digit, a character's readings, or nothing. It then
 * tries a depth-first search from each unit, with From and Step calling each other and failed
 * (unit, query position) pairs remembered in failed_. units_ and failed_ are refilled on each call
 * but keep their storage across names.
 */
#include "system/pinyin.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/codepage.h"
#include "system/pinyin_table.h"

namespace folvane {
namespace {

constexpr int kTrailsPerLead = 0xFF - 0x40;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The character's syllable numbers, ended by kEndOfReadings; null without readings.
const std::uint16_t* ReadingsOf(unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE) return nullptr;
  // Example: lead 0x82, trail 0x41 gives index (1 * 191) + 1 = 192.
  const std::uint32_t first = pinyin_table::kFirstReading[(lead - 0x81) * kTrailsPerLead + (trail - 0x40)];
  const std::uint16_t* readings = &pinyin_table::kReadings[first];
  return *readings == pinyin_table::kEndOfReadings ? nullptr : readings;
}

}  // namespace

std::vector<std::string_view> PinyinReadings(unsigned char lead, unsigned char trail) {
  std::vector<std::string_view> readings;
  if (const std::uint16_t* number = ReadingsOf(lead, trail)) {
    for (; *number != pinyin_table::kEndOfReadings; ++number) readings.emplace_back(pinyin_table::kSyllables[*number]);
  }
  return readings;
}

bool IsPinyinQuery(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsAsciiLetter(c)) return false;
  }
  return true;
}

bool MatchesPinyin(std::string_view name, std::string_view query) { return PinyinMatcher(query).Matches(name); }

PinyinMatcher::PinyinMatcher(std::string_view query) : pinyin_(IsPinyinQuery(query)), query_(FoldAsciiCase(query)) {}

// Each character of the name as a query reads it: an ASCII letter (lower case) or digit
// stands for itself, a Chinese character for its readings, anything else for nothing.
bool PinyinMatcher::Matches(std::string_view name) {
  if (!pinyin_) return false;
  units_.clear();
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = Cp936CharacterLength(name, at);
    Unit unit;
    const char c = name[at];
    if (length == 1) {
      // Upper case is folded to match the folded query. A digit can never match, since a pinyin
      // query holds only letters, so it breaks a run just as a separator does.
      if (IsAsciiDigit(c) || (c >= 'a' && c <= 'z')) unit.literal = c;
      if (c >= 'A' && c <= 'Z') unit.literal = static_cast<char>(c - 'A' + 'a');
    } else if (at + 1 < name.size()) {
      unit.readings = ReadingsOf(static_cast<unsigned char>(c), static_cast<unsigned char>(name[at + 1]));
    }
    units_.push_back(unit);
    at += length;
  }
  // One flag per (unit, query position), both ends included, cleared for each name.
  failed_.assign((units_.size() + 1) * (query_.size() + 1), 0);
  for (std::size_t start = 0; start < units_.size(); ++start) {
    if (From(start, 0)) return true;
  }
  return false;
}

// Whether query[j..] reads over the units from i on; what has failed once is remembered.
bool PinyinMatcher::From(std::size_t i, std::size_t j) {
  if (j == query_.size()) return true;
  if (i == units_.size()) return false;
  const std::size_t at = i * (query_.size() + 1) + j;
  // A pair found to fail is never searched again, so each pair is explored at most once per name.
  if (failed_[at]) return false;
  if (Step(i, j)) return true;
  failed_[at] = 1;
  return false;
}

bool PinyinMatcher::Step(std::size_t i, std::size_t j) {
  const Unit& unit = units_[i];
  if (unit.literal) return unit.literal == query_[j] && From(i + 1, j + 1);
  if (!unit.readings) return false;
  for (const std::uint16_t* number = unit.readings; *number != pinyin_table::kEndOfReadings; ++number) {
    const std::string_view syllable = pinyin_table::kSyllables[*number];
    std::size_t common = 0;
    while (common < syllable.size() && j + common < query_.size() && syllable[common] == query_[j + common]) ++common;
    if (common == 0) continue;
    // The query ends inside this syllable, or with it.
    if (j + common == query_.size()) return true;
    // There are three ways on: the first letter alone, a zh/ch/sh initial, or the whole syllable.
    // Example: "zhs" over 张三 shares "zh" with zhang. The first letter alone leaves "hs", which san
    // cannot start, but the initial leaves "s", which ends inside san.
    if (From(i + 1, j + 1)) return true;
    const bool twoLetterInitial =
        syllable.size() > 2 && syllable[1] == 'h' && (syllable[0] == 'z' || syllable[0] == 'c' || syllable[0] == 's');
    if (twoLetterInitial && common >= 2 && From(i + 1, j + 2)) return true;
    if (common == syllable.size() && From(i + 1, j + common)) return true;
  }
  return false;
}

}  // namespace folvane
