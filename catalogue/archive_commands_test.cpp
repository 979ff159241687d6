#include "catalogue/archive_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <utility>

#include "catalogue/catalogue_texts.h"
#include "catalogue/statistics.h"
#include "entry/entry_format.h"
#include "entry/entry_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/posted_tasks.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

// The window's part: it records what the presenter shows and answers its dialogs from
// scripts. It never calls the presenter back.
class RecordingView final : public ArchiveView {
 public:
  std::vector<std::string> searchTexts;
  std::vector<std::string> entries;
  int selected = -1;
  std::vector<FileRow> rows;
  std::vector<std::optional<Picture>> previews;
  int entryLists = 0;  // how often the entries list was replaced
  int fileLists = 0;
  std::deque<std::optional<std::string>> names;      // answers of the name dialog
  std::deque<std::optional<std::string>> savePaths;  // answers of the save dialog
  std::vector<std::string> offeredSaveNames;
  std::vector<std::string> saveExtensions;
  std::vector<std::string> opened;

  void ShowSearchText(const std::string& text) override { searchTexts.push_back(text); }
  void ShowEntries(const std::vector<std::string>& shown, int row) override {
    entries = shown;
    selected = row;
    ++entryLists;
  }
  void SelectEntryRow(int row) override { selected = row; }
  void ShowFiles(const std::vector<FileRow>& shown) override {
    rows = shown;
    ++fileLists;
  }
  void SetProgressRange(int) override {}
  void SetProgress(int) override {}
  void ShowPreview(std::optional<Picture> picture) override { previews.push_back(std::move(picture)); }
  std::optional<std::string> AskEntryName(const std::string&) override { return Next(names); }
  FilesToImport chosenToImport;  // the open dialog's answer, once
  FilesToImport ChooseFilesToImport() override { return std::exchange(chosenToImport, {}); }
  std::optional<std::string> ChooseSavePath(const std::string& initialName,
                                            const std::string& defaultExtension) override {
    offeredSaveNames.push_back(initialName);
    saveExtensions.push_back(defaultExtension);
    return Next(savePaths);
  }
  void OpenWithAssociatedApplication(const std::string& path) override { opened.push_back(path); }
  // The copies the offer window was shown, and its answer.
  std::vector<std::vector<LeftCopy>> offers;
  std::vector<CopyChoice> offerAnswer;
  std::vector<CopyChoice> ChooseForLeftCopies(const std::vector<LeftCopy>& copies) override {
    offers.push_back(copies);
    return offerAnswer;
  }
  // The window of versions has tests of its own (version_history_test.cpp).
  void ShowVersionHistory(VersionHistory&) override {}

 private:
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// A Recycle Bin in the folder Bin: what it takes keeps its name and bytes there. It
// ends as `outcome` says, leaving the files as the platform's bin leaves them then: a
// file in use or refused stays, a second name left beside the file is a copy of it.
class BinFiles final : public ForwardingFileAccess {
 public:
  explicit BinFiles(FileAccess& real) : ForwardingFileAccess(real) {}
  RecycleOutcome outcome = RecycleOutcome::Recycled;
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    const FileError reason{outcome == RecycleOutcome::InUse ? static_cast<std::uint32_t>(EBUSY) : EACCES};
    const std::string secondName = path + ".recycling";
    switch (outcome) {
      case RecycleOutcome::InUse:
      case RecycleOutcome::Refused: return {outcome, reason, {}};
      case RecycleOutcome::OnlySecondNameLeft: Move(path, secondName); return {outcome, reason, secondName};
      case RecycleOutcome::SecondNameLeft: std::ofstream(secondName, std::ios::binary) << Bytes(path); break;
      case RecycleOutcome::Recycled: break;
    }
    mkdir("Bin", 0777);
    if (!Move(path, "Bin/" + path.substr(path.find_last_of("/\\") + 1)).ok())
      return {RecycleOutcome::Refused, FileError{EEXIST}, {}};
    if (outcome == RecycleOutcome::SecondNameLeft) return {outcome, reason, secondName};
    return {};
  }

 private:
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

// A program folder of its own with Data, which is the working directory.
class ArchiveCommandsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir("Data", 0777), 0); }

  // An entry holding the given files (name and content), written by the program itself.
  void MakeEntry(const std::string& name, const std::vector<std::pair<std::string, std::string>>& contents) {
    ScriptedUserInterface quiet;
    auto entry = EntryPackage::OpenEntry(name, files_, quiet);
    for (const auto& [file, bytes] : contents) {
      std::ofstream(file, std::ios::binary) << bytes;
      ASSERT_TRUE(entry->AddFile(folder_.Path() + "/" + file));
    }
  }

  std::unique_ptr<ArchiveCommands> Archive() { return Archive(bin_); }
  // The decoder's replies wait in window_ until the test runs them.
  std::unique_ptr<ArchiveCommands> Archive(FileAccess& files, FrameDecoder decode = {}) {
    PreviewDecoding preview;
    if (decode) preview = {[decode] { return decode; }, window_.Poster()};
    return std::make_unique<ArchiveCommands>(files, ui_, view_, std::move(preview));
  }
  // Waits for the decoded picture and runs its reply, as the window's thread does.
  bool ShowDecodedPreview() {
    if (!window_.WaitFor(1)) return false;
    window_.RunAll();
    return true;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  NativeProgramFolder folder_{"window"};
  SlashFileAccess files_;
  BinFiles bin_{files_};
  ScriptedUserInterface ui_;
  RecordingView view_;
  PostedTasks window_;
};

TEST_F(ArchiveCommandsTest, SearchListsMatchesAndOpensTheFirst) {
  MakeEntry("trip", {{"a.txt", "aaa"}});
  MakeEntry("Tripod", {{"b.txt", "bbbb"}, {"c.txt", "c"}});
  MakeEntry("work", {});
  auto model = Archive();

  model->FilterEntries("TRIP");
  ASSERT_EQ(static_cast<int>(view_.entries.size()), 2);
  EXPECT_EQ(view_.selected, 0);
  // One keystroke replaces each list once.
  EXPECT_EQ(view_.entryLists, 1);
  EXPECT_EQ(view_.fileLists, 1);
  ASSERT_NE(model->CurrentEntry(), nullptr);
  EXPECT_EQ(model->CurrentEntry()->EntryName(), view_.entries[0]);
  EXPECT_EQ(view_.rows.size(), static_cast<std::size_t>(model->CurrentEntry()->FileCount()));

  // Nothing matches: the entry is closed and the file list emptied.
  model->FilterEntries("zzz");
  EXPECT_EQ(static_cast<int>(view_.entries.size()), 0);
  EXPECT_EQ(model->CurrentEntry(), nullptr);
  EXPECT_TRUE(view_.rows.empty());

  // Too long: refused with its message, and nothing changes.
  model->FilterEntries(std::string(201, 'w'));
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(catalogue_texts::kSearchTooLong));
  EXPECT_EQ(static_cast<int>(view_.entries.size()), 0);
  EXPECT_EQ(view_.entryLists, 2);
}

