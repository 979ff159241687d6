#pragma once

#include <string>
#include <string_view>

namespace folvane {

// Why a typed entry name is refused, in the order the name dialog tests.
enum class NameProblem { None, TooLong, Empty, ForbiddenCharacter, NotOwnFileName };

inline constexpr std::size_t kMaxEntryNameBytes = 200;

// 1 to 200 bytes, none of / \ : * ? " < > |. The test is on bytes, so a double-byte
// character whose second byte is 0x5C or 0x7C is refused too: the name becomes a
// file name, and the file system would read that byte as a separator. Last, the name
// must be a file name of its own (IsOwnFileName, system/file_names.h).
NameProblem CheckEntryName(std::string_view name);

// The message the user reads for a problem (code page 936).
std::string NameProblemMessage(NameProblem problem);

}  // namespace folvane
