#include "framework/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "resources/resource_ids.h"
#include "tests/support/dialog_script.h"

// Modal dialogs whose loops nest but which end out of order, as when a reminder popup,
// modal to the main window, opens inside the address book's loop and the address book
// is closed first. The scripted steps use EXPECT only: a step that returned early would
// leave its dialog open and the test waiting.
namespace folvane {
namespace {

// A dialog that counts the clicks that reach its OK button.
class CountingDialog final : public Dialog {
 public:
  CountingDialog() : Dialog(IDD_NOTE_INFO) {}
  int oks = 0;

 protected:
  void OnOK() override {
    ++oks;
    Dialog::OnOK();
  }
};

// A click on a button as the mouse would make it: queued, not sent.
void PostClick(HWND button) {
  PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// Runs once, after the messages queued before it have been handled by the loop that
// runs then.
std::function<void()> afterQueue;
void CALLBACK RunAfterQueue(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> step = std::move(afterQueue);
  step();
}

class DialogOrder : public testing::Test {
 protected:
  DialogScript script_;
  CountingDialog main_, book_, popup_;
  bool bookReturned_ = false;
};

// The book ends while the popup is open above it: it is hidden and disabled at once
// and takes no more clicks; the main window stays disabled for as long as the popup is
// modal to it, and the loop of the book unwinds only after the popup's.
TEST_F(DialogOrder, ADialogEndedUnderAPopupGoesAtOnce) {
  script_.Then([&](HWND main) {
    EXPECT_EQ(book_.Run(main), IDCANCEL);
    bookReturned_ = true;
    EXPECT_TRUE(IsWindowEnabled(main));
    main_.End(IDCANCEL);
  });
  script_.Then([&](HWND) { popup_.Run(main_.Handle()); });
  script_.Then([&](HWND popup) {
    // The user clicks the book, which the popup does not disable, and closes it.
    HWND book = book_.Handle();
    SetActiveWindow(book);
    book_.End(IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(book));
    EXPECT_FALSE(IsWindowEnabled(book));
    EXPECT_FALSE(IsWindowEnabled(main_.Handle()));
    EXPECT_EQ(GetActiveWindow(), popup);
    EXPECT_FALSE(bookReturned_);
    PostClick(GetDlgItem(book, IDOK));
    afterQueue = [&, book] {
      EXPECT_EQ(book_.oks, 0);
      EXPECT_TRUE(IsWindow(book));
      popup_.End(IDOK);
      EXPECT_TRUE(IsWindowEnabled(main_.Handle()));
      EXPECT_EQ(GetActiveWindow(), main_.Handle());
    };
    SetTimer(nullptr, 0, 100, &RunAfterQueue);
  });
  main_.Run(nullptr);
  EXPECT_TRUE(bookReturned_);
  EXPECT_TRUE(script_.Done());
}

// In the usual order the popup's end leaves the main window disabled under the book,
// and the book takes the activation.
TEST_F(DialogOrder, APopupEndedFirstLeavesTheOwnerToTheDialogBelow) {
  script_.Then([&](HWND main) {
    book_.Run(main);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(GetActiveWindow(), main);
    main_.End(IDCANCEL);
  });
  script_.Then([&](HWND) { popup_.Run(main_.Handle()); });
  script_.Then([&](HWND popup) {
    popup_.End(IDOK);
    EXPECT_FALSE(IsWindowVisible(popup));
    EXPECT_FALSE(IsWindowEnabled(main_.Handle()));
    EXPECT_EQ(GetActiveWindow(), book_.Handle());
  });
  script_.Then([&](HWND book) {
    EXPECT_EQ(book, book_.Handle());
    PostClick(GetDlgItem(book, IDOK));
  });
  main_.Run(nullptr);
  EXPECT_EQ(book_.oks, 1);
  EXPECT_TRUE(script_.Done());
}

// An owner that was disabled before stays disabled when the dialog ends.
TEST_F(DialogOrder, AnOwnerDisabledBeforeStaysDisabled) {
  script_.Then([&](HWND main) {
    EnableWindow(main, FALSE);
    book_.Run(main);
    EXPECT_FALSE(IsWindowEnabled(main));
    EnableWindow(main, TRUE);
    main_.End(IDCANCEL);
  });
  script_.Then([&](HWND book) { Click(book, IDCANCEL); });
  main_.Run(nullptr);
  EXPECT_TRUE(script_.Done());
}

}  // namespace
}  // namespace folvane
