#include "catalogue/version_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/archive_commands.h"
#include "catalogue/catalogue_texts.h"
#include "entry/entry_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

constexpr FileTime kFirstWritten = 129438076290000000ull;  // 2011-03-05 14:07:09 UTC

// The main window's part: the file list's rows, the import's answer, and what the window
// of versions does while it is open.
class ArchiveWindow final : public ArchiveView {
 public:
  std::vector<FileRow> rows;
  FilesToImport chosenToImport;
  std::function<void(VersionHistory&)> onHistory;
  int historiesShown = 0;

  void ShowSearchText(const std::string&) override {}
  void ShowEntries(const std::vector<std::string>&, int) override {}
  void SelectEntryRow(int) override {}
  void ShowFiles(const std::vector<FileRow>& shown) override { rows = shown; }
  void SetProgressRange(int) override {}
  void SetProgress(int) override {}
  void ShowPreview(std::optional<Picture>) override {}
  std::optional<std::string> AskEntryName(const std::string&) override { return std::nullopt; }
  FilesToImport ChooseFilesToImport() override { return std::exchange(chosenToImport, {}); }
  std::optional<std::string> ChooseSavePath(const std::string&, const std::string&) override { return std::nullopt; }
  void OpenWithAssociatedApplication(const std::string&) override {}
  std::vector<CopyChoice> ChooseForLeftCopies(const std::vector<LeftCopy>&) override { return {}; }
  void ShowVersionHistory(VersionHistory& history) override {
    ++historiesShown;
    if (onHistory) onHistory(history);
  }
};

// The window of versions: what it was shown, and the save dialog's answers.
class HistoryWindow final : public HistoryView {
 public:
  std::vector<std::vector<std::string>> rows;
  int selected = -2;
  bool restoreEnabled = false;
  bool saveEnabled = false;
  std::deque<std::optional<std::string>> savePaths;
  std::vector<std::string> offeredNames;

  void ShowVersions(const std::vector<std::vector<std::string>>& shown, int row) override {
    rows = shown;
    selected = row;
  }
  void EnableCommands(bool restore, bool saveAs) override {
    restoreEnabled = restore;
    saveEnabled = saveAs;
  }
  std::optional<std::string> ChooseVersionPath(const std::string& initialName) override {
    offeredNames.push_back(initialName);
    if (savePaths.empty()) return std::nullopt;
    std::optional<std::string> path = savePaths.front();
    savePaths.pop_front();
    return path;
  }
  // The first row whose cells at these columns hold these texts; -1 when none does.
  int RowWith(std::size_t column, const std::string& text, std::size_t otherColumn = 0,
              const std::string& other = {}) const {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i][column] == text && (other.empty() || rows[i][otherColumn] == other)) return static_cast<int>(i);
    }
    return -1;
  }
};

std::string Cp(const char* utf8) { return Cp936(utf8); }

