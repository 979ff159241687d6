#include "app/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "notebook/events_file.h"
#include "notebook/notebook_texts.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "tests/support/dialog_script.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// The reminder popups that came up, by caption, each answered with "确定".
std::vector<std::wstring> popupsSeen;

void CALLBACK AnswerReminderPopups(HWND, UINT, UINT_PTR, DWORD) {
  for (const wchar_t* name : {L"dentist", L"mine"}) {
    HWND popup = FindWindowW(L"#32770", name);
    if (!popup || !IsWindowVisible(popup)) continue;
    popupsSeen.push_back(name);
    Click(popup, IDOK);
  }
}

// The notebook as the main window keeps it: loaded at the start, saved when the notebook
// closes and when the window goes.
class MainWindowNotebook : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
  }
  void TearDown() override { SetProgramFolder(""); }

  static std::optional<std::string> EventsFile() {
    std::ifstream in(kEventsFile, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteEventsFile(const std::string& bytes) { std::ofstream(kEventsFile, std::ios::binary) << bytes; }

  // Accepts the agreement, clicks the notebook button, lets the steps work in the
  // notebook and its editor, then closes the notebook and the window.
  // What the notebook's closing saved is kept in savedAtClose_. The scan that follows
  // the closing raises the popups of the due events, answered and noted in popupsSeen.
  void RunNotebook(const std::vector<DialogScript::Step>& inNotebook) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    popupsSeen.clear();
    script.Then([&](HWND window) {
      UINT_PTR answering = SetTimer(nullptr, 0, 50, &AnswerReminderPopups);
      Click(window, IDB_NOTEBOOK);
      KillTimer(nullptr, answering);
      savedAtClose_ = EventsFile();
      Dialog::FromHandle(window)->End(IDCANCEL);
    });
    for (const DialogScript::Step& step : inNotebook) script.Then(step);
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    window.Run(nullptr);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
  std::optional<std::string> savedAtClose_;
};

TEST_F(MainWindowNotebook, ANewEventIsSavedWhenTheNotebookCloses) {
  RunNotebook({
      [](HWND notebook) { Click(notebook, IDB_NEW_EVENT); },
      [](HWND editor) {
        SetDlgItemTextW(editor, IDE_EVENT_NAME, L"dentist");
        Click(editor, IDOK);
      },
      [&](HWND notebook) {
        EXPECT_FALSE(EventsFile());
        Click(notebook, IDCANCEL);
      },
  });
  EXPECT_TRUE(ui_.shown.empty());
  // The editor's event starts now: the scan that follows the closing reminds of it.
  EXPECT_EQ(popupsSeen, std::vector<std::wstring>{L"dentist"});
  ASSERT_TRUE(savedAtClose_);
  FakeClock clock;
  DecodedEvents saved = DecodeEventsFile(*savedAtClose_, MakeOwnerStamp(), clock);
  EXPECT_EQ(saved.verdict, DecodedEvents::Verdict::Readable);
  ASSERT_EQ(saved.events.size(), 1u);
  EXPECT_EQ(saved.events[0]->name, "dentist");
  EXPECT_EQ(saved.events[0]->interval, 60000u);
  EXPECT_TRUE(saved.events[0]->remind);
  EXPECT_EQ(EventsFile(), savedAtClose_);
}

// Another machine's notebook is not shown; the event made in its place goes to a new
// notebook, and the old file is kept aside byte for byte.
TEST_F(MainWindowNotebook, AnotherMachinesFileIsKeptAsideWhenAnEventIsMade) {
  EventList theirs;
  theirs.reservedWord = 7;
  auto event = std::make_unique<NoteEvent>();
  event->name = "theirs";
  theirs.Append(std::move(event));
  const std::string file = EncodeEventsFile(StampOfSerial("ANOTHER-DISK"), theirs);
  WriteEventsFile(file);

  RunNotebook({
      [](HWND notebook) { Click(notebook, IDB_NEW_EVENT); },
      [](HWND editor) {
        SetDlgItemTextW(editor, IDE_EVENT_NAME, L"mine");
        Click(editor, IDOK);
      },
      [](HWND notebook) { Click(notebook, IDCANCEL); },
  });
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(notebook_texts::kForeignOwner) + "\r\n" + Cp936(notebook_texts::kRefusedKeptAs) +
                                   "\r\n" + RefusedEventsName(1));
  std::ifstream kept(RefusedEventsName(1), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), file);
  ASSERT_TRUE(savedAtClose_);
  FakeClock clock;
  DecodedEvents saved = DecodeEventsFile(*savedAtClose_, MakeOwnerStamp(), clock);
  EXPECT_EQ(saved.verdict, DecodedEvents::Verdict::Readable);
  ASSERT_EQ(saved.events.size(), 1u);
  EXPECT_EQ(saved.events[0]->name, "mine");
  EXPECT_EQ(EventsFile(), savedAtClose_);
  EXPECT_FALSE(std::filesystem::exists(std::string(kEventsFile) + ".new"));
}

TEST_F(MainWindowNotebook, AFileWithAWrongMagicIsKeptAside) {
  WriteEventsFile("not a notebook");
  RunNotebook({[](HWND notebook) { Click(notebook, IDCANCEL); }});
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(notebook_texts::kDamaged));
  std::ifstream aside(std::string(kEventsFile) + ".damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), "not a notebook");
  ASSERT_TRUE(savedAtClose_);
  EXPECT_EQ(savedAtClose_->size(), kEventsHeaderSize);
}

}  // namespace
}  // namespace folvane
