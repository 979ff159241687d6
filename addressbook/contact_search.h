#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The address book's search: a query matches a name from its first byte on, and a letter
// of the query may stand for a whole Chinese character whose pinyin starts with it.
// Texts are code page 936 bytes.
namespace folvane {

// The pinyin initial, a to z, of a GB2312 character given as first byte * 256 + second
// byte; 0 for a code in no letter's range. The ranges follow the GB2312 order of the
// first-level characters, which are sorted by pinyin; there are none for i, u and v.
char PinyinInitial(std::uint16_t code);

// Both texts already lower-cased with FoldAsciiCaseByCharacter (system/codepage.h).
bool ContactMatches(std::string_view name, std::string_view query);

}  // namespace folvane
