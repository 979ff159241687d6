#include "app/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "catalogue/catalogue_texts.h"
#include "entry/entry_package.h"
#include "entry/entry_texts.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/format.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/wine_trash.h"

namespace folvane {
namespace {

// A program folder with the entries alpha and beta, each holding one file.
class MainWindowCommands : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    std::filesystem::path source = scratch_.WidePath() + L"\\a.txt";
    { std::ofstream(source) << "stored text"; }
    for (const char* name : {"alpha", "beta"}) {
      ScriptedUserInterface quiet;
      auto entry = EntryPackage::OpenEntry(name, SystemFileAccess(), quiet);
      ASSERT_TRUE(entry->AddFile(Narrow(source.wstring())));
    }
  }
  void TearDown() override { SetProgramFolder(""); }

  std::set<std::wstring> DataFiles() const {
    std::set<std::wstring> names;
    for (const auto& item : std::filesystem::directory_iterator(scratch_.WidePath() + L"\\Data")) {
      // The notebook, which the window writes when it goes, is no entry.
      if (item.path().filename() != L"Events.dat") names.insert(item.path().filename().wstring());
    }
    return names;
  }

  // Runs the main window: the agreement is accepted, then `step` runs inside it and
  // the window is closed. The dialogs that the step opens take the nested steps.
  void RunWindow(const std::function<void(HWND, CFolvaneDlg&)>& step,
                 const std::vector<DialogScript::Step>& nested = {}) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    script.Then([&](HWND handle) {
      step(handle, window);
      Dialog::FromHandle(handle)->End(IDCANCEL);
    });
    for (const DialogScript::Step& next : nested) script.Then(next);
    window.Run(nullptr);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
};

void Search(HWND window, const char* text) { SetDlgItemTextW(window, IDE_SEARCH, Widen(Cp936(text)).c_str()); }

// Drops the paths onto the window at a point of its client area, as the shell does: a
// DROPFILES block followed by the wide paths, each ended by a zero, and a second zero.
void DropFiles(HWND window, const std::vector<std::wstring>& paths, POINT point) {
  std::size_t characters = 1;
  for (const std::wstring& path : paths) characters += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->pt = point;
  header->fWide = TRUE;
  auto* names = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& path : paths) {
    std::copy(path.begin(), path.end(), names);
    names += path.size() + 1;
  }
  GlobalUnlock(memory);
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// The middle of a control, or of a row of the entries list, in the window's client area.
POINT MiddleOf(HWND window, int control, int row = -1) {
  HWND child = GetDlgItem(window, control);
  RECT rect;
  if (row >= 0) {
    SendMessageW(child, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
  } else {
    GetClientRect(child, &rect);
  }
  POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  MapWindowPoints(child, window, &middle, 1);
  return middle;
}

int ProgressRangeEnd(HWND window) {
  return static_cast<int>(SendDlgItemMessageW(window, IDP_IMPORT_PROGRESS, PBM_GETRANGE, FALSE, 0));
}

// Files dropped onto the file list go into the open entry as the import command puts
// them, with its progress bar and its question for a name already stored; dropped onto
// an entry's row, into that entry. Folders are named and left out; while a stored file
// is open, nothing is imported and no other entry is chosen.
TEST_F(MainWindowCommands, DroppedFilesAreImportedLikeTheImportCommand) {
  const std::wstring storedAgain = scratch_.WidePath() + L"\\a.txt";
  const std::wstring fresh = scratch_.WidePath() + L"\\" + Widen(Cp936("新文件.txt"));
  const std::wstring folder = scratch_.WidePath() + L"\\photos";
  { std::ofstream(std::filesystem::path(storedAgain)) << "changed text"; }
  { std::ofstream(std::filesystem::path(fresh)) << "fresh"; }
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    Search(window, "");
    ASSERT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "alpha");

    ui_.answers = {Answer::Yes};
    DropFiles(window, {storedAgain, fresh}, MiddleOf(window, IDL_FILES));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), "a.txt"));
    EXPECT_EQ(ProgressRangeEnd(window), 2);
    EXPECT_EQ(SendDlgItemMessageW(window, IDP_IMPORT_PROGRESS, PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_FILES, LVM_GETITEMCOUNT, 0, 0), 2);
    EntryPackage* alpha = dialog.Archive().CurrentEntry();
    EXPECT_EQ(alpha->ReadStoredFile("a.txt"),
              std::vector<std::uint8_t>({'c', 'h', 'a', 'n', 'g', 'e', 'd', ' ', 't', 'e', 'x', 't'}));
    EXPECT_TRUE(alpha->ReadStoredFile(Cp936("新文件.txt")).has_value());

    ui_.shown.clear();
    DropFiles(window, {folder}, MiddleOf(window, IDL_FILES));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Cp936(catalogue_texts::kFoldersNotImported) + "\r\n" + Narrow(folder));
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_FILES, LVM_GETITEMCOUNT, 0, 0), 2);

    ui_.shown.clear();
    DropFiles(window, {fresh}, MiddleOf(window, IDL_ENTRIES, 1));
    EXPECT_TRUE(ui_.shown.empty());
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "beta");
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_FILES, LVM_GETITEMCOUNT, 0, 0), 2);

    ASSERT_TRUE(dialog.Archive().CurrentEntry()->RecordOpened("a.txt"));
    DropFiles(window, {storedAgain}, MiddleOf(window, IDL_ENTRIES, 0));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kCloseOpenedFilesFirst));
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "beta");
    ui_.answers = {Answer::No};
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_SAVE_CHANGES, BN_CLICKED), 0);
  });
}

