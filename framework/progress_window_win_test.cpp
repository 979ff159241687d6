/*
 * Opens real progress dialogs and checks their texts, whether the cancel button shows and where it
 * lies, the bar's share for various totals, how cancel is handled, and when DelayedProgressWindow
 * opens. Texts go in as code page 936 through Cp936 and are read back wide.
 */
#include "framework/progress_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "framework/progress_bar.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"

namespace folvane {
namespace {

bool Visible(HWND window) { return IsWindowVisible(window) != FALSE; }

// The control's rectangle lies inside the dialog's client area.
bool InsideClient(HWND dialog, HWND control) {
  RECT client{};
  GetClientRect(dialog, &client);
  RECT rect = ClientRectOf(control);
  return rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom;
}

TEST(ProgressWindow, ShowsItsTextsAndTheShareDone) {
  ProgressWindow window;
  ASSERT_TRUE(window.Open(nullptr, Cp936("接管资料"), Cp936("正在接管"), false));
  EXPECT_TRUE(Visible(window.Handle()));
  EXPECT_EQ(TextOf(window.Handle()), L"接管资料");
  EXPECT_EQ(TextOf(window.Item(IDN_PROGRESS_LABEL)), L"正在接管");
  EXPECT_FALSE(Visible(window.Item(IDCANCEL))) << "no cancel for work that cannot stop";
  RECT client{};
  GetClientRect(window.Handle(), &client);
  // A window without cancel is shortened, so its client area ends at or above the hidden button's
  // top.
  EXPECT_LE(client.bottom, ClientRectOf(window.Item(IDCANCEL)).top) << "nor room left for it";
  for (int id : {IDN_PROGRESS_LABEL, IDP_PROGRESS}) EXPECT_TRUE(InsideClient(window.Handle(), window.Item(id))) << id;

  ProgressBar bar(window.Item(IDP_PROGRESS));
  struct Case {
    std::uint64_t done, total;
    double share;
  };
  // Each share is read from the bar relative to its range, so the test holds for any range; done
  // beyond total shows full, and a zero total shows empty.
  const Case cases[] = {
      {0, 5, 0.0},
      {2, 5, 0.4},
      {5, 5, 1.0},
      {7, 5, 1.0},
      {0, 0, 0.0},
      // Totals beyond 32 bits, as a count of bytes can be.
      {3ull << 32, 4ull << 32, 0.75},
  };
  // 3 << 32 out of 4 << 32 must give 0.75 even though both numbers exceed 32 bits.
  for (const Case& c : cases) {
    window.SetProgress(c.done, c.total);
    EXPECT_NEAR(double(bar.Position() - bar.Low()) / (bar.High() - bar.Low()), c.share, 0.001)
        << c.done << "/" << c.total;
  }
  window.SetLabel(Cp936("第二行"));
  EXPECT_EQ(TextOf(window.Item(IDN_PROGRESS_LABEL)), L"第二行");

  window.Close();
  EXPECT_FALSE(window.IsOpen());
}

TEST(ProgressWindow, CancelIsHeardWhileTheWorkPumpsMessages) {
  ProgressWindow window;
  ASSERT_TRUE(window.Open(nullptr, "x", "y", true));
  HWND cancel = window.Item(IDCANCEL);
  EXPECT_TRUE(Visible(cancel));
  EXPECT_TRUE(InsideClient(window.Handle(), cancel));
  EXPECT_FALSE(window.CancelRequested());
  // The click is posted, not sent, so it only takes effect once the pump dispatches it, as it does
  // during work that pumps between its steps.
  PostMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  Dialog::PumpWaitingMessages();
  EXPECT_TRUE(window.CancelRequested());
  EXPECT_TRUE(window.IsOpen()) << "the work ends first, then the window";
}

// Work on another thread is told at once, and once, however often cancel is pressed.
TEST(ProgressWindow, CancelRunsItsActionOnce) {
  for (bool cancellable : {true, false}) {
    ProgressWindow window;
    int told = 0;
    window.WhenCancelled([&] { ++told; });
    ASSERT_TRUE(window.Open(nullptr, "x", "y", cancellable));
    // The second press checks that the action fires only once; without cancel it never fires.
    for (int press = 0; press < 2; ++press) {
      SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    EXPECT_EQ(told, cancellable ? 1 : 0) << cancellable;
  }
}

TEST(ProgressWindow, WithoutCancelEscDoesNotStopTheWork) {
  ProgressWindow window;
  ASSERT_TRUE(window.Open(nullptr, "x", "y", false));
  // Esc reaches a dialog as this same IDCANCEL command.
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(window.CancelRequested());
  EXPECT_TRUE(window.IsOpen());
}

TEST(DelayedProgressWindow, OpensOnlyOnceTheDelayHasPassed) {
  DelayedProgressWindow quick(nullptr, "x", "y", false, 60'000);
  quick.Advance(1, 2);
  EXPECT_FALSE(quick.Window().IsOpen()) << "work shorter than the delay shows no window";

  // Made, then a question answered slowly: the delay counts from the first step.
  DelayedProgressWindow afterQuestion(nullptr, "x", "y", false, 200);
  // The sleep comes before the first step, so it counts for nothing: the 200 ms delay starts at
  // Advance.
  Sleep(400);
  afterQuestion.Advance(0, 2);
  EXPECT_FALSE(afterQuestion.Window().IsOpen());

  // A zero delay opens the window at the first step.
  DelayedProgressWindow slow(nullptr, "x", Cp936("正在接管"), true, 0);
  slow.Advance(1, 4);
  ASSERT_TRUE(slow.Window().IsOpen());
  EXPECT_EQ(TextOf(slow.Window().Item(IDN_PROGRESS_LABEL)), L"正在接管");
  ProgressBar bar(slow.Window().Item(IDP_PROGRESS));
  // One step of four: the position is a quarter of high, with the range starting at 0.
  EXPECT_EQ(bar.Position() * 4, bar.High());
  EXPECT_FALSE(slow.Cancelled());
  PostMessageW(slow.Window().Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // This Advance pumps messages while the window is open, and that dispatches the posted cancel.
  slow.Advance(2, 4);
  EXPECT_TRUE(slow.Cancelled());
  slow.Finished();
  EXPECT_FALSE(slow.Window().IsOpen()) << "gone before the outcome is told";
}

}  // namespace
}  // namespace folvane