// The preview decodes a copy of the stored bytes of the row's file by its type, for the
// frame's size, and shows the picture sampled into the frame; a file of a type without a
// preview is not read, and choosing an entry clears the picture.
TEST_F(ArchiveCommandsTest, ThePreviewShowsTheDecodedPictureOfTheRow) {
  MakeEntry("album", {{"a.png", "png bytes"}, {"b.txt", "text"}, {"c.gif", "gif bytes"}});
  std::mutex decodedMutex;
  std::vector<std::string> decoded;
  auto model = Archive(files_, [&](std::string_view type, std::span<const std::uint8_t> bytes, int width, int height,
                                   const std::atomic<bool>&) {
    std::lock_guard lock(decodedMutex);
    decoded.push_back(std::string(type) + ":" + std::string(bytes.begin(), bytes.end()) + ":" + std::to_string(width) +
                      "x" + std::to_string(height));
    if (type == "gif") return std::optional<Picture>();  // bytes that are no picture
    return BlankPicture(2, 3);
  });
  model->FilterEntries("album");
  ASSERT_EQ(view_.rows.size(), 3u);
  auto rowOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < view_.rows.size(); ++i) {
      if (view_.rows[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  auto preview = [&](int row) {
    view_.previews.clear();
    model->PreviewFileRow(row, 4, 5);
  };

  preview(rowOf("a.png"));
  EXPECT_TRUE(view_.previews.empty());  // the frame keeps what it shows until the picture comes
  ASSERT_TRUE(ShowDecodedPreview());
  ASSERT_EQ(view_.previews.size(), 1u);
  ASSERT_TRUE(view_.previews[0]);
  EXPECT_EQ(view_.previews[0]->width, 4u);
  EXPECT_EQ(view_.previews[0]->height, 5u);
  EXPECT_EQ(view_.previews[0]->pixels.size(), 20u);

  preview(rowOf("c.gif"));
  ASSERT_TRUE(ShowDecodedPreview());
  ASSERT_EQ(view_.previews.size(), 1u);
  EXPECT_FALSE(view_.previews[0]);

  // At once: a type without a preview, no row, a row beyond the list.
  for (int row : {rowOf("b.txt"), -1, 7}) {
    preview(row);
    ASSERT_EQ(view_.previews.size(), 1u);
    EXPECT_FALSE(view_.previews[0]);
  }
  {
    std::lock_guard lock(decodedMutex);
    EXPECT_EQ(decoded, (std::vector<std::string>{"png:png bytes:4x5", "gif:gif bytes:4x5"}));
  }

  view_.previews.clear();
  model->SelectEntry(0);
  ASSERT_EQ(view_.previews.size(), 1u);
  EXPECT_FALSE(view_.previews[0]);
}

// A decoder that records what it decoded ("bytes:WxH") and gives a blank picture.
class RecordedDecodes {
 public:
  FrameDecoder Decoder() {
    return
        [this](std::string_view, std::span<const std::uint8_t> bytes, int width, int height, const std::atomic<bool>&) {
          std::lock_guard lock(mutex_);
          decoded_.push_back(std::string(bytes.begin(), bytes.end()) + ":" + std::to_string(width) + "x" +
                             std::to_string(height));
          return BlankPicture(1, 1);
        };
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(decoded_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> decoded_;
};

// With many rows selected, a click on one leaves it alone selected, and the list's last
// notification is for a row that was deselected: the preview goes by where the selection
// ends, never by the row of the latest notification.
TEST_F(ArchiveCommandsTest, ThePreviewShowsTheSelectedRowNeverOneJustDeselected) {
  MakeEntry("album", {{"a.png", "A"}, {"b.png", "B"}, {"c.png", "C"}, {"d.txt", "D"}});
  RecordedDecodes decodes;
  auto model = Archive(files_, decodes.Decoder());
  model->FilterEntries("album");
  ASSERT_EQ(view_.rows.size(), 4u);
  auto rowOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < view_.rows.size(); ++i) {
      if (view_.rows[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  const int a = rowOf("a.png");
  const int b = rowOf("b.png");
  const int c = rowOf("c.png");
  const int d = rowOf("d.txt");

  struct Case {
    const char* what;
    std::vector<int> selected;
    int focused;
    const char* shown;  // the file decoded, or null for "无预览" at once
  };
  const Case cases[] = {
      {"one selected, the focus on a row just deselected", {b}, c, "B:4x4"},
      {"one selected, no focus", {c}, -1, "C:4x4"},
      {"several selected: the focused one", {a, b, c}, b, "B:4x4"},
      {"several selected, the focus on none of them: the first", {b, c}, a, "B:4x4"},
      {"the focused row has no picture", {a, d}, d, nullptr},
      {"none selected, the focus on a picture", {}, a, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_.previews.clear();
    model->PreviewSelectedFile(c.selected, c.focused, 4, 4);
    if (c.shown) {
      EXPECT_TRUE(view_.previews.empty());
      ASSERT_TRUE(ShowDecodedPreview());
      EXPECT_EQ(decodes.Take(), std::vector<std::string>{c.shown});
      ASSERT_EQ(view_.previews.size(), 1u);
      EXPECT_TRUE(view_.previews[0]);
    } else {
      ASSERT_EQ(view_.previews.size(), 1u);
      EXPECT_FALSE(view_.previews[0]);
      EXPECT_EQ(decodes.Take(), std::vector<std::string>{});
    }
  }
}

// A new frame size asks for the shown picture again, decoded for that size; a frame that
// shows "无预览" stays as it is.
TEST_F(ArchiveCommandsTest, AFrameOfAnotherSizeGetsThePictureDecodedAgainForIt) {
  MakeEntry("album", {{"a.png", "A"}, {"b.txt", "B"}});
  RecordedDecodes decodes;
  auto model = Archive(files_, decodes.Decoder());
  model->FilterEntries("album");
  ASSERT_EQ(view_.rows.size(), 2u);
  const int picture = view_.rows[0].name == "a.png" ? 0 : 1;

  model->PreviewAgain(8, 8);  // nothing shown yet
  model->PreviewFileRow(picture, 4, 4);
  ASSERT_TRUE(ShowDecodedPreview());
  view_.previews.clear();
  model->PreviewAgain(6, 3);
  ASSERT_TRUE(ShowDecodedPreview());
  EXPECT_EQ(decodes.Take(), (std::vector<std::string>{"A:4x4", "A:6x3"}));
  ASSERT_EQ(view_.previews.size(), 1u);
  ASSERT_TRUE(view_.previews[0]);
  EXPECT_EQ(view_.previews[0]->width, 6u);
  EXPECT_EQ(view_.previews[0]->height, 3u);

  for (const auto& clear : std::vector<std::function<void()>>{
           [&] { model->PreviewFileRow(1 - picture, 4, 4); },
           [&] {
             model->PreviewFileRow(picture, 4, 4);
             ASSERT_TRUE(ShowDecodedPreview());
             model->SelectEntry(0);
           },
       }) {
    clear();
    view_.previews.clear();
    decodes.Take();
    model->PreviewAgain(5, 5);
    EXPECT_TRUE(view_.previews.empty());
    // A decode would have been posted by now; the grace only bounds the wait.
    EXPECT_FALSE(window_.WaitFor(1, std::chrono::milliseconds(300)));
    EXPECT_EQ(decodes.Take(), std::vector<std::string>{});
  }
}

// The listing is kept between keystrokes, but each keystroke shows Data as it is then
// and opens the first match afresh: what changed in Data or in that entry's container
// from outside is there at once.
TEST_F(ArchiveCommandsTest, EveryKeystrokeShowsDataAndTheFirstMatchAsTheyAreNow) {
  MakeEntry("trip", {{"a.txt", "aaa"}});
  auto model = Archive();
  auto type = [&](const std::string& text) { model->FilterEntries(text); };
  auto fileNames = [&] {
    std::vector<std::string> names;
    for (const FileRow& row : view_.rows) names.push_back(row.name);
    return names;
  };
  type("trip");
  ASSERT_EQ(view_.entries, std::vector<std::string>{"trip"});

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> entries;  // sorted
    std::vector<std::string> firstFiles;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, {"trip"}, {"a.txt"}},
      {"an entry dropped in",
       [&] {
         MakeEntry("trip2", {{"b.txt", "b"}});
       },
       {"trip", "trip2"},
       {"a.txt"}},
      {"a file stored into the open entry by another program",
       [&] {
         MakeEntry("trip", {{"c.txt", "c"}});
       },
       {"trip", "trip2"},
       {"a.txt", "c.txt"}},
      {"the first match removed", [] { std::remove("Data/trip.dpg"); }, {"trip2"}, {"b.txt"}},
      {"renamed", [] { std::rename("Data/trip2.dpg", "Data/trip3.dpg"); }, {"trip3"}, {"b.txt"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    type("trip");
    std::vector<std::string> shown = view_.entries;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, step.entries);
    EXPECT_EQ(view_.selected, 0);
    ASSERT_NE(model->CurrentEntry(), nullptr);
    EXPECT_EQ(model->CurrentEntry()->EntryName(), view_.entries.at(0));
    EXPECT_EQ(fileNames(), step.firstFiles);
  }
  EXPECT_TRUE(ui_.shown.empty());
}

// Watches that never tell of a change, as a watch that has not seen a removal yet: the
// listing is kept between keystrokes.
class UnwatchedFiles final : public ForwardingFileAccess {
 public:
  explicit UnwatchedFiles(FileAccess& real) : ForwardingFileAccess(real) {}
  std::unique_ptr<FolderWatch> WatchFolder(const std::string&) override { return std::make_unique<QuietWatch>(); }

 private:
  struct QuietWatch final : FolderWatch {
    bool Changed() override { return false; }
  };
};

// Another program removed a container while its name was still listed. Neither a click
// on its row nor a search that finds it makes an empty container again: Data is listed
// afresh, the name goes from the list and no entry is open.
TEST_F(ArchiveCommandsTest, AContainerRemovedFromOutsideIsNotMadeAgainAndLeavesTheList) {
  struct Case {
    const char* what;
    std::function<void(ArchiveCommands&, int row)> reach;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"its row clicked", [&](ArchiveCommands& model, int row) { model.SelectEntry(row); }, {"journey"}},
      {"its name typed", [&](ArchiveCommands& model, int) { model.FilterEntries("trip"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeEntry("trip", {{"a.txt", "a"}});
    MakeEntry("journey", {{"b.txt", "b"}});
    UnwatchedFiles files(files_);
    auto model = Archive(files);
    model->FilterEntries("");
    ASSERT_EQ(view_.entries.size(), 2u);
    const int row = view_.entries[0] == "trip" ? 0 : 1;
    // The other entry is open, so that the removed one is reached only through the list.
    model->SelectEntry(1 - row);
    ASSERT_EQ(model->CurrentEntry()->EntryName(), "journey");
    ASSERT_EQ(std::remove("Data/trip.dpg"), 0);

    c.reach(*model, row);

    EXPECT_FALSE(files_.Exists("Data/trip.dpg"));
    EXPECT_EQ(view_.entries, c.shown);
    EXPECT_EQ(view_.selected, -1);
    EXPECT_EQ(model->CurrentEntry(), nullptr);
    EXPECT_TRUE(view_.rows.empty());
    EXPECT_TRUE(ui_.shown.empty());
    model.reset();
    std::remove("Data/journey.dpg");
  }
}

TEST_F(ArchiveCommandsTest, NewEntryIsCreatedSearchedForAndOpened) {
  MakeEntry("Report", {{"a.txt", "aaa"}});
  auto model = Archive();
  model->FilterEntries("");

  // Taken, byte for byte: refused.
  view_.names = {std::string("Report")};
  model->NewEntry();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(catalogue_texts::kEntryExists));

  view_.names = {std::string("report 2")};
  model->NewEntry();
  EXPECT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(Read("Data/report 2.dpg").size(), 260u);
  // The search text became the new name; the list shows what holds it, and the new
  // entry is selected and open with no files.
  EXPECT_EQ(view_.searchTexts, std::vector<std::string>{"report 2"});
  EXPECT_EQ(view_.entries, std::vector<std::string>{"report 2"});
  ASSERT_NE(model->CurrentEntry(), nullptr);
  EXPECT_EQ(model->CurrentEntry()->EntryName(), "report 2");
  EXPECT_TRUE(view_.rows.empty());
}

TEST_F(ArchiveCommandsTest, DeletingTheCurrentEntryOpensTheNextMatch) {
  MakeEntry("alpha", {{"a.txt", "aaa"}});
  MakeEntry("beta", {{"b.txt", "bbb"}});
  auto model = Archive();
  model->FilterEntries("");
  const std::string first = view_.entries.at(0);
  const std::string second = view_.entries.at(1);

  ui_.answers = {Answer::No};
  model->DeleteEntry(0);
  EXPECT_TRUE(files_.Exists("Data/" + first + ".dpg"));

  const std::string container = Read("Data/" + first + ".dpg");
  ui_.answers = {Answer::Yes};
  ui_.shown.clear();
  model->DeleteEntry(0);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("确定要删除" + Utf8FromCp936(first) + "么？"));
  EXPECT_FALSE(files_.Exists("Data/" + first + ".dpg"));
  EXPECT_EQ(Read("Bin/" + first + ".dpg"), container);
  EXPECT_EQ(view_.entries, std::vector<std::string>{second});
  EXPECT_EQ(model->CurrentEntry()->EntryName(), second);
}

// Where the bin cannot take the container, the user says whether it goes for good.
TEST_F(ArchiveCommandsTest, ABinThatRefusesTheContainerLeavesTheChoiceToTheUser) {
  struct Case {
    Answer forGood;
    bool containerStays;
  };
  for (const Case& c : {Case{Answer::Yes, false}, Case{Answer::No, true}}) {
    SCOPED_TRACE(c.containerStays ? "kept" : "deleted");
    MakeEntry(Cp936("旅行"), {{"a.txt", "aaa"}});
    bin_.outcome = RecycleOutcome::Refused;
    auto model = Archive();
    model->FilterEntries("");
    ui_.shown.clear();
    ui_.answers = {Answer::Yes, c.forGood};
    model->DeleteEntry(0);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].text, Cp936("回收站无法接收条目“旅行”。是否将其永久删除？永久删除后无法恢复。"));
    EXPECT_EQ(files_.Exists(Cp936("Data/旅行.dpg")), c.containerStays);
    EXPECT_EQ(view_.entries.size(), c.containerStays ? 1u : 0u);
  }
}

// Only a bin that refuses brings the question of deleting for good. A container that
// another program holds stays, with nothing deleted and the list as it was; a delete
// that left a name of the container behind says so instead of passing for done.
TEST_F(ArchiveCommandsTest, EachRecycleOutcomeIsToldAsItIs) {
  struct Case {
    RecycleOutcome outcome;
    std::string message;  // UTF-8; empty when only the question is shown
    bool containerStays;
    bool listed;
  };
  const std::string inData = "Data/" + Cp936("旅行") + ".dpg.recycling";
  const Case cases[] = {
      {RecycleOutcome::Recycled, "", false, false},
      {RecycleOutcome::InUse, "条目“旅行”正在被其他程序使用，无法删除。请关闭使用它的程序后再试。", true, true},
      {RecycleOutcome::SecondNameLeft,
       "条目“旅行”已放入回收站，但它在 Data 文件夹中的另一个文件名未能删除：\r\n" + Utf8FromCp936(inData) + "\r\n" +
           Utf8FromCp936(files_.ErrorMessage(FileError{EACCES})) + "\r\n下次启动时该条目会重新出现在列表中。",
       false, false},
      {RecycleOutcome::OnlySecondNameLeft,
       "回收站无法接收条目“旅行”，也未能恢复它原来的文件名。它现在的文件名是：\r\n" + Utf8FromCp936(inData) + "\r\n" +
           Utf8FromCp936(files_.ErrorMessage(FileError{EACCES})) + "\r\n下次启动时会自动恢复原名。",
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    MakeEntry(Cp936("旅行"), {{"a.txt", "aaa"}});
    const std::string container = Read(Cp936("Data/旅行.dpg"));
    bin_.outcome = c.outcome;
    auto model = Archive();
    model->FilterEntries("");
    ui_.shown.clear();
    ui_.answers = {Answer::Yes};
    model->DeleteEntry(0);
    std::vector<std::string> shown;
    for (const auto& message : ui_.shown) shown.push_back(Utf8FromCp936(message.text));
    std::vector<std::string> expected = {"确定要删除旅行么？"};
    if (!c.message.empty()) expected.push_back(c.message);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(files_.Exists(Cp936("Data/旅行.dpg")), c.containerStays);
    if (c.containerStays) {
      EXPECT_EQ(Read(Cp936("Data/旅行.dpg")), container);
    }
    EXPECT_EQ(view_.entries, c.listed ? std::vector<std::string>{Cp936("旅行")} : std::vector<std::string>{});
    std::remove(inData.c_str());
    std::remove(Cp936("Data/旅行.dpg").c_str());
    std::remove(Cp936("Bin/旅行.dpg").c_str());
  }
}

// A bin that refuses a container that has gone meanwhile has nothing to ask about.
TEST_F(ArchiveCommandsTest, ARefusedContainerThatIsGoneIsAFailedDelete) {
  MakeEntry("alpha", {});
  bin_.outcome = RecycleOutcome::Refused;
  auto model = Archive();
  model->FilterEntries("");
  ASSERT_EQ(std::remove("Data/alpha.dpg"), 0);
  ui_.answers = {Answer::Yes};
  model->DeleteEntry(0);
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[1].text, Cp936("删除失败，未知错误！"));
}

// A drop imports files only, into the open entry, as the import command does; a drop
// onto an entry's row chooses that entry first.
TEST_F(ArchiveCommandsTest, DroppedFilesGoIntoTheEntryAndFoldersAreNamedAndLeftOut) {
  MakeEntry("alpha", {{"a.txt", "aaa"}});
  MakeEntry("beta", {{"b.txt", "bbb"}});
  std::ofstream("new.txt", std::ios::binary) << "new";
  std::ofstream("other.txt", std::ios::binary) << "other";
  ASSERT_EQ(mkdir("photos", 0777), 0);
  const std::string dropped = folder_.Path() + "/new.txt";
  auto model = Archive();

  model->ImportDroppedFiles(-1, {dropped}, {});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("未选择条目！"));

  model->FilterEntries("alpha");
  ui_.shown.clear();
  model->ImportDroppedFiles(0, {dropped}, {folder_.Path() + "/photos", "E:\\music"});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("不能导入文件夹，只能导入文件。以下文件夹未导入：") + "\r\n" + folder_.Path() +
                                   "/photos\r\nE:\\music");
  ASSERT_EQ(view_.rows.size(), 2u);
  EXPECT_EQ(view_.rows[1].name, "new.txt");

  model->FilterEntries("");
  ASSERT_EQ(view_.entries, (std::vector<std::string>{"alpha", "beta"}));
  model->ImportDroppedFilesInto(1, {folder_.Path() + "/other.txt"}, {});
  EXPECT_EQ(view_.selected, 1);
  EXPECT_EQ(model->CurrentEntry()->EntryName(), "beta");
  ASSERT_EQ(view_.rows.size(), 2u);
  EXPECT_EQ(view_.rows[1].name, "other.txt");

  // While a stored file is open the drop is refused, and no other entry is chosen.
  model->OpenStoredFile("b.txt");
  ui_.shown.clear();
  model->ImportDroppedFilesInto(0, {dropped}, {});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("请先关闭打开的文件并点击“保存文件更改”！"));
  EXPECT_EQ(view_.selected, 1);
  EXPECT_EQ(view_.rows.size(), 2u);
}

TEST_F(ArchiveCommandsTest, OpeningAndSavingAnUnchangedCopyAsksNothingAndKeepsTheContainer) {
  MakeEntry("notes", {{"a.txt", "stored"}});
  auto model = Archive();
  model->FilterEntries("");
  const std::string before = Read("Data/notes.dpg");

  model->OpenStoredFile("a.txt");
  ASSERT_EQ(view_.opened, std::vector<std::string>{"Tmp\\notes\\a.txt"});
  EXPECT_EQ(Read("Tmp/notes/a.txt"), "stored");
  EXPECT_TRUE(model->OpenedFilesGuard());
  ui_.shown.clear();

  model->SaveFileChanges(0);
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_FALSE(model->OpenedFilesGuard());
  EXPECT_EQ(Read("Data/notes.dpg"), before);

  // A name that is not stored is refused with its message.
  model->OpenStoredFile("missing.txt");
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("当前文件未保存入系统，请保存后打开！"));
}

