#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/data_listing.h"
#include "catalogue/preview_loader.h"
#include "catalogue/version_history.h"
#include "entry/edit_copies.h"
#include "entry/entry_package.h"
#include "imaging/picture.h"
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

// What the user chose to import.
struct FilesToImport {
  // Code page 936.
  std::vector<std::string> paths;
  // Paths that code page 936 cannot spell, UTF-8, as Windows shows them: they cannot be
  // imported, and the user is told which.
  std::vector<std::string> unspellable;
};

// What the archive's presenter shows in the main window, and the dialogs it runs there.
// The presenter only tells: nothing here is read back, and nothing here calls the
// presenter again. Texts are code page 936.
class ArchiveView {
 public:
  virtual ~ArchiveView() = default;

  // Puts the text into the search box; the presenter runs the filter itself.
  virtual void ShowSearchText(const std::string& text) = 0;
  // Replaces the entries list's items by these names, in this order, with the given row
  // selected (-1 for none).
  virtual void ShowEntries(const std::vector<std::string>& names, int selected) = 0;
  virtual void SelectEntryRow(int row) = 0;
  // Replaces the file list's rows.
  virtual void ShowFiles(const std::vector<FileRow>& rows) = 0;
  virtual void SetProgressRange(int count) = 0;
  virtual void SetProgress(int position) = 0;
  // Replaces the preview's picture, sampled into the frame at the size the presenter was
  // given (none: "无预览"), and redraws the frame at once.
  virtual void ShowPreview(std::optional<Picture> frame) = 0;

  // The name dialog; none when cancelled.
  virtual std::optional<std::string> AskEntryName(const std::string& caption) = 0;
  // The open-file dialog for several existing files; empty when cancelled.
  virtual FilesToImport ChooseFilesToImport() = 0;
  // The save-file dialog, asking before it overwrites; none when cancelled. A default
  // extension (without its dot, or empty for none) is added to a name typed without one.
  virtual std::optional<std::string> ChooseSavePath(const std::string& initialName,
                                                    const std::string& defaultExtension) = 0;
  // Hands a file to the application associated with its type, without waiting.
  virtual void OpenWithAssociatedApplication(const std::string& path) = 0;
  // The one window of the copies that the last run left changed: what the user chose
  // for each, in their order. Closed without its OK button, every copy waits for the
  // next start.
  virtual std::vector<CopyChoice> ChooseForLeftCopies(const std::vector<LeftCopy>& copies) = 0;
  // The window of versions, until it is closed; its buttons act through the presenter.
  virtual void ShowVersionHistory(VersionHistory& history) = 0;
};

// How the preview decodes: the maker of the decoder for the loader's thread, and the way
// by which a decoded picture comes back to the window's thread.
struct PreviewDecoding {
  FrameDecoderMaker makeDecoder;
  PostToOwner post;
};

// The archive as the main window shows it: the listing of Data, the names the entries
// list shows, the current entry and the rows of its file list; and the commands on
// them: search, entry management, the file list, the preview, the open-edit-save cycle
// and the statistics. The window hands each command what the user gave (the search
// text, the selected entry row, the file rows) and shows what the presenter tells it.
class ArchiveCommands {
 public:
  // Without a decoder no file has a preview.
  ArchiveCommands(FileAccess& files, UserInterface& ui, ArchiveView& view, PreviewDecoding preview = {});
  // The current entry is not saved on the way out: what the user has not taken back
  // with "save file changes" stays in Tmp.
  ~ArchiveCommands();
  ArchiveCommands(const ArchiveCommands&) = delete;
  // Every save of an entry from here on hands what it replaces to the history, and a
  // delete or rename of an entry tells it; none keeps no versions.
  void KeepHistoryIn(SaveHistory* history);
  ArchiveCommands& operator=(const ArchiveCommands&) = delete;

  void FillEntriesAtStart();
  // The search box's text changed.
  void FilterEntries(const std::string& text);
  // A click released over the entries list, whose selection is now this row (-1: none).
  void SelectEntry(int row);
  void FillFileList();

  // The commands on an entry take the entries list's selected row (-1: none).
  void NewEntry();
  void DeleteEntry(int row);
  void RenameEntry(int row);

  void ImportFiles(int row);
  // Files and folders dropped onto the window, for the entry of the selected row. Only
  // files are imported, as the import command does; unspellable names (UTF-8) are named
  // in the message of what was left out.
  void ImportDroppedFiles(int row, const std::vector<std::string>& files, const std::vector<std::string>& folders,
                          const std::vector<std::string>& unspellable = {});
  // Dropped onto a row of the entries list: that row is chosen first, as by a click.
  void ImportDroppedFilesInto(int row, const std::vector<std::string>& files, const std::vector<std::string>& folders,
                              const std::vector<std::string>& unspellable = {});
  // The file list's selected rows.
  void RemoveFiles(int row, const std::vector<int>& fileRows);
  void ExportSelectedFiles(const std::vector<int>& fileRows);
  void ExportEntry();

