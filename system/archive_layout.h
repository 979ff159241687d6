#pragma once

#include <string>
#include <string_view>

// Where the archive keeps its files, relative to the program folder: Data holds one
// container per entry, <entry name>.dpg, beside the data files of the other parts of the
// program; Tmp holds the copies of stored files opened for editing, one folder per entry.
//
// The Windows file functions take "\" and "/" alike, and the container path is spelled
// both ways on purpose. The entry itself opens, saves and offers back its files through
// "Data\<entry name>.dpg" and "Tmp\<entry name>\<file name>", the spelling of a path the
// user's editor is handed. The archive's own commands (delete, rename) use
// "Data/<entry name>.dpg" and show it so in the message of a failed rename, as the other
// data files show theirs ("Data/Events.dat").
namespace folvane {

inline constexpr char kDataFolder[] = "Data";
inline constexpr char kCopiesFolder[] = "Tmp";

// A listed file is an entry when its name ends in this in any letter case (ASCII letters
// only); an exported container always carries it.
inline constexpr std::string_view kEntryExtension = ".dpg";

// Data\<entry name>.dpg
inline std::string ContainerPath(std::string_view entryName) {
  return std::string(kDataFolder) + "\\" + std::string(entryName) + std::string(kEntryExtension);
}

// Data/<entry name>.dpg
inline std::string ContainerPathWithSlash(std::string_view entryName) {
  return std::string(kDataFolder) + "/" + std::string(entryName) + std::string(kEntryExtension);
}

// Tmp\<entry name>
inline std::string CopiesFolderOf(std::string_view entryName) {
  return std::string(kCopiesFolder) + "\\" + std::string(entryName);
}

// Tmp\<entry name>\<file name>
inline std::string CopyPathOf(std::string_view entryName, std::string_view fileName) {
  return CopiesFolderOf(entryName) + "\\" + std::string(fileName);
}

}  // namespace folvane