TEST_F(ArchiveCommandsTest, CancellingOneExportAndGoingOnExportsTheOthers) {
  MakeEntry("docs", {{"one.txt", "1"}, {"two.txt", "22"}, {"three.txt", "333"}});
  auto model = Archive();
  model->FilterEntries("");
  view_.savePaths = {folder_.Path() + "/out-one.txt", std::nullopt, folder_.Path() + "/out-three.txt"};
  ui_.answers = {Answer::No};  // do not cancel the exports that follow

  model->ExportSelectedFiles({0, 1, 2});

  EXPECT_EQ(view_.offeredSaveNames, (std::vector<std::string>{"one.txt", "two.txt", "three.txt"}));
  EXPECT_EQ(view_.saveExtensions, std::vector<std::string>(3, ""));  // the name is used as typed
  EXPECT_EQ(Read("out-one.txt"), "1");
  EXPECT_EQ(Read("out-three.txt"), "333");
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kCancelFurtherExports));
}

// The dialog adds the extension itself, so that its overwrite question names the file
// that would be written; the entry's own container is refused all the same.
TEST_F(ArchiveCommandsTest, ExportingAnEntryOntoItsOwnContainerIsRefused) {
  MakeEntry("docs", {{"one.txt", "1"}});
  auto model = Archive();
  model->FilterEntries("");
  const std::string before = Read("Data/docs.dpg");
  view_.savePaths = {folder_.Path() + "/Data/docs.dpg"};

  model->ExportEntry();

  EXPECT_EQ(view_.offeredSaveNames, std::vector<std::string>{""});
  EXPECT_EQ(view_.saveExtensions, std::vector<std::string>{"dpg"});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kTargetIsContainer));
  EXPECT_EQ(Read("Data/docs.dpg"), before);
  EXPECT_EQ(model->CurrentEntry()->FileCount(), 1);
}