// Both lists change with their drawing held off: after each keystroke they hold the new
// rows, are visible again and wait to be drawn anew, the entries list as readable to
// other programs as before.
TEST_F(MainWindowCommands, AKeystrokeLeavesBothListsVisibleAndToBeDrawnAnew) {
  struct Keystroke {
    const char* typed;
    std::vector<std::wstring> shown;
  };
  const Keystroke keystrokes[] = {{"", {L"alpha", L"beta"}},
                                  {"bet", {L"beta"}},
                                  {"zzz", {}},
                                  {"a", {L"alpha", L"beta"}},
                                  {"A", {L"alpha", L"beta"}}};
  RunWindow([&](HWND window, CFolvaneDlg&) {
    HWND entries = GetDlgItem(window, IDL_ENTRIES);
    HWND files = GetDlgItem(window, IDL_FILES);
    std::vector<std::wstring> shownBefore = {L"alpha", L"beta"};  // the list at start
    for (const Keystroke& keystroke : keystrokes) {
      SCOPED_TRACE(keystroke.typed);
      UpdateWindow(window);
      ASSERT_FALSE(GetUpdateRect(files, nullptr, FALSE));
      ASSERT_FALSE(GetUpdateRect(entries, nullptr, FALSE));
      Search(window, keystroke.typed);
      ASSERT_EQ(SendMessageW(entries, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(keystroke.shown.size()));
      for (std::size_t row = 0; row < keystroke.shown.size(); ++row) {
        wchar_t text[32] = {};
        SendMessageW(entries, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(std::wstring(text), keystroke.shown[row]);
      }
      EXPECT_EQ(SendMessageW(files, LVM_GETITEMCOUNT, 0, 0), keystroke.shown.empty() ? 0 : 1);
      for (HWND list : {entries, files}) EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE, 0);
      EXPECT_TRUE(GetUpdateRect(files, nullptr, FALSE));
      // The same names as before keep their rows and drawing.
      EXPECT_EQ(GetUpdateRect(entries, nullptr, FALSE) != FALSE, keystroke.shown != shownBefore);
      shownBefore = keystroke.shown;
    }
  });
}

void WriteWide(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// One drop of files that the import cannot all take: two of one name from two folders
// (the second is asked about, naming both folders), one whose name code page 936 cannot
// spell (named in the one message after the import, as Windows shows it), and a file
// and a folder deeper than MAX_PATH (the file imported, the folder named as one).
TEST_F(MainWindowCommands, ADropNamesWhatItCannotImportAndTakesTheRest) {
  const std::wstring x = scratch_.WidePath() + L"\\x";
  const std::wstring y = scratch_.WidePath() + L"\\y";
  ASSERT_TRUE(CreateDirectoryW(x.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(y.c_str(), nullptr));
  WriteWide(x + L"\\same.txt", "from x");
  WriteWide(y + L"\\Same.TXT", "from y");
  const std::wstring unspellable = scratch_.WidePath() + L"\\smile \U0001F600.txt";
  WriteWide(unspellable, "smile");
  std::wstring deep = scratch_.WidePath();
  for (wchar_t letter : {L'd', L'e', L'f'}) {
    deep += L"\\" + std::wstring(90, letter);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << GetLastError();
  }
  const std::wstring longPath = deep + L"\\long.txt";
  ASSERT_GT(longPath.size(), static_cast<std::size_t>(MAX_PATH));
  WriteWide(L"\\\\?\\" + longPath, "deep");
  const std::wstring longFolder = deep + L"\\inner";
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + longFolder).c_str(), nullptr)) << GetLastError();

  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    Search(window, "");
    ui_.answers = {Answer::Yes};
    DropFiles(window, {x + L"\\same.txt", y + L"\\Same.TXT", unspellable, longPath, longFolder},
              MiddleOf(window, IDL_FILES));
    ASSERT_EQ(ui_.shown.size(), 3u);
    EXPECT_EQ(ui_.shown[0].text, Cp936(catalogue_texts::kFoldersNotImported) + "\r\n" + Narrow(longFolder));
    EXPECT_EQ(ui_.shown[1].text, Format(Cp936(entry_texts::kOverwriteQueuedQuestion).c_str(), "same.txt",
                                        Narrow(x).c_str(), Narrow(y).c_str()));
    EXPECT_TRUE(ui_.shown[2].utf8);
    EXPECT_EQ(ui_.shown[2].text, std::string(entry_texts::kFilesLeftOut) + "\r\n" + Utf8(unspellable) + "\r\n    " +
                                     catalogue_texts::kUnspellableName);
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_FILES, LVM_GETITEMCOUNT, 0, 0), 3);
    EntryPackage* alpha = dialog.Archive().CurrentEntry();
    EXPECT_EQ(alpha->ReadStoredFile("Same.TXT"), std::vector<std::uint8_t>({'f', 'r', 'o', 'm', ' ', 'y'}));
    EXPECT_EQ(alpha->ReadStoredFile("long.txt"), std::vector<std::uint8_t>({'d', 'e', 'e', 'p'}));
    EXPECT_FALSE(alpha->ReadStoredFile("same.txt").has_value());
  });
}

