#include "app/main_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdint>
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
#include "tests/support/window_pixels.h"

namespace folvane {
namespace {

Screenshot Capture(HWND window) { return CaptureClient(window, PixelSource::WindowDc); }

// The fixtures show four quadrants: red and green above, blue and white below. The
// picture fills the whole frame, from its first pixel to its last.
void ExpectPattern(const Screenshot& frame) {
  ASSERT_GT(frame.width, 8);
  const int w = frame.width;
  const int h = frame.height;
  EXPECT_EQ(frame.At(0, 0), kRed);
  EXPECT_EQ(frame.At(w / 4, h / 4), kRed);
  EXPECT_EQ(frame.At(3 * w / 4, h / 4), kGreen);
  EXPECT_EQ(frame.At(w - 1, 0), kGreen);
  EXPECT_EQ(frame.At(w / 4, 3 * h / 4), kBlue);
  EXPECT_EQ(frame.At(0, h - 1), kBlue);
  EXPECT_EQ(frame.At(3 * w / 4, 3 * h / 4), kWhite);
  EXPECT_EQ(frame.At(w - 1, h - 1), kWhite);
}

bool ShowsPattern(const Screenshot& frame) {
  const int w = frame.width;
  const int h = frame.height;
  return w > 8 && frame.At(0, 0) == kRed && frame.At(w - 1, 0) == kGreen && frame.At(0, h - 1) == kBlue &&
         frame.At(w - 1, h - 1) == kWhite;
}

bool ShowsNoPreview(const Screenshot& frame) {
  return frame.width > 8 && frame.At(0, 0) == kBlack && frame.At(frame.width - 1, frame.height - 1) == kBlack &&
         frame.RedPixels() > 20;
}

// The window handles what it has posted to itself, and the preview's thread decodes,
// until the frame shows what is expected; false when it never does.
bool SettlesOn(HWND frame, bool (*shows)(const Screenshot&)) {
  for (int i = 0; i < 1000; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (shows(CaptureClient(frame, PixelSource::WindowDc))) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return false;
}

// Handles what the window has posted to itself for about the given time.
void PumpFor(int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// Black, with the red text in the middle and nothing of it at the edges.
void ExpectNoPreview(const Screenshot& frame) {
  ASSERT_GT(frame.width, 8);
  EXPECT_EQ(frame.At(0, 0), kBlack);
  EXPECT_EQ(frame.At(frame.width - 1, frame.height - 1), kBlack);
  EXPECT_EQ(frame.At(frame.width / 2, 2), kBlack);
  EXPECT_GT(frame.RedPixels(), 20);
}

std::filesystem::path Fixture(const char* name) { return std::filesystem::path(FOLVANE_PICTURE_FIXTURES) / name; }

// A program folder with the entry "pictures": pictures of several types and letter
// cases, a picture type whose bytes are no picture, a text; and an empty entry "zzz".
class MainWindowPreview : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    const std::filesystem::path sources = scratch_.WidePath() + L"\\sources";
    std::filesystem::create_directories(sources);
    const std::pair<const char*, std::filesystem::path> files[] = {
        {"photo.png", Fixture("pattern.png")},     {"PHOTO.TGA", Fixture("pattern-24.tga")},
        {"scan.tif", Fixture("pattern.tif")},      {"scan.tiff", Fixture("pattern.tif")},
        {"broken.png", Fixture("pattern-24.pcx")}, {"notes.txt", Fixture("pattern.png")},
    };
    ScriptedUserInterface quiet;
    auto entry = EntryPackage::OpenEntry("pictures", SystemFileAccess(), quiet);
    for (const auto& [name, fixture] : files) {
      std::filesystem::copy_file(fixture, sources / name);
      ASSERT_TRUE(entry->AddFile(Narrow((sources / name).wstring())));
    }
    entry.reset();
    EntryPackage::OpenEntry("zzz", SystemFileAccess(), quiet).reset();
  }
  void TearDown() override { SetProgramFolder(""); }

  void RunWindow(const std::function<void(HWND, CFolvaneDlg&)>& step) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    script.Then([&](HWND handle) {
      step(handle, window);
      Dialog::FromHandle(handle)->End(IDCANCEL);
    });
    window.Run(nullptr);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
};

// Moves the selection to the row alone, as a click does: the row that had it is
// deselected first.
void SelectRow(HWND list, int row) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = 0;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

int RowOf(HWND list, const char* name) {
  std::wstring wide = Widen(name);
  LVFINDINFOW find{};
  find.flags = LVFI_STRING;
  find.psz = wide.c_str();
  return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

TEST_F(MainWindowPreview, ARowShowsItsPictureOverTheWholeFrameOrNoPreview) {
  RunWindow([&](HWND window, CFolvaneDlg&) {
    SetDlgItemTextW(window, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(window, IDL_FILES);
    HWND frame = GetDlgItem(window, IDF_PREVIEW);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 6);
    ExpectNoPreview(Capture(frame));

    struct Case {
      const char* name;
      bool picture;
    };
    const Case cases[] = {
        {"photo.png", true}, {"notes.txt", false},  {"PHOTO.TGA", true}, {"scan.tiff", false},
        {"scan.tif", true},  {"broken.png", false}, {"photo.png", true},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      int row = RowOf(list, c.name);
      ASSERT_GE(row, 0);
      SelectRow(list, row);
      if (c.picture) {
        EXPECT_TRUE(SettlesOn(frame, ShowsPattern));
        ExpectPattern(Capture(frame));
      } else {
        EXPECT_TRUE(SettlesOn(frame, ShowsNoPreview));
        ExpectNoPreview(Capture(frame));
      }
    }
    // Covered and uncovered, the frame paints the same picture again.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    ExpectPattern(Capture(frame));
  });
}

TEST_F(MainWindowPreview, SelectingAnEntryAndRemovingFilesClearThePreview) {
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    SetDlgItemTextW(window, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(window, IDL_FILES);
    HWND frame = GetDlgItem(window, IDF_PREVIEW);

    SelectRow(list, RowOf(list, "photo.png"));
    ASSERT_TRUE(SettlesOn(frame, ShowsPattern));
    dialog.Archive().SelectEntry(static_cast<int>(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCURSEL, 0, 0)));
    ExpectNoPreview(Capture(frame));

    // Removing, answered No, keeps the files and still clears the preview.
    SelectRow(list, RowOf(list, "PHOTO.TGA"));
    ASSERT_TRUE(SettlesOn(frame, ShowsPattern));
    ui_.answers.push_back(Answer::No);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_REMOVE_FILES, BN_CLICKED), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 6);
    ExpectNoPreview(Capture(frame));