TEST_F(ArchiveCommandsTest, ANewEntryThatCannotBeCreatedShowsOneBox) {
  auto model = Archive();
  ASSERT_EQ(rmdir("Data"), 0);
  view_.names = {std::string("x")};

  model->NewEntry();

  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936("创建失败，请确认磁盘空间足够，或更换名称后再试！") + "\r\n" +
                                   files_.ErrorMessage(FileError{ENOENT}));
  EXPECT_TRUE(view_.searchTexts.empty());
  EXPECT_EQ(model->CurrentEntry(), nullptr);
}

// Windows lists a name with a character that code page 936 lacks with a "?" in its place.
// Typing opens the first match at every keystroke; the entry is reported once, and its
// file is neither read nor replaced.
TEST_F(ArchiveCommandsTest, AnEntryWhoseNameCannotBeSpelledIsListedAndReportedOnce) {
  MakeEntry("cafe", {{"a.txt", "a"}});
  std::ofstream("Data/caf?.dpg", std::ios::binary) << "not read";
  auto model = Archive();

  for (const char* typed : {"caf?", "f?", "?"}) {
    model->FilterEntries(typed);
    EXPECT_EQ(view_.entries.at(0), "caf?") << typed;
    EXPECT_TRUE(view_.rows.empty()) << typed;
  }

  ASSERT_EQ(ui_.shown.size(), 1u);
  // "条目文件名中含有本程序不能识别的字符，无法使用该条目，请在Data文件夹中为它改名！"
  EXPECT_EQ(ui_.shown[0].text,
            "\xCC\xF5\xC4\xBF\xCE\xC4\xBC\xFE\xC3\xFB\xD6\xD0\xBA\xAC\xD3\xD0\xB1\xBE\xB3\xCC\xD0\xF2\xB2\xBB"
            "\xC4\xDC\xCA\xB6\xB1\xF0\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xAC\xCE\xDE\xB7\xA8\xCA\xB9\xD3\xC3\xB8\xC3"
            "\xCC\xF5\xC4\xBF\xA3\xAC\xC7\xEB\xD4\xDA"
            "Data\xCE\xC4\xBC\xFE\xBC\xD0\xD6\xD0\xCE\xAA\xCB\xFC"
            "\xB8\xC4\xC3\xFB\xA3\xA1");
  EXPECT_EQ(Read("Data/caf?.dpg"), "not read");
  EXPECT_FALSE(files_.Exists("Data/caf?.dpg.bk"));
}

