/*
 * Drives the main window through scripted dialogs: each test queues steps on a DialogScript,
 * builds a CFolvaneDlg over a vault and a scripted user interface, and calls Run, which shows the
 * agreement first and then the main window, each step being handed the dialog that is up at its
 * turn. The steps check the window's title, size, placement and focus, the layout of its controls
 * at several sizes and at 150 % DPI, that every label's text fits, and how Enter, minimising and
 * the instructions button behave. Each step that leaves the main window open ends it with
 * IDCANCEL, so Run returns that code.
 */
#include "app/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/file_access.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Each right-hand button's id and its vertical offset in pixels at 96 DPI below the bottom of the
// preview frame; the DPI test scales these offsets by 3/2. For example, IDB_PASSWORD at 180 under
// a 300-pixel frame is expected at top 70 + 300 + 180 = 550.
constexpr int kRightButtons[][2] = {
    {IDB_EXPORT_FILE, 20}, {IDB_SAVE_CHANGES, 60},  {IDB_ADDRESS_BOOK, 100}, {IDB_NOTEBOOK, 140},
    {IDB_PASSWORD, 180},   {IDB_EXPORT_ENTRY, 260}, {IDB_STATISTICS, 300},   {IDB_INSTRUCTIONS, 340},
};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Resizes the window and checks every control that the layout moves.
void ExpectLayoutAtSize(HWND window, int outerWidth, int outerHeight) {
  // SWP_NOMOVE keeps the position, so only the size change, and the relayout it sets off, affects
  // what is read next.
  SetWindowPos(window, nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window, &client);
  RECT outer;
  GetWindowRect(window, &outer);
  // W is the outer width, not the client width: the preview and the buttons are checked against
  // it, so the window frame is part of the expected right margin.
  const int W = Width(outer);
  SCOPED_TRACE(testing::Message() << "window " << outerWidth << "x" << outerHeight);

  // The preview is square, and its left edge is its side plus 20 in from the outer width, e.g. 800
  // wide with a 300 side gives 480.
  RECT frame = ClientRectOf(GetDlgItem(window, IDF_PREVIEW));
  const int side = Width(frame);
  EXPECT_GT(side, 0);
  EXPECT_EQ(Height(frame), side);
  EXPECT_EQ(frame.left, W - side - 20);
  EXPECT_EQ(frame.top, 70);

  // Every button starts at the preview's left edge plus 20, in one column, and must stay visible
  // even at the narrowest size.
  for (const auto& [id, offset] : kRightButtons) {
    RECT button = ClientRectOf(GetDlgItem(window, id));
    EXPECT_EQ(button.left, W - side) << id;
    EXPECT_EQ(button.top, 70 + side + offset) << id;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, id))) << id;
  }

  RECT entries = ClientRectOf(GetDlgItem(window, IDL_ENTRIES));
  EXPECT_EQ(entries.left, 5);
  EXPECT_EQ(entries.top, 70);
  EXPECT_EQ(Width(entries), 300);
  // The list keeps whole 20-pixel rows: it takes the largest such height that fits.
  EXPECT_LE(Height(entries), client.bottom - 80);
  // For example, a client bottom of 561 leaves 481: a list of 480 passes, one of 460 has room for
  // another 20-pixel row and fails.
  EXPECT_GT(Height(entries), client.bottom - 80 - 20);

  // The file list fills the gap between the entry list (5 + 300 + 5) and the preview column.
  RECT files = ClientRectOf(GetDlgItem(window, IDL_FILES));
  EXPECT_EQ(files.left, 310);
  EXPECT_EQ(files.top, 70);
  // For example, client right 784 with side 300 gives 784 - 300 - 340 = 144; when the difference
  // goes negative the expected width clamps to 0.
  EXPECT_EQ(Width(files), std::max(0, static_cast<int>(client.right) - side - 340));
  EXPECT_EQ(Height(files), std::max(0, static_cast<int>(client.bottom) - 80));
}

// Accepts the agreement that the main window shows first.
void AcceptAgreement(DialogScript& script) {
  // The first dialog Run shows is the agreement; its title is checked before it is accepted.
  script.Then([](HWND agreement) {
    EXPECT_EQ(TextOf(agreement), L"Dialog");
    Click(agreement, IDOK);
  });
}

