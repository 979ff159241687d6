#pragma once

#include <string_view>

// Rules for a name that the program makes a file or folder of, in code page 936.
namespace folvane {

// Windows takes both "\" and "/" between the parts of a path.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// No separator and no colon (a drive, or an alternate data stream), and not only dots
// and blanks: Windows drops trailing dots and blanks, so "..." or ". ." would name the
// folder itself or its parent. Read character by character: the second byte of a
// double-byte character may be 0x5C and is no separator.
bool IsPlainFileName(std::string_view name);

// Windows drops a final dot or blank from a file name ("abc." and "abc " are "abc", "."
// and ".." are folders), and takes CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 in
// any letter case, with any extension, for devices. Such a name never names a file of
// its own.
bool IsOwnFileName(std::string_view name);

// One name of its own, to be joined to a folder: no separator, drive, "." or ".." part,
// final dot or blank, or device. Entries and files made outside the program can carry
// any of these.
inline bool IsOwnPlainFileName(std::string_view name) { return IsPlainFileName(name) && IsOwnFileName(name); }

}  // namespace folvane