// A link anywhere on the copy's path (Tmp, Tmp\<entry>, the copy itself), made as a
// real symbolic link: nothing is written where it leads, the file is not opened, the
// message names the entry, and the guard stays off.
TEST_F(ArchiveCommandsTest, NoCopyIsWrittenThroughALink) {
  struct Case {
    const char* what;
    const char* command;
  };
  const Case cases[] = {
      {"Tmp", "ln -s outside Tmp"},
      {"the entry's folder", "mkdir Tmp && ln -s ../outside Tmp/notes"},
      {"the copy", "mkdir -p Tmp/notes && ln -s ../../outside/a.txt Tmp/notes/a.txt"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(std::system("rm -rf Tmp outside Data/* && mkdir outside && printf precious > outside/a.txt"), 0);
    ASSERT_EQ(std::system(test.command), 0);
    MakeEntry("notes", {{"a.txt", "stored"}});
    auto model = Archive();
    model->FilterEntries("notes");
    ui_.shown.clear();
    view_.opened.clear();

    model->OpenStoredFile("a.txt");

    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Format(Cp936(entry_texts::kCopyThroughLink).c_str(), "notes"));
    EXPECT_TRUE(view_.opened.empty());
    EXPECT_FALSE(model->OpenedFilesGuard());
    EXPECT_EQ(std::system("test \"$(ls outside)\" = a.txt"), 0) << "nothing new where the link leads";
    EXPECT_EQ(Read("outside/a.txt"), "precious");
  }
}

