#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/data_listing.h"
#include "entry/entry_package.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// One row of the file list.
struct FileRow {
  std::string name;
  std::string type;
  std::string time;
  std::string size;
};

// What the archive commands need of the main window: its controls and the dialogs it
// runs. Texts are code page 936.
class ArchiveView {
 public:
  virtual ~ArchiveView() = default;

  // Search box: at most 299 bytes are read. Setting its text runs the filter again,
  // as typing does.
  virtual std::string SearchText() = 0;
  virtual void SetSearchText(const std::string& text) = 0;

  // Entries list.
  // Replaces the list's items by these names, in this order, with none selected.
  virtual void ShowEntries(const std::vector<std::string>& names) = 0;
  virtual int EntryCount() = 0;
  virtual std::string EntryText(int index) = 0;
  virtual int SelectedEntry() = 0;  // -1 when none
  virtual void SelectEntryItem(int index) = 0;

  // File list; names are read back with at most 299 bytes.
  virtual void ClearFiles() = 0;
  virtual void AddFileRow(const FileRow& row) = 0;
  virtual std::vector<std::string> SelectedFileNames() = 0;

  virtual void SetProgressRange(int count) = 0;
  virtual void SetProgress(int position) = 0;
  // Drops the preview picture and redraws the frame.
  virtual void ClearPreview() = 0;

  // The name dialog; none when cancelled.
  virtual std::optional<std::string> AskEntryName(const std::string& caption) = 0;
  // The open-file dialog for several existing files; empty when cancelled.
  virtual std::vector<std::string> ChooseFilesToImport() = 0;
  // The save-file dialog, asking before it overwrites; none when cancelled. A default
  // extension (without its dot, or empty for none) is added to a name typed without one.
  virtual std::optional<std::string> ChooseSavePath(const std::string& initialName,
                                                    const std::string& defaultExtension) = 0;
  // Hands a file to the application associated with its type, without waiting.
  virtual void OpenWithAssociatedApplication(const std::string& path) = 0;
};

// The state the main window owns for the archive, the listing of Data and the current
// entry, and the commands on them: search, entry management, the file list, the
// open-edit-save cycle and the statistics.
class ArchiveCommands {
 public:
  ArchiveCommands(FileAccess& files, UserInterface& ui, ArchiveView& view);
  // The current entry is not saved on the way out: what the user has not taken back
  // with "save file changes" stays in Tmp.
  ~ArchiveCommands();
  ArchiveCommands(const ArchiveCommands&) = delete;
  ArchiveCommands& operator=(const ArchiveCommands&) = delete;

  void FillEntriesAtStart();
  void FilterEntries();
  void SelectEntry();
  void FillFileList();

  void NewEntry();
  void DeleteEntry();
  void RenameEntry();

  void ImportFiles();
  void RemoveFiles();
  void ExportSelectedFiles();
  void ExportEntry();

  void OpenStoredFile(const std::string& name);
  void SaveFileChanges();
  void ShowStatistics();

  // Refuses a command, with its message, while stored files of the current entry are
  // extracted and open. True when refused.
  bool OpenedFilesGuard();
  // Asks about every opened copy that changed; a copy the user declines is not taken
  // back when the entry closes.
  void CheckExternalChanges();
  // Deletes the folder with everything in it, read-only files too; what another
  // program holds stays, without a message, and so do the copies that the start left
  // in Tmp without the user's word on them.
  void ClearTmpFolder(const std::string& folder);
  // At start, before anything is written into Tmp: offers back the copies that the last
  // run left there changed, and keeps those it could not offer or store.
  void OfferLeftoverCopies();

  EntryPackage* CurrentEntry() const { return currentEntry_.get(); }

 private:
  bool OpenCurrentEntry(const std::string& name);
  void CloseCurrentEntry();
  void ShowMatches();
  void ListAfresh();
  std::string ContainerPath(const std::string& name) const;

  FileAccess& files_;
  UserInterface& ui_;
  ArchiveView& view_;
  CFileList dataListing_;
  std::unique_ptr<EntryPackage> currentEntry_;
  // The folded search text of the entries the list shows.
  std::string shownPattern_;
  std::set<std::string> unknownNamesReported_;
  // Copies in Tmp that the start did not offer or could not store (Tmp\<entry>\<file>):
  // nothing deletes or overwrites them until the user has been asked about them.
  std::set<std::string> keptCopies_;
};

}  // namespace folvane
