#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every text that the program shows or stores is a string of code page 936 bytes.
// Source files are UTF-8; fixed texts pass through Cp936() once, so tests compare the
// exact bytes the program uses.
namespace folvane {

// Converts UTF-8 text to code page 936. Characters that the code page lacks become "?".
std::string Cp936(std::string_view utf8);

// Converts code page 936 text to UTF-8 (for diagnostics and tests).
std::string Utf8FromCp936(std::string_view cp936);

// True when the byte opens a double-byte character of code page 936.
constexpr bool IsCp936LeadByte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// The length in bytes of the character that starts at `at` (at < text.size()): two for a
// lead byte followed by a byte that can end a double-byte character (0x40 to 0xFE, not
// 0x7F), one otherwise. A lead byte at the end, or before a byte such as "/" or ":", is
// a character of its own, and the byte after it starts the next one, as the platform
// reads it: a path separator or colon there stays one.
std::size_t Cp936CharacterLength(std::string_view text, std::size_t at);

// "A" to "Z" become small letters, byte by byte; every other byte stays, second bytes of
// double-byte characters included. For searching runs of bytes, which may span two
// characters anyway.
std::string FoldAsciiCase(std::string_view text);

// "A" to "Z" become small letters, character by character: the second byte of a
// double-byte character may lie in the range of the capitals and is no letter.
std::string FoldAsciiCaseByCharacter(std::string_view text);

// True when both texts hold the same characters once ASCII capitals are small letters,
// character by character as FoldAsciiCaseByCharacter folds.
bool EqualsFoldingAsciiCase(std::string_view left, std::string_view right);

// The longest prefix of at most maxBytes bytes that does not split a double-byte
// character, as the platform copies text into a byte buffer of maxBytes + 1. Unlike
// Cp936CharacterLength, a lead byte counts two bytes whatever follows it, so that a cut
// never ends on a lead byte, which would take the next byte of whatever follows.
std::string_view Cp936Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace folvane