// The offer window is shown once with every changed copy; an export asks for its file,
// named after the copy, and one whose file the user does not pick waits for the next
// start, as do nothing else.
TEST_F(ArchiveCommandsTest, TheOfferShowsEveryCopyOnceAndAnExportAsksForItsFile) {
  MakeEntry("notes", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  ASSERT_EQ(std::system("mkdir -p Tmp/notes && printf 'a new' > Tmp/notes/a.txt && printf 'b new' > Tmp/notes/b.txt"
                        " && printf 'c new' > Tmp/notes/c.txt"),
            0);
  ArchiveCommands model(files_, ui_, view_);
  view_.offerAnswer = {CopyChoice::Export, CopyChoice::Export, CopyChoice::Discard};
  view_.savePaths = {std::string("exported.txt"), std::nullopt};

  model.OfferLeftoverCopies();

  ASSERT_EQ(view_.offers.size(), 1u);
  std::vector<std::string> offered;
  for (const LeftCopy& copy : view_.offers[0]) offered.push_back(copy.file);
  EXPECT_EQ(offered, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(view_.offeredSaveNames, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(Read("exported.txt"), "a new");
  EXPECT_FALSE(files_.Exists("Tmp/notes/a.txt"));
  EXPECT_EQ(Read("Tmp/notes/b.txt"), "b new");
  EXPECT_FALSE(files_.Exists("Tmp/notes/c.txt"));
  EXPECT_TRUE(ui_.shown.empty());

  model.ClearTmpFolder();
  EXPECT_EQ(Read("Tmp/notes/b.txt"), "b new");
  ArchiveCommands nextStart(files_, ui_, view_);
  view_.offerAnswer = {CopyChoice::Discard};
  nextStart.OfferLeftoverCopies();
  ASSERT_EQ(view_.offers.size(), 2u);
  ASSERT_EQ(view_.offers[1].size(), 1u);
  EXPECT_EQ(view_.offers[1][0].file, "b.txt");
  EXPECT_FALSE(files_.Exists("Tmp"));
}

// A copy whose entry had gone is saved into a new entry of the old name, which the list
// at start then shows beside the others.
TEST_F(ArchiveCommandsTest, AnEntryMadeAnewByTheOfferIsListedAtStart) {
  MakeEntry("notes", {{"a.txt", "a"}});
  ASSERT_EQ(std::system("mkdir -p Tmp/trip && printf 'plan' > Tmp/trip/plan.txt"), 0);
  ArchiveCommands model(files_, ui_, view_);
  view_.offerAnswer = {CopyChoice::Save};

  model.OfferLeftoverCopies();
  model.FillEntriesAtStart();

  std::vector<std::string> listed = view_.entries;
  std::sort(listed.begin(), listed.end());  // the listing keeps the folder's own order
  EXPECT_EQ(listed, (std::vector<std::string>{"notes", "trip"}));
  EXPECT_TRUE(files_.Exists("Data/trip.dpg"));
  EXPECT_FALSE(files_.Exists("Tmp/trip/plan.txt"));
  EXPECT_TRUE(ui_.shown.empty());
}

// A copy that the start could not store stays in Tmp through the window's close, and a
// double click on its file hands it over as it is instead of writing the stored version
// over it; "保存文件更改" then asks about it and takes it in.
TEST_F(ArchiveCommandsTest, ACopyTheStartKeptIsNeitherClearedNorOverwritten) {
  MakeEntry("notes", {{"a.txt", "stored"}});
  ASSERT_EQ(mkdir("Tmp", 0777), 0);
  ASSERT_EQ(mkdir("Tmp/notes", 0777), 0);
  std::ofstream("Tmp/notes/a.txt", std::ios::binary) << "edited";
  constexpr FileTime kEdited = 132223104000000000ull;
  ASSERT_TRUE(files_.SetLastWriteTime("Tmp/notes/a.txt", kEdited).ok());
  FaultyFileAccess faulty(files_);
  faulty.FailNth(FaultyFileAccess::Operation::Replace, 1);
  ArchiveCommands model(faulty, ui_, view_);
  view_.offerAnswer = {CopyChoice::Save};
  model.OfferLeftoverCopies();
  ASSERT_EQ(view_.offers.size(), 1u);
  ASSERT_EQ(faulty.Calls(), 1);
  ASSERT_EQ(Read("Tmp/notes/a.txt"), "edited");

  model.FilterEntries("notes");
  model.ClearTmpFolder();
  EXPECT_EQ(Read("Tmp/notes/a.txt"), "edited");

  model.OpenStoredFile("a.txt");
  EXPECT_EQ(view_.opened, std::vector<std::string>{"Tmp\\notes\\a.txt"});
  EXPECT_EQ(Read("Tmp/notes/a.txt"), "edited");
  EXPECT_TRUE(model.OpenedFilesGuard());

  ui_.shown.clear();
  ui_.answers = {Answer::Yes};
  model.SaveFileChanges(0);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Format(Cp936(entry_texts::kChangedOutside).c_str(), "a.txt"));
  ASSERT_EQ(model.CurrentEntry()->FileCount(), 1);
  EXPECT_EQ(model.CurrentEntry()->FileWriteTime(0), kEdited);
  std::optional<std::vector<std::uint8_t>> bytes = model.CurrentEntry()->ReadStoredFile("a.txt");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "edited");

  // Asked about now, the copy is an ordinary one: closing clears it.
  model.ClearTmpFolder();
  EXPECT_FALSE(files_.Exists("Tmp/notes/a.txt"));
}

// An import stores every file it can and ends with one message naming each file it
// left out, also those the dialog could not spell in code page 936.
TEST_F(ArchiveCommandsTest, AnImportStoresWhatItCanAndNamesTheRestInOneMessage) {
  std::ofstream("a.txt", std::ios::binary) << "a";
  std::ofstream("empty.txt", std::ios::binary).close();
  std::ofstream("b.txt", std::ios::binary) << "b";
  const std::string folder = folder_.Path() + "/";
  const std::string unreadable = Cp936(entry_texts::kSourceUnreadable);
  const std::string tooBig = Cp936(entry_texts::kTooBigOrEmptyReason);
  const std::string gone = files_.ErrorMessage(FileError{ENOENT});
  struct Case {
    const char* why;
    std::vector<std::string> paths;
    std::vector<std::string> unspellable;  // UTF-8
    std::vector<std::string> rows;
    std::string message;  // the one message; empty: none
    bool utf8;
  };
  const Case cases[] = {
      {"all in", {folder + "a.txt", folder + "b.txt"}, {}, {"old.txt", "a.txt", "b.txt"}, "", false},
      {"one empty file among others",
       {folder + "a.txt", folder + "empty.txt", folder + "b.txt"},
       {},
       {"old.txt", "a.txt", "b.txt"},
       Format(Cp936(entry_texts::kTooBigOrEmpty).c_str(), (folder + "empty.txt").c_str()),
       false},
      {"an empty file and a vanished one",
       {folder + "empty.txt", folder + "gone.txt", folder + "b.txt"},
       {},
       {"old.txt", "b.txt"},
       Cp936(entry_texts::kFilesLeftOut) + "\r\n" + folder + "gone.txt\r\n    " + gone + "\r\n" + folder +
           "empty.txt\r\n    " + tooBig,
       false},
      {"a name the dialog could not spell",
       {folder + "a.txt", folder + "empty.txt"},
       {"C:\\照片\\ünïcode.jpg"},
       {"old.txt", "a.txt"},
       std::string(entry_texts::kFilesLeftOut) + "\r\n" + Utf8FromCp936(folder) + "empty.txt\r\n    " +
           Utf8FromCp936(tooBig) + "\r\nC:\\照片\\ünïcode.jpg\r\n    " + catalogue_texts::kUnspellableName,
       true},
      {"nothing but an unspellable name",
       {},
       {"C:\\ß.txt"},
       {"old.txt"},
       std::string(entry_texts::kFilesLeftOut) + "\r\nC:\\ß.txt\r\n    " + catalogue_texts::kUnspellableName,
       true},
  };
  for (const Case& c : cases) {
    remove("Data/trip.dpg");
    MakeEntry("trip", {{"old.txt", "old"}});
    auto model = Archive();
    model->FilterEntries("trip");
    ui_.shown.clear();
    view_.chosenToImport = {c.paths, c.unspellable};
    model->ImportFiles(0);
    std::vector<std::string> rows;
    for (const FileRow& row : view_.rows) rows.push_back(row.name);
    EXPECT_EQ(rows, c.rows) << c.why;
    if (c.message.empty()) {
      EXPECT_TRUE(ui_.shown.empty()) << c.why;
      continue;
    }
    ASSERT_EQ(ui_.shown.size(), 1u) << c.why;
    EXPECT_EQ(ui_.shown[0].text, c.message) << c.why;
    EXPECT_EQ(ui_.shown[0].utf8, c.utf8) << c.why;
  }
}

// Two dropped files of one name from two folders: the second is asked about with both
// folders named; No keeps the first, Yes takes the second in its place.
TEST_F(ArchiveCommandsTest, TwoDroppedFilesOfOneNameMakeOneRowOnTheUsersWord) {
  ASSERT_EQ(mkdir("x", 0777), 0);
  ASSERT_EQ(mkdir("y", 0777), 0);
  std::ofstream("x/a.txt", std::ios::binary) << "from x";
  std::ofstream("y/A.txt", std::ios::binary) << "from y, longer";
  const std::string x = folder_.Path() + "/x";
  const std::string y = folder_.Path() + "/y";
  for (Answer answer : {Answer::No, Answer::Yes}) {
    MakeEntry(answer == Answer::No ? "no" : "yes", {});
    auto model = Archive();
    model->FilterEntries(answer == Answer::No ? "no" : "yes");
    ui_.shown.clear();
    ui_.answers = {answer};
    model->ImportDroppedFiles(0, {x + "/a.txt", y + "/A.txt"}, {});
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text,
              Format(Cp936(entry_texts::kOverwriteQueuedQuestion).c_str(), "a.txt", x.c_str(), y.c_str()));
    ASSERT_EQ(view_.rows.size(), 1u);
    EXPECT_EQ(view_.rows[0].name, answer == Answer::No ? "a.txt" : "A.txt");
    EXPECT_EQ(view_.rows[0].size, "1 KB");
    view_.savePaths = {folder_.Path() + "/out.txt"};
    model->ExportSelectedFiles({0});
    EXPECT_EQ(Read("out.txt"), answer == Answer::No ? "from x" : "from y, longer");
  }
}

