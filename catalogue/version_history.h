#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "history/version_store.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The window of versions, "历史版本": the versions of one stored file of an entry, or the
// history of the whole entry with the files removed from it, and the two things done
// with a version: put back into the entry ("恢复") or written to a file ("另存为…").
namespace folvane {

// What the window of versions shows, and the save dialog it runs. Texts are code page
// 936.
class HistoryView {
 public:
  virtual ~HistoryView() = default;
  // Replaces the rows, a text for each column, with that row selected (-1: none).
  virtual void ShowVersions(const std::vector<std::vector<std::string>>& rows, int selected) = 0;
  // Whether "恢复" and "另存为…" can be pressed for the selected row.
  virtual void EnableCommands(bool restore, bool saveAs) = 0;
  // The save-file dialog, asking before it overwrites; none when cancelled.
  virtual std::optional<std::string> ChooseVersionPath(const std::string& initialName) = 0;
};

// What the archive does for the window: puts a version's bytes into the entry by a save
// of the entry, and reads a file's bytes as the entry holds them now.
struct HistoryEntryAccess {
  std::function<void(const FileVersion& version, std::vector<std::uint8_t> bytes, WhenNameTaken whenTaken)> restore;
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& fileName)> readCurrent;
  // The files the entry holds now, each as its current version: a file stored before the
  // history began has no record of its own, and is shown all the same.
  std::function<std::vector<FileVersion>()> storedFiles;
};

// "YYYY-MM-DD HH:MM".
std::string VersionTimeText(const LocalTime& time);
// 修改, 删除 or 导入; bytes from before the history began were replaced, as by an edit.
std::string VersionChangeText(FileChange change);

class VersionHistory {
 public:
  // The versions of the one stored file, or (no file name) the history of the entry.
  VersionHistory(VersionStore& store, FileAccess& files, UserInterface& ui, std::string entryName,
                 std::optional<std::string> fileName, HistoryEntryAccess entry);

  // The history of an entry names the file of each row in a column of its own.
  bool NamesFiles() const { return !fileName_; }
  // Shows the versions as they are now, and from then on every change of them.
  void Show(HistoryView& view);
  // The list's selection is now this row (-1: none).
  void Select(int row);
  // The bytes the entry holds now are not put back: they are there.
  void Restore(int row);
  void SaveAs(int row);

  // Each row's version, in the order shown.
  const std::vector<FileVersion>& Versions() const { return versions_; }

 private:
  void Load();
  const FileVersion* VersionOfRow(int row) const;
  void AddStoredFilesWithoutRecord();
  std::vector<std::string> RowTexts(const FileVersion& version) const;
  std::optional<std::vector<std::uint8_t>> BytesOf(const FileVersion& version);
  bool WriteVersion(const FileVersion& version, const std::string& target);
  // Whether the target is a file that the save reads from: the version's blob or the
  // entry's container.
  bool TargetIsSource(const FileVersion& version, const std::string& target);

  VersionStore& store_;
  FileAccess& files_;
  UserInterface& ui_;
  std::string entryName_;
  std::optional<std::string> fileName_;
  HistoryEntryAccess entry_;
  HistoryView* view_ = nullptr;
  std::vector<FileVersion> versions_;
};

}  // namespace folvane
