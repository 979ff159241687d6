#pragma once

#include <string>
#include <string_view>

// The rules that make the Data folder a catalogue of entries: which listed files are
// entries, and how the search text finds them.
namespace folvane {

inline constexpr std::string_view kEntryExtension = ".dpg";

// A listed item is an entry when it is a file whose name ends in ".dpg" in any letter
// case (ASCII letters only). The name ".dpg" itself is the entry with the empty name.
bool IsEntryFile(std::string_view name, bool isFolder);

// The entry's name: the file name less its last four bytes.
std::string_view EntryNameOf(std::string_view fileName);

// "A" to "Z" become small letters, byte by byte; every other byte stays, second bytes
// of double-byte characters included.
std::string FoldAsciiCase(std::string_view text);

// True when the folded pattern occurs in the name, folded already as a listing keeps its
// names, as a run of bytes. The search is over bytes, so a pattern may also match across
// two double-byte characters.
bool FoldedNameMatches(std::string_view foldedName, std::string_view foldedPattern);

}  // namespace folvane