// The entry "notes" in a program folder of its own, worked through the archive's
// presenter as the main window works it, with a clock that the test moves.
class VersionHistoryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    ASSERT_EQ(mkdir("src", 0777), 0);
    { EntryPackage::OpenEntry("notes", files_, ui_)->CloseEntry(); }
    archive_.KeepHistoryIn(&store_);
    archive_.ShowVersionsFrom(&store_);
    archive_.FilterEntries("");
    ASSERT_NE(archive_.CurrentEntry(), nullptr);
  }

  void At(int hour, int minute) { clock_.now = LocalTime{2024, 3, 5, hour, minute, 0}; }

  // Imports a file of these bytes, answering the overwrite question as given.
  void Import(const std::string& name, const std::string& bytes, std::deque<Answer> answers = {}) {
    std::ofstream("src/" + name, std::ios::binary) << bytes;
    ASSERT_TRUE(files_.SetLastWriteTime("src/" + name, kFirstWritten).ok());
    ui_.answers = std::move(answers);
    window_.chosenToImport = {{"src/" + name}, {}};
    archive_.ImportFiles(0);
    EXPECT_TRUE(ui_.answers.empty()) << "every question came";
    ui_.shown.clear();
  }
  int FileRowOf(const std::string& name) const {
    for (std::size_t i = 0; i < window_.rows.size(); ++i) {
      if (window_.rows[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }
  void Remove(const std::string& name) {
    ui_.answers = {Answer::Yes};
    archive_.RemoveFiles(0, {FileRowOf(name)});
    ui_.shown.clear();
  }
  std::string Stored(const std::string& name) {
    ScriptedUserInterface quiet;
    std::optional<std::vector<std::uint8_t>> bytes =
        EntryPackage::OpenEntry("notes", files_, quiet)->ReadStoredFile(name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<not stored>";
  }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (const FileRow& row : window_.rows) names.push_back(row.name);
    return names;
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const ScriptedUserInterface::Shown& shown : ui_.shown) texts.push_back(shown.text);
    return texts;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Runs the window of a file's versions, or of the entry's history, with the step
  // inside it.
  void InFileHistory(const std::string& name, const std::function<void(VersionHistory&)>& step) {
    InWindow(step, [&] { archive_.ShowFileHistory(FileRowOf(name)); });
  }
  void InEntryHistory(const std::function<void(VersionHistory&)>& step) {
    InWindow(step, [&] { archive_.ShowEntryHistory(0); });
  }
  void InWindow(const std::function<void(VersionHistory&)>& step, const std::function<void()>& open) {
    const int before = window_.historiesShown;
    window_.onHistory = [this, step](VersionHistory& history) {
      history.Show(history_);
      step(history);
    };
    open();
    EXPECT_EQ(window_.historiesShown, before + 1) << "the window opened";
  }

  NativeProgramFolder folder_{"history"};
  SlashFileAccess files_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  VersionStore store_{files_, ui_, clock_};
  ArchiveWindow window_;
  ArchiveCommands archive_{files_, ui_, window_};
  HistoryWindow history_;
};

TEST(VersionTexts, TimeAndWhatHappened) {
  EXPECT_EQ(VersionTimeText(LocalTime{2024, 3, 5, 8, 7, 59}), "2024-03-05 08:07");
  EXPECT_EQ(VersionTimeText(LocalTime{1999, 12, 31, 23, 59, 0}), "1999-12-31 23:59");
  struct Case {
    FileChange change;
    const char* text;
  };
  for (const Case& c : {Case{FileChange::Imported, "导入"}, Case{FileChange::Modified, "修改"},
                        Case{FileChange::Removed, "删除"}, Case{FileChange::Earlier, "修改"}}) {
    EXPECT_EQ(VersionChangeText(c.change), Cp936(c.text));
  }
}

// One file's window: its versions newest first, the current one and the one it
// replaced, with the first that can be put back selected. The entry's window adds the
// file's name and lists what was removed.
TEST_F(VersionHistoryTest, RowsOfAFileAndOfTheEntry) {
  At(8, 7);
  Import("a.txt", "first");
  At(9, 30);
  Import("a.txt", std::string(1500, 's'), {Answer::Yes});
  At(10, 0);
  Import("b.txt", "bee");
  At(11, 15);
  Remove("b.txt");
  ASSERT_EQ(FileNames(), std::vector<std::string>{"a.txt"});

  InFileHistory("a.txt", [&](VersionHistory& history) {
    EXPECT_FALSE(history.NamesFiles());
    EXPECT_EQ(history_.rows, (std::vector<std::vector<std::string>>{{"2024-03-05 09:30", "2 KB", Cp("导入")},
                                                                    {"2024-03-05 08:07", "1 KB", Cp("导入")}}));
    EXPECT_EQ(history_.selected, 1);
    EXPECT_TRUE(history_.restoreEnabled);
    history.Select(0);
    EXPECT_FALSE(history_.restoreEnabled) << "the current bytes are there already";
    EXPECT_TRUE(history_.saveEnabled);
    history.Select(-1);
    EXPECT_FALSE(history_.restoreEnabled);
    EXPECT_FALSE(history_.saveEnabled);
  });

  InEntryHistory([&](VersionHistory& history) {
    EXPECT_TRUE(history.NamesFiles());
    ASSERT_EQ(history_.rows.size(), 4u);
    EXPECT_EQ(history_.rows[0], (std::vector<std::string>{"2024-03-05 11:15", "b.txt", "1 KB", Cp("删除")}));
    EXPECT_GE(history_.RowWith(1, "a.txt", 0, "2024-03-05 08:07"), 0);
    EXPECT_GE(history_.RowWith(1, "a.txt", 0, "2024-03-05 09:30"), 0);
    EXPECT_EQ(history_.selected, 0);
  });
  EXPECT_TRUE(Shown().empty());
}

// A file stored before the history began has no record, yet the entry holds it: both
// windows show it as its current version, with its stored time, and it can be saved as
// a file; nothing can be put back.
TEST_F(VersionHistoryTest, AFileFromBeforeTheHistoryIsItsCurrentVersion) {
  archive_.KeepHistoryIn(nullptr);
  Import("old.txt", "from before");
  archive_.KeepHistoryIn(&store_);
  At(9, 30);
  Import("a.txt", "first");

  InFileHistory("old.txt", [&](VersionHistory& history) {
    EXPECT_EQ(history_.rows, (std::vector<std::vector<std::string>>{{"2011-03-05 14:07", "1 KB", Cp("导入")}}));
    EXPECT_EQ(history_.selected, 0);
    EXPECT_FALSE(history_.restoreEnabled);
    EXPECT_TRUE(history_.saveEnabled);
    history_.savePaths = {std::string("saved.txt")};
    history.SaveAs(0);
  });
  EXPECT_EQ(Read("saved.txt"), "from before");

  InEntryHistory([&](VersionHistory&) {
    EXPECT_GE(history_.RowWith(1, "old.txt", 0, "2011-03-05 14:07"), 0);
    EXPECT_GE(history_.RowWith(1, "a.txt", 0, "2024-03-05 09:30"), 0);
    EXPECT_EQ(history_.rows.size(), 2u) << "a.txt is shown once, by its record";
  });
  EXPECT_TRUE(Shown().empty());
}

// "恢复" of an earlier version writes it into the entry by a save, without a question:
// the user chose that very file's version. The bytes it replaced become a version, the
// file list shows the entry as it is now, and the window its versions as they are now.
TEST_F(VersionHistoryTest, RestoringAChangedFilePutsItsEarlierBytesBack) {
  At(8, 7);
  Import("a.txt", "first");
  Import("other.txt", "untouched");
  At(9, 30);
  Import("a.txt", "second", {Answer::Yes});
  ASSERT_EQ(Stored("a.txt"), "second");

  InFileHistory("a.txt", [&](VersionHistory& history) {
    At(10, 45);
    history.Restore(1);
    EXPECT_EQ(Stored("a.txt"), "first");
    EXPECT_EQ(Stored("other.txt"), "untouched");
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"other.txt", "a.txt"}));
    ASSERT_EQ(history_.rows.size(), 3u);
    EXPECT_EQ(history_.rows[0][0], "2024-03-05 10:45");
    EXPECT_EQ(history_.selected, 1);
    std::vector<std::uint8_t> replaced;
    FileError error;
    const std::vector<FileVersion>& versions = history.Versions();
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_TRUE(versions[0].current);
    EXPECT_EQ(versions[0].state.writeTime, kFirstWritten) << "the version's own last-write time";
    ASSERT_EQ(store_.ReadVersion(versions[1], replaced, error), VersionRead::Read);
    EXPECT_EQ(std::string(replaced.begin(), replaced.end()), "second");
    // The current row is not put back again.
    history.Restore(0);
  });
  EXPECT_EQ(Stored("a.txt"), "first");
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(ui_.answers.empty());
}