    // The picture is held by the window: it stays while the search reopens the entry.
    SelectRow(list, RowOf(list, "scan.tif"));
    ASSERT_TRUE(SettlesOn(frame, ShowsPattern));
    SetDlgItemTextW(window, IDE_SEARCH, L"pict");
    ExpectPattern(Capture(frame));
  });
}

// Clicks the point of the list (client coordinates) as the user does: the list handles
// the press and then the release, which waits for it already, as the list looks for a
// drag before it acts.
void ClickAt(HWND list, POINT point) {
  const LPARAM at = MAKELPARAM(point.x, point.y);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  MSG message;
  while (PeekMessageW(&message, list, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) DispatchMessageW(&message);
}

POINT MiddleOfRow(HWND list, int row) {
  RECT rect{};
  rect.left = LVIR_LABEL;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::vector<int> SelectedRows(HWND list) {
  std::vector<int> rows;
  for (int row = -1;
       (row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0;) {
    rows.push_back(row);
  }
  return rows;
}

void SelectAll(HWND list) {
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

// With every row selected, a click on one leaves it alone selected, and the list's last
// notifications are for the rows it deselected, the last row among them (a picture, but
// for a click on it): the frame shows the clicked row, never one of those. A click below
// the rows deselects them all: "无预览".
TEST_F(MainWindowPreview, AClickOnOneOfManySelectedRowsShowsThatRow) {
  const std::filesystem::path last = scratch_.WidePath() + L"\\sources\\zlast.png";
  std::filesystem::copy_file(Fixture("pattern.png"), last);
  ScriptedUserInterface quiet;
  ASSERT_TRUE(EntryPackage::OpenEntry("pictures", SystemFileAccess(), quiet)->AddFile(Narrow(last.wstring())));
  RunWindow([&](HWND window, CFolvaneDlg&) {
    SetDlgItemTextW(window, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(window, IDL_FILES);
    HWND frame = GetDlgItem(window, IDF_PREVIEW);
    struct Case {
      const char* clicked;
      bool picture;
    };
    const Case cases[] = {{"zlast.png", true}, {"notes.txt", false}, {"photo.png", true}, {"broken.png", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.clicked);
      const int row = RowOf(list, c.clicked);
      ASSERT_GE(row, 0);
      ASSERT_EQ(RowOf(list, "zlast.png"), 6);
      SelectAll(list);
      PumpFor(200);
      ClickAt(list, MiddleOfRow(list, row));
      ASSERT_EQ(SelectedRows(list), std::vector<int>{row});
      PumpFor(300);
      if (c.picture) {
        EXPECT_TRUE(SettlesOn(frame, ShowsPattern));
      } else {
        EXPECT_TRUE(SettlesOn(frame, ShowsNoPreview));
      }
    }

    SelectRow(list, RowOf(list, "photo.png"));
    ASSERT_TRUE(SettlesOn(frame, ShowsPattern));
    SelectAll(list);
    RECT client;
    GetClientRect(list, &client);
    ClickAt(list, POINT{client.right / 4, client.bottom - 4});
    ASSERT_EQ(SelectedRows(list), std::vector<int>{});
    PumpFor(300);
    EXPECT_TRUE(SettlesOn(frame, ShowsNoPreview));
  });
}

// A frame of another size, not square: the picture is sampled again for it and still
// fills it.
TEST_F(MainWindowPreview, APictureFillsTheFrameAfterItsSizeChanges) {
  RunWindow([&](HWND window, CFolvaneDlg&) {
    SetDlgItemTextW(window, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(window, IDL_FILES);
    HWND frame = GetDlgItem(window, IDF_PREVIEW);
    SelectRow(list, RowOf(list, "photo.png"));
    ASSERT_TRUE(SettlesOn(frame, ShowsPattern));
    RECT before;
    GetClientRect(frame, &before);
    SetWindowPos(frame, nullptr, 0, 0, before.right - 30, before.bottom - 13, SWP_NOMOVE | SWP_NOZORDER);
    UpdateWindow(frame);
    Screenshot resized = Capture(frame);
    EXPECT_EQ(resized.width, before.right - 30);
    EXPECT_EQ(resized.height, before.bottom - 13);
    ExpectPattern(resized);
  });
}

// Two clicks in quick succession, whatever the first one's decode is doing meanwhile:
// the frame ends with the second row's picture, or its "无预览".
TEST_F(MainWindowPreview, TheLastOfQuickClicksWins) {
  RunWindow([&](HWND window, CFolvaneDlg&) {
    SetDlgItemTextW(window, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(window, IDL_FILES);
    HWND frame = GetDlgItem(window, IDF_PREVIEW);
    for (const char* second : {"notes.txt", "broken.png"}) {
      SCOPED_TRACE(second);
      SelectRow(list, RowOf(list, "photo.png"));
      // The first row's decode starts before the second click.
      SendMessageW(window, CFolvaneDlg::kPreviewRowMessage, 0, 0);
      SelectRow(list, RowOf(list, second));
      PumpFor(500);
      ExpectNoPreview(Capture(frame));
    }
    SelectRow(list, RowOf(list, "notes.txt"));
    SelectRow(list, RowOf(list, "photo.png"));
    EXPECT_TRUE(SettlesOn(frame, ShowsPattern));
    PumpFor(500);
    ExpectPattern(Capture(frame));
  });
}

// The window ends while a large picture is being decoded: the program waits for the
// decode or stops it, and nothing is left running on what has gone.
TEST_F(MainWindowPreview, EndingTheWindowDuringADecodeEndsCleanly) {
  const std::filesystem::path big = scratch_.WidePath() + L"\\sources\\big.bmp";
  {
    constexpr std::uint32_t kSide = 3000;
    constexpr std::uint32_t kRow = kSide * 3;
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + kRow * kSide;
    info.biSize = sizeof info;
    info.biWidth = kSide;
    info.biHeight = kSide;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::ofstream out(big, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    std::vector<char> row(kRow, '\x40');
    for (std::uint32_t y = 0; y < kSide; ++y) out.write(row.data(), row.size());
  }
  ScriptedUserInterface quiet;
  ASSERT_TRUE(EntryPackage::OpenEntry("pictures", SystemFileAccess(), quiet)->AddFile(Narrow(big.wstring())));

  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui_);
  script.Then([&](HWND handle) {
    SetDlgItemTextW(handle, IDE_SEARCH, L"pictures");
    HWND list = GetDlgItem(handle, IDL_FILES);
    SelectRow(list, RowOf(list, "big.bmp"));
    SendMessageW(handle, CFolvaneDlg::kPreviewRowMessage, 0, 0);
    Dialog::FromHandle(handle)->End(IDCANCEL);
  });
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
}

}  // namespace
}  // namespace folvane