std::string BytesOf(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The deleted entry's container is in the trash, byte for byte, from where the user
// can put it back.
TEST_F(MainWindowCommands, DeletedEntryGoesToTheRecycleBinWhole) {
  const std::wstring trash = TrashFilesFolder();
  ASSERT_FALSE(trash.empty()) << "XDG_DATA_HOME names no trash";
  ClearFromTrash(L"alpha.dpg");
  const std::string container = BytesOf(scratch_.WidePath() + L"\\Data\\alpha.dpg");
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    Search(window, "");
    ui_.answers = {Answer::Yes};
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_DELETE_ENTRY, BN_CLICKED), 0);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "beta");
  });
  EXPECT_EQ(DataFiles(), std::set<std::wstring>{L"beta.dpg"});
  EXPECT_EQ(BytesOf(trash + L"\\alpha.dpg"), container);
  ClearFromTrash(L"alpha.dpg");
}

// A bin that cannot take the container: the user is asked, naming the entry, and it is
// deleted for good only on Yes.
TEST_F(MainWindowCommands, ABinThatRefusesAsksBeforeDeletingForGood) {
  RefusingTrash refusing;
  ASSERT_TRUE(refusing.Refuses()) << "XDG_DATA_HOME names no trash";
  const std::string forGood = Format(Cp936(catalogue_texts::kDeleteForGoodQuestion).c_str(), "alpha");
  RunWindow([&](HWND window, CFolvaneDlg&) {
    Search(window, "");
    ui_.answers = {Answer::Yes, Answer::No};
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_DELETE_ENTRY, BN_CLICKED), 0);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].text, forGood);
    EXPECT_EQ(DataFiles(), (std::set<std::wstring>{L"alpha.dpg", L"beta.dpg"}));

    ui_.shown.clear();
    ui_.answers = {Answer::Yes, Answer::Yes};
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_DELETE_ENTRY, BN_CLICKED), 0);
    ASSERT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(ui_.shown[1].text, forGood);
    EXPECT_EQ(DataFiles(), std::set<std::wstring>{L"beta.dpg"});
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCOUNT, 0, 0), 1);
  });
}

