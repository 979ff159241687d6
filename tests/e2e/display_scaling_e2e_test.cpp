#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogue/owner_list_box.h"
#include "resources/resource_ids.h"
#include "tests/e2e/driver.h"

namespace folvane::e2e {
namespace {

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kLogPixels[] = L"LogPixels";

// Sets the display scaling for the programs started while it lives, and puts the
// previous setting back afterwards.
class DisplayScaling {
 public:
  explicit DisplayScaling(DWORD dpi) {
    DWORD value = 0;
    DWORD size = sizeof value;
    hadPrevious_ = RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                   ERROR_SUCCESS;
    previous_ = value;
    Set(dpi);
  }
  ~DisplayScaling() {
    if (hadPrevious_) {
      Set(previous_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels);
    }
  }
  DisplayScaling(const DisplayScaling&) = delete;
  DisplayScaling& operator=(const DisplayScaling&) = delete;

 private:
  static void Set(DWORD dpi) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kLogPixels, REG_DWORD, &dpi, sizeof dpi), ERROR_SUCCESS);
  }
  bool hadPrevious_ = false;
  DWORD previous_ = 0;
};

struct Control {
  HWND window;
  RECT rect;  // in the main window's client coordinates
};

// Every child window, shown or not: a control that is hidden now may be shown later.
std::vector<Control> ChildControls(HWND main) {
  std::vector<Control> controls;
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&rect), 2);
    controls.push_back({child, rect});
  }
  return controls;
}

std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::string Describe(const Control& control) {
  const RECT& r = control.rect;
  return "control " + std::to_string(GetDlgCtrlID(control.window)) + " \"" + Utf8(TextOf(control.window)) + "\" at (" +
         std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// At 100, 150 and 200 % the window grows with the scaling (at least 800 by 600 pixels
// at 100 %), and every control of the main window, the progress bar of the import as
// much as the lists, stays whole inside it without covering another.
TEST(DisplayScaling, EveryControlOfTheMainWindowFitsAndNoneOverlaps) {
  for (DWORD dpi : {96u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << "LogPixels " << dpi);
    DisplayScaling scaling(dpi);
    ScratchProgramFolder folder(L"scaling");
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr);

    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_GE(outer.right - outer.left, MulDiv(800, dpi, 96));
    EXPECT_GE(outer.bottom - outer.top, MulDiv(600, dpi, 96));
    EXPECT_EQ(SendMessageW(GetDlgItem(main, IDL_ENTRIES), LB_GETITEMHEIGHT, 0, 0),
              MulDiv(COwnerListBox::kItemHeight, dpi, 96));

    RECT client;
    GetClientRect(main, &client);
    std::vector<Control> controls = ChildControls(main);
    EXPECT_EQ(controls.size(), 22u);
    EXPECT_TRUE(std::any_of(controls.begin(), controls.end(), [](const Control& control) {
      return GetDlgCtrlID(control.window) == IDP_IMPORT_PROGRESS;
    })) << "the progress bar is among them";
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const RECT& r = controls[i].rect;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
          << Describe(controls[i]) << " is not inside the client area " << client.right << "x" << client.bottom;
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        RECT common;
        EXPECT_FALSE(IntersectRect(&common, &r, &controls[j].rect))
            << Describe(controls[i]) << " overlaps " << Describe(controls[j]);
      }
    }

    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    EXPECT_TRUE(program.WaitForExit());
  }
}

// Whether a text fits its control needs the control's font, which only its own process
// can measure: the window tests' own check runs in a process started at each scaling.
TEST(DisplayScaling, EveryLabelAndButtonOfTheMainWindowShowsItsWholeText) {
  for (DWORD dpi : {144u, 192u}) {
    SCOPED_TRACE(testing::Message() << "LogPixels " << dpi);
    DisplayScaling scaling(dpi);
    ScratchProgramFolder folder(L"scaling-texts");
    RunningProgram check(BuildFolder() / L"folvane_win_tests.exe",
                         L"--gtest_filter=MainWindow.ShowsEveryLabelAndButtonTextWhole", folder.Path());
    ASSERT_TRUE(check.WaitForExit());
    EXPECT_EQ(check.ExitCode(), 0u);
  }
}

// The same for the lists of the other windows: every text of their columns shows whole
// at 150 and 200 % as it does at 100 %. The report names each check, so that a filter
// which matched none of them cannot pass.
TEST(DisplayScaling, EveryColumnOfTheDialogsListsShowsItsTextsWhole) {
  const std::vector<std::string> checks = {
      "NoteEventListTest.EveryCellShowsWholeAtTheScreensScaling",
      "MissedReminders.EveryHeadingAndCellShowsWholeAtTheScreensScaling",
      "AddresListTest.EveryNameShowsWholeAtTheScreensScaling",
      "Address.EveryFieldShowsWholeAtTheScreensScaling",
      "BackupOptions.GivesBackEachBoxAsTheUserLeftItOnlyOnOk",
      "VerifyReport.ShowsTheSummaryAndARowForEachDamagedFileWhole",
  };
  std::wstring filter;
  for (const std::string& check : checks)
    filter += (filter.empty() ? L"" : L":") + std::wstring(check.begin(), check.end());
  for (DWORD dpi : {144u, 192u}) {
    SCOPED_TRACE(testing::Message() << "LogPixels " << dpi);
    DisplayScaling scaling(dpi);
    ScratchProgramFolder folder(L"scaling-columns");
    const std::filesystem::path report = folder.Path() / L"columns.xml";
    RunningProgram check(BuildFolder() / L"folvane_win_tests.exe",
                         L"--gtest_filter=" + filter + L" --gtest_output=xml:" + report.wstring(), folder.Path());
    ASSERT_TRUE(check.WaitForExit());
    EXPECT_EQ(check.ExitCode(), 0u);
    std::ifstream file(report);
    const std::string xml{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    for (const std::string& name : checks) {
      const std::string suite = name.substr(0, name.find('.'));
      const std::string test = name.substr(name.find('.') + 1);
      EXPECT_NE(xml.find("name=\"" + test + "\""), std::string::npos) << name << " did not run";
      EXPECT_NE(xml.find("classname=\"" + suite + "\""), std::string::npos) << name << " did not run";
    }
  }
}

}  // namespace
}  // namespace folvane::e2e