// The export of a whole entry from an encrypted archive is a plain container: a written
// one is followed by the note that says so, a refused one by its refusal only, and a plain
// archive says nothing of it.
TEST_F(ArchiveCommandsTest, AnEntryExportedFromAnEncryptedArchiveIsNotedAsNotEncrypted) {
  MakeEntry("docs", {{"one.txt", "1"}});
  struct Case {
    const char* why;
    bool encrypted;
    std::string target;
    std::vector<std::string> told;
  };
  const std::string note = Cp936(catalogue_texts::kExportNotEncrypted);
  const Case cases[] = {
      {"encrypted, written", true, folder_.Path() + "/out.dpg", {note}},
      {"plain, written", false, folder_.Path() + "/out.dpg", {}},
      {"encrypted, onto its own container",
       true,
       folder_.Path() + "/Data/docs.dpg",
       {Cp936(entry_texts::kTargetIsContainer)}},
  };
  for (const Case& c : cases) {
    std::remove("out.dpg");
    auto model = Archive();
    model->TellOfPlainExportsWhile([&c] { return c.encrypted; });
    model->FilterEntries("");
    ui_.shown.clear();
    view_.savePaths = {c.target};

    model->ExportEntry();

    std::vector<std::string> told;
    for (const auto& shown : ui_.shown) told.push_back(shown.text);
    EXPECT_EQ(told, c.told) << c.why;
    EXPECT_EQ(Read("out.dpg").empty(), c.target != folder_.Path() + "/out.dpg") << c.why;
  }
}

// An entry whose container was refused is not exported: the user is told why before any
// dialog, and an earlier export at the chosen place stays as it was.
TEST_F(ArchiveCommandsTest, ARefusedEntryIsNotExportedAndItsTargetStays) {
  const std::string good = "an earlier good export";
  struct Case {
    const char* why;
    std::string container;
    std::string reason;
  };
  const std::string foreign = EncodeContainerHeader(StampOfSerial("OTHER-DISK"));
  const Case cases[] = {
      {"another machine's stamp", foreign,
       Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart)},
      {"wrong format", "DPG1" + foreign.substr(4), Cp936(entry_texts::kWrongFormat)},
      {"damaged head", foreign.substr(0, 100), Cp936(entry_texts::kDamaged)},
  };
  for (const Case& c : cases) {
    std::ofstream("Data/refused.dpg", std::ios::binary) << c.container;
    std::ofstream("backup.dpg", std::ios::binary) << good;
    auto model = Archive();
    // Opening an entry of another machine offers its take-over: declined here.
    ui_.answers = {Answer::No};
    model->FilterEntries("refused");
    ui_.answers.clear();
    ui_.shown.clear();
    view_.savePaths = {folder_.Path() + "/backup.dpg", folder_.Path() + "/backup.dpg"};
    model->ExportEntry();
    model->ExportSelectedFiles({0});
    const std::string told = Format(Cp936(entry_texts::kNotExported).c_str(), "refused") + "\r\n" + c.reason;
    ASSERT_EQ(ui_.shown.size(), 2u) << c.why;
    EXPECT_EQ(ui_.shown[0].text, told) << c.why;
    EXPECT_EQ(ui_.shown[1].text, told) << c.why;
    EXPECT_TRUE(view_.offeredSaveNames.empty()) << c.why << ": no dialog for an export that cannot happen";
    EXPECT_EQ(Read("backup.dpg"), good) << c.why;
    EXPECT_EQ(Read("Data/refused.dpg"), c.container) << c.why;
    view_.savePaths.clear();
  }
}

