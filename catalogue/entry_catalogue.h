#pragma once

#include <string>
#include <string_view>

// The rules that make the Data folder a catalogue of entries: which listed files are
// entries, and how the search text finds them. Names and patterns are folded with
// FoldAsciiCase (system/codepage.h).
namespace folvane {

// A listed item is an entry when it is a file whose name ends in ".dpg" in any letter
// case (ASCII letters only). The name ".dpg" itself is the entry with the empty name.
bool IsEntryFile(std::string_view name, bool isFolder);

// The entry's name: the file name less its last four bytes.
std::string_view EntryNameOf(std::string_view fileName);

// True when the folded pattern occurs in the name, folded already as a listing keeps its
// names (FoldAsciiCase), as a run of bytes. The search is over bytes, so a pattern may
// also match across two double-byte characters.
bool FoldedNameMatches(std::string_view foldedName, std::string_view foldedPattern);

}  // namespace folvane