// A removed file comes back under its name from the entry's history. When a file of
// that name has been stored since, the overwrite question decides.
TEST_F(VersionHistoryTest, ARemovedFileComesBackAskingWhenItsNameIsTaken) {
  At(8, 0);
  Import("a.txt", "removed bytes");
  At(8, 30);
  Remove("a.txt");
  ASSERT_EQ(FileNames(), std::vector<std::string>{});

  InEntryHistory([&](VersionHistory& history) {
    const int removed = history_.RowWith(3, Cp("删除"));
    ASSERT_GE(removed, 0);
    history.Restore(removed);
  });
  EXPECT_EQ(Stored("a.txt"), "removed bytes");
  EXPECT_EQ(FileNames(), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(Shown().empty());

  At(9, 0);
  Remove("a.txt");
  At(9, 30);
  Import("A.TXT", "a new file of the name");
  for (Answer answer : {Answer::No, Answer::Yes}) {
    SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
    ui_.shown.clear();
    InEntryHistory([&](VersionHistory& history) {
      const int removed = history_.RowWith(3, Cp("删除"), 0, "2024-03-05 09:00");
      ASSERT_GE(removed, 0);
      ui_.answers = {answer};
      history.Restore(removed);
    });
    EXPECT_EQ(Shown(), std::vector<std::string>{Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), "a.txt")});
    EXPECT_EQ(Stored(answer == Answer::Yes ? "a.txt" : "A.TXT"),
              answer == Answer::Yes ? "removed bytes" : "a new file of the name");
    EXPECT_EQ(FileNames().size(), 1u);
  }
}