TEST_F(MainWindowCommands, EveryGuardedCommandIsRefusedWhileAFileIsOpen) {
  const std::set<std::wstring> before = DataFiles();
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    Search(window, "");
    ASSERT_NE(dialog.Archive().CurrentEntry(), nullptr);
    ASSERT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "alpha");
    ASSERT_TRUE(dialog.Archive().CurrentEntry()->RecordOpened("a.txt"));
    ui_.shown.clear();

    Search(window, "be");
    for (int command : {IDB_NEW_ENTRY, IDB_DELETE_ENTRY, IDB_RENAME_ENTRY, IDB_IMPORT_FILES, IDB_REMOVE_FILES,
                        IDB_EXPORT_FILE, IDB_EXPORT_ENTRY}) {
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    }
    dialog.Archive().SelectEntry(static_cast<int>(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCURSEL, 0, 0)));
    dialog.Archive().FillFileList();

    ASSERT_EQ(ui_.shown.size(), 10u);
    for (const auto& shown : ui_.shown) {
      EXPECT_EQ(shown.text, Cp936(entry_texts::kCloseOpenedFilesFirst));
    }
    // Nothing moved: the list still shows both entries and alpha is open.
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "alpha");
    EXPECT_EQ(SendDlgItemMessageW(window, IDL_FILES, LVM_GETITEMCOUNT, 0, 0), 1);

    // Saving the changes is the way out: afterwards the search works again. The copy
    // was never written, so it counts as changed and is asked about.
    ui_.answers.push_back(Answer::No);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_SAVE_CHANGES, BN_CLICKED), 0);
    ui_.shown.clear();
    Search(window, "be");
    EXPECT_TRUE(ui_.shown.empty());
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "beta");
  });
  EXPECT_EQ(DataFiles(), before);
}

TEST_F(MainWindowCommands, ClickingAnotherEntryWhileAFileIsOpenPutsTheSelectionBack) {
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    Search(window, "");
    ASSERT_TRUE(dialog.Archive().CurrentEntry()->RecordOpened("a.txt"));
    HWND list = GetDlgItem(window, IDL_ENTRIES);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    dialog.Archive().SelectEntry(1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "alpha");
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kCloseOpenedFilesFirst));
  });
}

// Renaming onto another entry's name in other letters: the names differ byte for byte,
// but the file system sees the same file, and the move fails with the system's reason.
TEST_F(MainWindowCommands, RenameIntoAnotherEntrysNameInOtherCaseShowsTheFileError) {
  RunWindow(
      [&](HWND window, CFolvaneDlg&) {
        Search(window, "");
        SendDlgItemMessageW(window, IDL_ENTRIES, LB_SETCURSEL, 1, 0);  // beta
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_RENAME_ENTRY, BN_CLICKED), 0);
        ASSERT_EQ(ui_.shown.size(), 1u);
        EXPECT_TRUE(ui_.shown[0].fileError);
        EXPECT_EQ(ui_.shown[0].text.rfind("Data/beta.dpg\r\n", 0), 0u) << Utf8FromCp936(ui_.shown[0].text);
      },
      {[](HWND nameDialog) {
        SetDlgItemTextW(nameDialog, IDE_ENTRY_NAME, L"ALPHA");
        Click(nameDialog, IDOK);
      }});
  EXPECT_EQ(DataFiles(), (std::set<std::wstring>{L"alpha.dpg", L"beta.dpg"}));
}

TEST_F(MainWindowCommands, RenameToOtherLettersOfTheSameNameChangesTheFilesCase) {
  RunWindow(
      [&](HWND window, CFolvaneDlg&) {
        Search(window, "");
        SendDlgItemMessageW(window, IDL_ENTRIES, LB_SETCURSEL, 0, 0);  // alpha
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_RENAME_ENTRY, BN_CLICKED), 0);
        EXPECT_TRUE(ui_.shown.empty());
      },
      {[](HWND nameDialog) {
        SetDlgItemTextW(nameDialog, IDE_ENTRY_NAME, L"Alpha");
        Click(nameDialog, IDOK);
      }});
  EXPECT_EQ(DataFiles(), (std::set<std::wstring>{L"Alpha.dpg", L"beta.dpg"}));
}

// What a context menu showed: each command's id, text and whether it could be chosen.
struct ShownCommand {
  UINT id;
  std::wstring text;
  bool enabled;
  bool operator==(const ShownCommand&) const = default;
};
std::vector<ShownCommand> shownMenu;
int menusShown = 0;

// Runs inside the menu's own loop: reads the open popup menu, then closes it unchosen.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (!popup || !IsWindowVisible(popup)) return;
  KillTimer(nullptr, timer);
  ++menusShown;
  shownMenu.clear();
  HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    shownMenu.push_back({GetMenuItemID(menu, i), text, (state & (MF_GRAYED | MF_DISABLED)) == 0});
  }
  EndMenu();
}

// Asks for the control's context menu as the menu key does (no point) or as the right
// button does (a point on the screen), and gives what it showed.
std::vector<ShownCommand> ContextMenuOf(HWND window, HWND control, LPARAM at = -1) {
  shownMenu.clear();
  const int before = menusShown;
  SetTimer(nullptr, 0, 30, ReadOpenMenu);
  SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control), at);
  EXPECT_EQ(menusShown, before + 1) << "one menu opened and closed";
  return shownMenu;
}

