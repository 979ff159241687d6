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

// The longest prefix of at most maxBytes bytes that does not split a double-byte
// character, as the platform copies text into a byte buffer of maxBytes + 1.
std::string_view Cp936Prefix(std::string_view text, std::size_t maxBytes);

}  // namespace folvane
