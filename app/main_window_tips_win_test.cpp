#include "app/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

// The tips over the entries list and the file list follow the pointer: the pointer is
// put on the screen and a mouse move goes through the window's own loop, as the mouse
// would send it.
namespace folvane {
namespace {

// Where the pointer goes, relative to a list's window rectangle, and the tip that the
// list's tool should then hold.
struct Hover {
  const char* what;
  int list;
  POINT at;
  std::wstring tip;
};

HWND TooltipOf(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (std::wstring(name) != TOOLTIPS_CLASSW || GetWindow(window, GW_OWNER) != s->owner) return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring TipText(HWND owner, HWND control) {
  std::wstring text(1024, L'\0');
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();
  SendMessageW(TooltipOf(owner), TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
  text.resize(text.find(L'\0'));
  return text;
}

POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// Runs once the messages queued before it have gone through the window's loop.
std::function<void()> afterQueue;
void CALLBACK RunAfterQueue(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> step = std::move(afterQueue);
  step();
}

// Under Wine on X the pointer follows SetCursorPos only once the server's motion events
// for earlier moves have come in, which may take it elsewhere meanwhile: the next step
// waits until the pointer has stayed put for a few checks, putting it back as needed.
void WhenPointerRests(POINT screen, std::function<void()> then, int steady = 0, int tries = 500) {
  POINT now;
  GetCursorPos(&now);
  bool there = now.x == screen.x && now.y == screen.y;
  if ((there && steady == 3) || tries == 0) {
    then();
    return;
  }
  if (!there) SetCursorPos(screen.x, screen.y);
  afterQueue = [screen, then, steady, tries, there] {
    WhenPointerRests(screen, then, there ? steady + 1 : 0, tries - 1);
  };
  SetTimer(nullptr, 0, 10, &RunAfterQueue);
}

// A program folder with the entries alpha and beta, each holding the file a.txt.
class MainWindowTips : public testing::Test {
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

  // Moves the pointer to each place in turn and records the tip of that list once the
  // move has been handled; then closes the window.
  void HoverInTurn(HWND window, std::vector<Hover> hovers, std::size_t next = 0) {
    if (next == hovers.size()) {
      Dialog::FromHandle(window)->End(IDCANCEL);
      return;
    }
    HWND list = GetDlgItem(window, hovers[next].list);
    RECT rect;
    GetWindowRect(list, &rect);
    POINT screen{rect.left + hovers[next].at.x, rect.top + hovers[next].at.y};
    WhenPointerRests(screen, [this, window, list, hovers, next, screen] {
      POINT client = screen;
      ScreenToClient(list, &client);
      PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
      afterQueue = [this, window, list, hovers, next, screen] {
        POINT now;
        GetCursorPos(&now);
        EXPECT_TRUE(now.x == screen.x && now.y == screen.y) << hovers[next].what << ": the pointer moved on";
        tips_.push_back(TipText(window, list));
        EXPECT_EQ(tips_.back(), hovers[next].tip) << hovers[next].what;
        HoverInTurn(window, hovers, next + 1);
      };
      SetTimer(nullptr, 0, 0, &RunAfterQueue);
    });
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
  std::vector<std::wstring> tips_;
};

TEST_F(MainWindowTips, EachListsTipIsTheTextOfTheItemUnderThePointer) {
  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  std::vector<Hover> expected;
  script.Then([&](HWND window) {
    SetDlgItemTextW(window, IDE_SEARCH, L"");
    HWND entries = GetDlgItem(window, IDL_ENTRIES);
    ASSERT_EQ(SendMessageW(entries, LB_GETCOUNT, 0, 0), 2);
    RECT second{};
    SendMessageW(entries, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    HWND files = GetDlgItem(window, IDL_FILES);
    ASSERT_EQ(SendMessageW(files, LVM_GETITEMCOUNT, 0, 0), 1);
    RECT typeCell{};
    typeCell.top = 2;
    typeCell.left = LVIR_BOUNDS;
    SendMessageW(files, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&typeCell));

    const int height = second.bottom - second.top;
    expected = {
        {"second entry", IDL_ENTRIES, Middle(second), L"beta"},
        {"below the last entry", IDL_ENTRIES, {second.left + 10, second.bottom + height / 2}, L""},
        {"first entry", IDL_ENTRIES, {second.left + 10, second.top - height / 2}, L"alpha"},
        // The item's rectangle is laid on the list's window rectangle, border included:
        // its top line there is one pixel above the item as drawn.
        {"top line of the second entry", IDL_ENTRIES, {second.left + 10, second.top}, L"beta"},
        {"type column of the file's row", IDL_FILES, Middle(typeCell), L"a.txt"},
        {"below the file's row", IDL_FILES, {typeCell.left + 5, typeCell.bottom + 3 * height}, L""},
    };
    HoverInTurn(window, expected);
  });
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui_);
  window.Run(nullptr);
  EXPECT_EQ(tips_.size(), expected.size());
}

}  // namespace
}  // namespace folvane