// The file list's menu offers the selected file's versions, the entries list's the
// selected entry's history; with nothing selected the command is there but greyed. A
// right click on an entry chooses it first, as a left click does.
TEST_F(MainWindowCommands, TheListsContextMenusOfferTheHistoryOfWhatIsSelected) {
  const std::wstring fileHistory = Widen(Cp936(catalogue_texts::kFileHistoryCommand));
  const std::wstring entryHistory = Widen(Cp936(catalogue_texts::kEntryHistoryCommand));
  EXPECT_EQ(fileHistory, Widen(Cp936("历史版本…")));
  EXPECT_EQ(entryHistory, Widen(Cp936("条目历史…")));
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    HWND files = GetDlgItem(window, IDL_FILES);
    HWND entries = GetDlgItem(window, IDL_ENTRIES);
    Search(window, "");
    struct Case {
      HWND control;
      int selectedRow;
      std::vector<ShownCommand> shown;
    };
    const Case cases[] = {
        {files, 0, {{IDM_FILE_HISTORY, fileHistory, true}}},
        {files, -1, {{IDM_FILE_HISTORY, fileHistory, false}}},
        {entries, 0, {{IDM_ENTRY_HISTORY, entryHistory, true}}},
        {entries, -1, {{IDM_ENTRY_HISTORY, entryHistory, false}}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (c.control == files ? "file list, row " : "entries list, row ")
                                      << c.selectedRow);
      if (c.control == files) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED;
        item.state = 0;
        SendMessageW(files, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        item.state = LVIS_SELECTED;
        if (c.selectedRow >= 0) SendMessageW(files, LVM_SETITEMSTATE, c.selectedRow, reinterpret_cast<LPARAM>(&item));
      } else {
        SendMessageW(entries, LB_SETCURSEL, static_cast<WPARAM>(c.selectedRow), 0);
      }
      EXPECT_EQ(ContextMenuOf(window, c.control), c.shown);
    }

    // The menu key and Shift+F10 on the focused list.
    SetForegroundWindow(window);
    for (const std::vector<WORD>& keys : {std::vector<WORD>{VK_APPS}, std::vector<WORD>{VK_SHIFT, VK_F10}}) {
      SCOPED_TRACE(keys.size() == 1 ? "the menu key" : "Shift+F10");
      SetFocus(files);
      shownMenu.clear();
      const int before = menusShown;
      SetTimer(nullptr, 0, 30, ReadOpenMenu);
      std::vector<INPUT> input;
      for (WORD key : keys) input.push_back(INPUT{INPUT_KEYBOARD, {.ki = {key, 0, 0, 0, 0}}});
      for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        input.push_back(INPUT{INPUT_KEYBOARD, {.ki = {*key, 0, KEYEVENTF_KEYUP, 0, 0}}});
      }
      SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
      MSG message;
      const DWORD start = GetTickCount();
      while (menusShown == before && GetTickCount() - start < 3000) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        Sleep(10);
      }
      EXPECT_EQ(shownMenu, (std::vector<ShownCommand>{{IDM_FILE_HISTORY, fileHistory, false}}));
    }

    SendMessageW(entries, LB_SETCURSEL, 0, 0);
    ASSERT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "alpha");
    POINT onBeta = MiddleOf(window, IDL_ENTRIES, 1);
    ClientToScreen(window, &onBeta);
    EXPECT_EQ(ContextMenuOf(window, entries, MAKELPARAM(onBeta.x, onBeta.y)),
              (std::vector<ShownCommand>{{IDM_ENTRY_HISTORY, entryHistory, true}}));
    EXPECT_EQ(SendMessageW(entries, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(dialog.Archive().CurrentEntry()->EntryName(), "beta");
  });
}

TEST_F(MainWindowCommands, ClearTmpFolderRemovesReadOnlyFilesAndFolders) {
  RunWindow([&](HWND, CFolvaneDlg& dialog) {
    CreateDirectoryW(L"Tmp", nullptr);
    CreateDirectoryW(L"Tmp\\alpha", nullptr);
    { std::ofstream("Tmp\\alpha\\note.txt") << "x"; }
    SetFileAttributesW(L"Tmp\\alpha\\note.txt", FILE_ATTRIBUTE_READONLY);
    dialog.Archive().ClearTmpFolder();
    EXPECT_EQ(GetFileAttributesW(L"Tmp"), INVALID_FILE_ATTRIBUTES);
  });
}

}  // namespace
}  // namespace folvane