// "另存为…" writes the version's bytes with its own last-write time where the user
// chooses, but never over a file the bytes are read from; a file that cannot be written
// is told and leaves nothing behind; a cancelled dialog writes nothing.
TEST_F(VersionHistoryTest, SavingAVersionAsAFile) {
  At(8, 0);
  Import("a.txt", "first");
  At(9, 0);
  Import("a.txt", "second", {Answer::Yes});
  const std::string container = Read("Data/notes.dpg");
  const std::string blob = BlobPathOf(*Sha256Of("first"));
  std::string slashBlob = blob;
  std::replace(slashBlob.begin(), slashBlob.end(), '\\', '/');
  ASSERT_EQ(Read(slashBlob), "first");
  ASSERT_EQ(mkdir("out", 0777), 0);

  struct Case {
    std::optional<std::string> target;
    std::vector<std::string> shown;
    std::string written;  // at the target afterwards
  };
  const std::string notSaved = Cp936(catalogue_texts::kVersionNotSaved) + "\r\n";
  const Case cases[] = {
      {"out/first.txt", {}, "first"},
      {"out/first.txt", {}, "first"},  // over a file the user agreed to replace
      {"Data/notes.dpg", {Cp936(catalogue_texts::kVersionTargetIsSource)}, container},
      {blob, {Cp936(catalogue_texts::kVersionTargetIsSource)}, "first"},
      {"no such folder/first.txt", {notSaved}, "<missing>"},
      {std::nullopt, {}, "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.value_or("cancelled"));
    ui_.shown.clear();
    InFileHistory("a.txt", [&](VersionHistory& history) {
      history_.savePaths = {c.target};
      history.SaveAs(1);
    });
    EXPECT_EQ(history_.offeredNames.back(), "a.txt");
    std::vector<std::string> shown = Shown();
    // The system's reason follows the fixed text.
    if (!c.shown.empty() && !shown.empty() && c.shown[0] == notSaved) shown[0].resize(notSaved.size());
    EXPECT_EQ(shown, c.shown);
    if (!c.target) continue;
    std::string target = *c.target;
    std::replace(target.begin(), target.end(), '\\', '/');
    EXPECT_EQ(Read(target), c.written);
  }
  EXPECT_EQ(Read("Data/notes.dpg"), container);
  FileResult<std::unique_ptr<File>> saved = files_.OpenForReading("out/first.txt", ReadSharing::ReadersOnly);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.value()->LastWriteTime().value(), kFirstWritten);

  // The current version comes from the entry itself.
  InFileHistory("a.txt", [&](VersionHistory& history) {
    history_.savePaths = {"out/second.txt"};
    history.SaveAs(0);
  });
  EXPECT_EQ(Read("out/second.txt"), "second");
}

// A version whose stored bytes no longer match their hash is neither put back nor
// written anywhere: the user is told, and the entry stays as it is.
TEST_F(VersionHistoryTest, ADamagedVersionIsToldAndChangesNothing) {
  At(8, 0);
  Import("a.txt", "first");
  At(9, 0);
  Import("a.txt", "second", {Answer::Yes});
  std::string blob = BlobPathOf(*Sha256Of("first"));
  std::replace(blob.begin(), blob.end(), '\\', '/');
  ASSERT_EQ(Read(blob), "first");
  std::ofstream(blob, std::ios::binary) << "fiRst";
  const std::string container = Read("Data/notes.dpg");
  InFileHistory("a.txt", [&](VersionHistory& history) {
    ASSERT_EQ(history_.rows.size(), 2u);
    history.Restore(1);
    history_.savePaths = {"copy.txt"};
    history.SaveAs(1);
  });
  EXPECT_EQ(Shown(), (std::vector<std::string>(2, Cp936(catalogue_texts::kVersionUnreadable))));
  EXPECT_EQ(Read("Data/notes.dpg"), container);
  EXPECT_EQ(Read("copy.txt"), "<missing>");
}

// A write that fails half-way leaves no part of the file where the user chose.
TEST_F(VersionHistoryTest, AFailedSaveAsLeavesNoPartOfTheFile) {
  Import("a.txt", "first");
  Import("a.txt", "second", {Answer::Yes});
  FaultyFileAccess faulty(files_);
  for (FaultyFileAccess::Operation operation :
       {FaultyFileAccess::Operation::Write, FaultyFileAccess::Operation::Close}) {
    faulty.FailNth(operation, 1);
    ui_.shown.clear();
    VersionHistory history(store_, faulty, ui_, "notes", "a.txt", {});
    history.Show(history_);
    history_.savePaths = {"failed.txt"};
    history.SaveAs(1);
    EXPECT_EQ(faulty.Calls(), 1);
    EXPECT_EQ(Read("failed.txt"), "<missing>");
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(Shown()[0].starts_with(Cp936(catalogue_texts::kVersionNotSaved)));
  }
}

// While a stored file is open, neither window opens: a restore would save the entry
// under the open copy.
TEST_F(VersionHistoryTest, NoWindowWhileAStoredFileIsOpen) {
  Import("a.txt", "first");
  ASSERT_TRUE(archive_.CurrentEntry()->RecordOpened("a.txt"));
  ui_.shown.clear();
  archive_.ShowFileHistory(0);
  archive_.ShowEntryHistory(0);
  EXPECT_EQ(window_.historiesShown, 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{Cp936(entry_texts::kCloseOpenedFilesFirst),
                                               Cp936(entry_texts::kCloseOpenedFilesFirst)}));
  archive_.CurrentEntry()->DiscardOpened(0);
}

}  // namespace
}  // namespace folvane