// Each keystroke opens the first match: the take-over of an entry from another machine
// is offered until it is declined once, then the entry is only refused. Yes opens it.
TEST_F(ArchiveCommandsTest, TheTakeOverOfAForeignEntryIsOfferedUntilDeclined) {
  MakeEntry("theirs", {{"a.txt", "aaa"}});
  std::string bytes = Read("Data/theirs.dpg");
  const OwnerStamp other = StampOfSerial("OTHER-DISK");
  std::copy(other.begin(), other.end(), bytes.begin() + 4);
  std::ofstream("Data/theirs.dpg", std::ios::binary) << bytes;
  std::ofstream("Data/declined.dpg", std::ios::binary) << bytes;
  auto model = Archive();

  ui_.answers = {Answer::No};
  model->FilterEntries("declined");
  model->FilterEntries("declin");
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverQuestion));
  EXPECT_EQ(ui_.shown[1].buttons, Buttons::Ok);
  EXPECT_EQ(ui_.shown[1].text, Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart));
  EXPECT_TRUE(view_.rows.empty());
  EXPECT_EQ(Read("Data/declined.dpg"), bytes);

  ui_.shown.clear();
  ui_.answers = {Answer::Yes};
  model->FilterEntries("theirs");
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
  ASSERT_EQ(view_.rows.size(), 1u);
  ASSERT_NE(model->CurrentEntry(), nullptr);
  EXPECT_EQ(model->CurrentEntry()->FileName(0), "a.txt");
  EXPECT_EQ(Read("Data/theirs.dpg").substr(4, 10), "LOCAL-DISK");
  EXPECT_EQ(Read("Data/theirs.dpg").substr(260), bytes.substr(260));
}

// A refused entry is counted among the entries and as unreadable, never as an empty one;
// the line of unreadable entries comes only when there are any.
TEST_F(ArchiveCommandsTest, StatisticsCountRefusedEntriesAsUnreadable) {
  MakeEntry("good", {{"a.txt", std::string(2048, 'a')}});
  auto model = Archive();
  model->FilterEntries("");
  ui_.shown.clear();
  model->ShowStatistics();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, StatisticsText({1, 1, 2048, 2048, 0}));
  EXPECT_EQ(ui_.shown[0].text.find(Cp936("无法读取")), std::string::npos);

  std::ofstream("Data/foreign.dpg", std::ios::binary) << EncodeContainerHeader(StampOfSerial("OTHER-DISK"));
  ui_.answers = {Answer::No};  // should the listing open the foreign entry first
  model->FilterEntries("");
  ui_.answers.clear();
  ui_.shown.clear();
  model->ShowStatistics();
  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart));
  EXPECT_EQ(ui_.shown[1].text, Format(Cp936(catalogue_texts::kStatistics).c_str(), 2LL, 1LL, 2ULL, 2ULL) +
                                   Format(Cp936(catalogue_texts::kStatisticsUnreadable).c_str(), 1LL));
}

// A restore replaces Data under the presenter: it lets go of the open entry first, and
// afterwards shows the new Data, with the entry it had open opened again from there,
// never written over from what it held before.
TEST_F(ArchiveCommandsTest, DataReplacedUnderThePresenterIsReadAgainNotWrittenOver) {
  struct Case {
    const char* what;
    std::vector<std::string> newEntries;  // in the new Data; "alpha" holds new.txt
    std::vector<std::string> shown;       // sorted: the listing keeps the folder's order
    const char* selected;                 // the entry of the selected row, or null
    std::vector<std::string> files;
  };
  const std::vector<Case> cases{
      {"the open entry is there again", {"alpha", "gamma"}, {"alpha", "gamma"}, "alpha", {"new.txt"}},
      {"the open entry is gone", {"gamma", "delta"}, {"delta", "gamma"}, nullptr, {}},
      {"the new Data is empty", {}, {}, nullptr, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(system("rm -rf Data Data-old Tmp && mkdir Data"), 0);
    MakeEntry("alpha", {{"old.txt", "old"}});
    MakeEntry("beta", {{"b.txt", "b"}});
    auto model = Archive();
    model->FilterEntries("a");
    ASSERT_NE(model->CurrentEntry(), nullptr);
    ASSERT_EQ(model->CurrentEntry()->EntryName(), "alpha");

    ASSERT_TRUE(model->LetGoOfData());
    EXPECT_EQ(model->CurrentEntry(), nullptr);
    EXPECT_TRUE(view_.rows.empty());
    const std::string oldContainer = Read("Data/alpha.dpg");
    ASSERT_EQ(rename("Data", "Data-old"), 0);
    ASSERT_EQ(mkdir("Data", 0777), 0);
    for (const std::string& name : test.newEntries) {
      if (name == "alpha") {
        MakeEntry(name, {{"new.txt", "new"}});
      } else {
        MakeEntry(name, {});
      }
    }

    model->ReadDataAgain();
    std::vector<std::string> shown = view_.entries;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, test.shown);
    if (test.selected) {
      ASSERT_GE(view_.selected, 0);
      EXPECT_EQ(view_.entries[static_cast<std::size_t>(view_.selected)], test.selected);
    } else {
      EXPECT_EQ(view_.selected, -1);
    }
    std::vector<std::string> files;
    for (const FileRow& row : view_.rows) files.push_back(row.name);
    EXPECT_EQ(files, test.files);
    EXPECT_EQ(model->CurrentEntry() != nullptr, test.selected != nullptr);
    model.reset();
    EXPECT_EQ(Read("Data-old/alpha.dpg"), oldContainer);
    EXPECT_EQ(access("Data/beta.dpg", F_OK), -1);
  }
}

TEST_F(ArchiveCommandsTest, DataIsNotLetGoWhileStoredFilesAreOpen) {
  MakeEntry("notes", {{"a.txt", "stored"}});
  auto model = Archive();
  model->FilterEntries("");
  model->OpenStoredFile("a.txt");
  ui_.shown.clear();

  EXPECT_FALSE(model->LetGoOfData());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kCloseOpenedFilesFirst));
  ASSERT_NE(model->CurrentEntry(), nullptr);
  EXPECT_EQ(view_.rows.size(), 1u);
}

}  // namespace
}  // namespace folvane