  void OpenFileOfRow(int fileRow);
  void OpenStoredFile(const std::string& name);
  // The preview is to show the stored picture of this row of the file list (-1: none),
  // for a frame of this size. A picture is decoded in the background; until it is ready
  // the frame keeps what it shows, and then it is shown once with ShowPreview.
  void PreviewFileRow(int fileRow, int frameWidth, int frameHeight);
  // The file list's selection has settled on these rows, with the focus on that row
  // (-1: none): the preview shows the selected row, the focused one when several are
  // selected, and "无预览" when none is; never a row that was only deselected.
  void PreviewSelectedFile(const std::vector<int>& selectedRows, int focusedRow, int frameWidth, int frameHeight);
  // The frame has another size (a new DPI): the picture it shows is decoded again for
  // it. A frame with nothing in it, or whose file is no longer in the open entry, keeps
  // what it shows.
  void PreviewAgain(int frameWidth, int frameHeight);
  void SaveFileChanges(int row);
  // What closing the window saves: the open entry, if any, as "save file changes" does.
  void SaveOpenEntry(int row);
  void ShowStatistics();

  // The window of versions reads them from this store; none shows no versions.
  void ShowVersionsFrom(VersionStore* store) { versions_ = store; }
  // Asked after each export of a whole entry: while it answers true (the archive is
  // encrypted), the user is told that the exported file is not.
  void TellOfPlainExportsWhile(std::function<bool()> archiveEncrypted) {
    archiveEncrypted_ = std::move(archiveEncrypted);
  }
  // The versions of the file list's row, and the history of the entry of the entries
  // list's row, with the files removed from it (-1: none). The entry of the row is
  // opened first, as a click on it would, so that the file list shows what a restore
  // does.
  void ShowFileHistory(int fileRow);
  void ShowEntryHistory(int row);

  // Refuses a command, with its message, while stored files of the current entry are
  // extracted and open. True when refused.
  bool OpenedFilesGuard();
  // Asks about every opened copy that changed; a copy the user declines is not taken
  // back when the entry closes.
  void CheckExternalChanges();
  // Deletes Tmp with everything in it, read-only files too; what another program holds
  // stays, without a message, and so do the copies that the start kept. A link in Tmp
  // goes as a link: what it leads to is not touched.
  void ClearTmpFolder();
  // At start, before anything is written into Tmp: lists the copies that the last run
  // left there changed in one window and does with each what the user chose there;
  // an export asks for its file first.
  void OfferLeftoverCopies();

  // Before Data is replaced under the presenter (a restore from a backup): the open
  // entry is written as on close and let go, with nothing shown of it. False, with the
  // message, while stored files of the entry are open.
  bool LetGoOfData();
  // Once Data has been replaced, or was to be: Data is listed again, the list shows the
  // entries of the search text as it stands, and the entry that LetGoOfData let go is
  // opened again when the new Data has it, its row selected. Nothing of the old Data is
  // written.
  void ReadDataAgain();
  // The archive locks, after LetGoOfData: the names it shows and searched for are wiped
  // from memory and the lists emptied; nothing is opened again after the unlock, which
  // lists Data afresh with ReadDataAgain.
  void ForgetData();
  // Whether stored files of the current entry are extracted and open, without a word.
  bool HasOpenedFiles() const;

  // For the tests: the open entry, or null.
  EntryPackage* CurrentEntry() const { return currentEntry_.get(); }

 private:
  bool OpenCurrentEntry(const std::string& name);
  void CloseCurrentEntry();
  void ListAfresh();
  int RowOfEntry(const std::string& name) const;
  std::string EntryNameOfRow(int row) const;
  std::string FileNameOfRow(int fileRow) const;
  void ClearPreview();
  void LoadPreview(const std::string& name, int frameWidth, int frameHeight);
  void ImportPaths(const std::vector<std::string>& paths, const std::vector<std::string>& unspellable);
  // One message for everything that the closes since the last report left out.
  void ReportLeftOut();
  std::string ContainerPath(const std::string& name) const;
  void ShowHistory(std::optional<std::string> fileName);
  // Puts a version's bytes into the current entry by its save, then shows the entry as it
  // is now.
  void RestoreVersion(const std::string& entryName, const FileVersion& version, std::vector<std::uint8_t> bytes,
                      WhenNameTaken whenTaken);

  FileAccess& files_;
  UserInterface& ui_;
  ArchiveView& view_;
  CFileList dataListing_;
  std::unique_ptr<EntryPackage> currentEntry_;
  SaveHistory* history_ = nullptr;
  VersionStore* versions_ = nullptr;
  std::function<bool()> archiveEncrypted_;
  // The folded search text of the entries the list shows, the names it shows and the
  // row selected in it as last given or shown.
  std::string shownPattern_;
  // The search text as last given, also when it was refused.
  std::string searchText_;
  std::vector<std::string> shownEntries_;
  int selectedRow_ = -1;
  // The names of the file list's rows.
  std::vector<std::string> shownFiles_;
  std::set<std::string> unknownNamesReported_;
  // Entries of another computer or disk whose take-over the user declined in this run.
  std::set<std::string> takeOverDeclined_;
  // What the import and the closes of the current entry left out, until it is reported:
  // the model's files, and the names of the import that code page 936 cannot spell.
  std::vector<LeftOutFile> leftOut_;
  std::vector<std::string> unspellable_;
  // The copies in Tmp, and those of them that no clear may delete.
  EditCopies copies_;
  // The entry and stored file whose picture the frame shows or is about to show; empty
  // while it shows "无预览".
  std::string previewEntry_;
  std::string previewFile_;
  // The entry that LetGoOfData let go, for ReadDataAgain.
  std::string entryLetGo_;
  // Last: its thread ends before anything it could report to goes.
  std::unique_ptr<PreviewLoader> previewLoader_;
};

}  // namespace folvane