TEST(MainWindow, OpensAfterTheAgreementWithItsTitleAndPlacement) {
  DialogScript script;
  AcceptAgreement(script);
  script.Then([](HWND window) {
    EXPECT_EQ(TextOf(window), L"Vantrelle");
    // 800 by 600, or the template's size where the dialog font makes it larger.
    RECT outer;
    GetWindowRect(window, &outer);
    // The main window's template size in dialog units, turned into pixels in the window's dialog
    // font and then grown by the frame its styles add.
    RECT templateRect{0, 0, 482, 349};
    MapDialogRect(window, &templateRect);
    AdjustWindowRectEx(&templateRect, GetWindowLongW(window, GWL_STYLE), FALSE, GetWindowLongW(window, GWL_EXSTYLE));
    const int width = std::max(800, Width(templateRect));
    const int height = std::max(600, Height(templateRect));
    EXPECT_EQ(Width(outer), width);
    EXPECT_EQ(Height(outer), height);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // Centred on the desktop with integer halves, e.g. a 1920 by 1080 desktop and an 800 by 600
    // window give 560, 240.
    EXPECT_EQ(outer.left, desktop.right / 2 - width / 2);
    EXPECT_EQ(outer.top, desktop.bottom / 2 - height / 2);
    EXPECT_EQ(GetFocus(), GetDlgItem(window, IDE_SEARCH));
    HWND files = GetDlgItem(window, IDL_FILES);
    // The file list has this background colour and four header columns, the first 200 pixels wide.
    EXPECT_EQ(SendMessageW(files, LVM_GETBKCOLOR, 0, 0), RGB(125, 240, 180));
    HWND header = reinterpret_cast<HWND>(SendMessageW(files, LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(files, LVM_GETCOLUMNWIDTH, 0, 0), 200);
    HWND entries = GetDlgItem(window, IDL_ENTRIES);
    ASSERT_NE(entries, nullptr);
    // The entry list keeps the order it is filled in and sends no notifications; its rows are 20
    // pixels at 96 DPI.
    EXPECT_EQ(GetWindowLongW(entries, GWL_STYLE) & (LBS_SORT | LBS_NOTIFY), 0);
    EXPECT_EQ(SendMessageW(entries, LB_GETITEMHEIGHT, 0, 0), 20);
    // Ending the main window here is what makes Run return IDCANCEL.
    Dialog::FromHandle(window)->End(IDCANCEL);
  });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
}

TEST(MainWindow, LaysOutTheControlsOnEverySize) {
  DialogScript script;
  AcceptAgreement(script);
  script.Then([](HWND window) {
    ExpectLayoutAtSize(window, 800, 600);
    ExpectLayoutAtSize(window, 1000, 740);
    // Narrower than the preview and the margins allow: the file list vanishes, the
    // other controls still move.
    ExpectLayoutAtSize(window, 420, 300);
    Dialog::FromHandle(window)->End(IDCANCEL);
  });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  window.Run(nullptr);
}

// Moved to a monitor at 150 %: every pixel figure of the layout follows the new DPI,
// also after the dialog manager has had its turn.
TEST(MainWindow, LaysItselfOutAgainAtANewDpi) {
  DialogScript script;
  AcceptAgreement(script);
  script.Then([](HWND window) {
    // The rectangle suggested for the new DPI, 1200 by 900 at (100, 50), passed through lParam as
    // WM_DPICHANGED carries it.
    RECT suggested{100, 50, 100 + 1200, 50 + 900};
    // 144 is 96 times 1.5, the factor every expected figure below is scaled by.
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    // Messages the DPI handler and the dialog manager have queued are drained before anything is
    // measured, so the checks see the layout after both have run.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);

    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(Width(outer), 1200);
    EXPECT_EQ(Height(outer), 900);
    RECT client;
    GetClientRect(window, &client);

    RECT frame = ClientRectOf(GetDlgItem(window, IDF_PREVIEW));
    const int side = Width(frame);
    EXPECT_EQ(Height(frame), side);
    // Each 96-DPI figure times 3/2: the margin of 20 becomes 30 and the top of 70 becomes 105.
    EXPECT_EQ(frame.left, Width(outer) - side - 30);
    EXPECT_EQ(frame.top, 105);
    for (const auto& [id, offset] : kRightButtons) {
      RECT button = ClientRectOf(GetDlgItem(window, id));
      EXPECT_EQ(button.left, Width(outer) - side) << id;
      // Integer arithmetic: an offset of 260 becomes 390, one of 20 becomes 30.
      EXPECT_EQ(button.top, 105 + side + offset * 3 / 2) << id;
    }
    HWND entriesList = GetDlgItem(window, IDL_ENTRIES);
    // Rows grow from 20 to 30 pixels, so the list's height is checked against 30-pixel steps.
    EXPECT_EQ(SendMessageW(entriesList, LB_GETITEMHEIGHT, 0, 0), 30);
    RECT entries = ClientRectOf(entriesList);
    // 5 times 1.5 is 7.5, expected here as 8; the width of 300 becomes 450.
    EXPECT_EQ(entries.left, 8);
    EXPECT_EQ(entries.top, 105);
    EXPECT_EQ(Width(entries), 450);
    EXPECT_LE(Height(entries), client.bottom - 120);
    EXPECT_GT(Height(entries), client.bottom - 120 - 30);
    HWND filesList = GetDlgItem(window, IDL_FILES);
    RECT files = ClientRectOf(filesList);
    // 465 is 310 times 3/2, and the 510 below is 340 times 3/2.
    EXPECT_EQ(files.left, 465);
    EXPECT_EQ(files.top, 105);
    EXPECT_EQ(Width(files), client.right - side - 510);
    EXPECT_EQ(Height(files), client.bottom - 120);
    // Column widths follow too: the first goes from 200 to 300.
    EXPECT_EQ(SendMessageW(filesList, LVM_GETCOLUMNWIDTH, 0, 0), 300);
    EXPECT_EQ(SendMessageW(filesList, LVM_GETCOLUMNWIDTH, 1, 0), 75);
    Dialog::FromHandle(window)->End(IDCANCEL);
  });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  window.Run(nullptr);
}

// Every label and button shows its whole text on one line in its dialog font. The test
// of display scaling runs this at 150 and 200 % too, where the dialog units round.
TEST(MainWindow, ShowsEveryLabelAndButtonTextWhole) {
  DialogScript script;
  AcceptAgreement(script);
  script.Then([](HWND window) {
    int checked = 0;
    // Walks the direct children in z-order; only Static and Button controls with text are
    // measured.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t className[32] = {};
      GetClassNameW(child, className, 32);
      std::wstring text = TextOf(child);
      if (text.empty() || (std::wstring_view(className) != L"Static" && std::wstring_view(className) != L"Button")) {
        continue;
      }
      // A push button draws its text inside its raised edge.
      const int edge = std::wstring_view(className) == L"Button" ? 2 * GetSystemMetrics(SM_CXEDGE) : 0;
      HDC dc = GetDC(child);
      // The text is measured in the font the control actually uses, and the old font is put back
      // before the borrowed DC is released.
      HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
      SIZE extent{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
      SelectObject(dc, previous);
      ReleaseDC(child, dc);
      RECT client;
      GetClientRect(child, &client);
      // The width must fit inside the client less the button edge and the height inside the client
      // height.
      EXPECT_LE(extent.cx, client.right - edge) << "control " << GetDlgCtrlID(child) << " text " << Narrow(text);
      EXPECT_LE(extent.cy, client.bottom) << "control " << GetDlgCtrlID(child) << " text " << Narrow(text);
      ++checked;
    }
    // The count guards against the loop checking fewer controls than expected, e.g. after a class
    // name or a text changes.
    EXPECT_EQ(checked, 17);
    Dialog::FromHandle(window)->End(IDCANCEL);
  });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  window.Run(nullptr);
}

TEST(MainWindow, MinimisingHidesTheWindow) {
  DialogScript script;
  AcceptAgreement(script);
  script.Then([](HWND window) {
    // The window must no longer be visible right after SW_MINIMIZE.
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(window));
    Dialog::FromHandle(window)->End(IDCANCEL);
  });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  window.Run(nullptr);
}

