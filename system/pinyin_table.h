#pragma once

#include <cstddef>
#include <cstdint>

// The Mandarin readings of code page 936's characters, without tones (ü written v), as
// scripts/generate-pinyin-table.py writes them from the Unicode Han database at build time.
namespace folvane::pinyin_table {

// Every syllable that some character reads, in ASCII order.
extern const char* const kSyllables[];
extern const std::size_t kSyllableCount;
// For the two-byte code (lead 0x81..0xFE, trail 0x40..0xFE, 191 trails a lead), where its
// readings start in kReadings: syllable numbers, the list ended by 0xFFFF. A code without
// readings starts at 0, the empty list.
extern const std::uint32_t kFirstReading[];
extern const std::uint16_t kReadings[];

inline constexpr std::uint16_t kEndOfReadings = 0xFFFF;

}  // namespace folvane::pinyin_table