// Unhandled, Enter would reach the dialog manager, press the default IDOK and end the
// window with it; the window must instead stay until the close that follows.
TEST(MainWindow, SwallowsEnterInTheSearchBoxAndTheFileList) {
  // Each control gets its own fresh script, vault and window.
  for (int control : {IDE_SEARCH, IDL_FILES}) {
    DialogScript script;
    AcceptAgreement(script);
    script.Then([control](HWND window) {
      HWND target = GetDlgItem(window, control);
      SetFocus(target);
      // Posting sends the keys through the message loop, where the dialog manager would turn Enter
      // into IDOK; getting IDCANCEL back shows the keys did not end the window first.
      PostMessageW(target, WM_KEYDOWN, VK_RETURN, 0);
      PostMessageW(target, WM_CHAR, L'\r', 0);
      PostMessageW(target, WM_KEYUP, VK_RETURN, 0);
      Dialog::FromHandle(window)->End(IDCANCEL);
    });
    ScriptedUserInterface ui;
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui);
    EXPECT_EQ(window.Run(nullptr), IDCANCEL) << control;
  }
}

TEST(MainWindow, DecliningTheAgreementEndsItBeforeItIsShown) {
  DialogScript script;
  // A single step: cancelling the agreement ends Run before the main window would need a step of
  // its own.
  script.Then([](HWND agreement) { Click(agreement, IDCANCEL); });
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui);
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
  // Done confirms that the one scripted step was used.
  EXPECT_TRUE(script.Done());
}

TEST(MainWindow, InstructionsButtonRunsTheAgreementAgain) {
  for (int answer : {IDOK, IDCANCEL}) {
    DialogScript script;
    AcceptAgreement(script);
    // Posted, so the button's command runs from the main window's loop after this step returns and
    // brings the agreement up as the next step.
    script.Then([](HWND window) { PostMessageW(window, WM_COMMAND, IDB_INSTRUCTIONS, 0); });
    script.Then([answer](HWND agreement) { Click(agreement, answer); });
    // Declining the agreement is expected to end the main window as well, so no further step is
    // queued and Run still returns IDCANCEL.
    if (answer == IDOK) {
      // Accepted: the window goes on and is closed by the test.
      script.Then([](HWND window) {
        EXPECT_EQ(TextOf(window), L"Vantrelle");
        Dialog::FromHandle(window)->End(IDCANCEL);
      });
    }
    ScriptedUserInterface ui;
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui);
    EXPECT_EQ(window.Run(nullptr), IDCANCEL) << answer;
  }
}

}  // namespace
}  // namespace folvane
