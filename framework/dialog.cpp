#include "framework/dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "framework/list_view.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

int DpiOfWindow(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (getDpiForWindow) {
    if (UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

int ScaledForDpi(int pixels, int dpi) { return MulDiv(pixels, dpi, kDesignDpi); }

namespace {

constexpr wchar_t kDialogProperty[] = L"Folvane.Dialog";

// Modal loops nest, but their dialogs need not end in the same order: a reminder popup
// opened by the main window's timer inside the address book's loop is modal to the main
// window too, and the address book may be closed first. So the owner is not enabled by
// whichever dialog ends, but when the last dialog modal to it has ended.
struct OwnerHold {
  HWND owner;
  int dialogs;
  bool enabledBefore;
};
std::vector<OwnerHold> ownerHolds;

// The dialogs whose runs have not ended, oldest first: where the activation goes when
// an active dialog ends while its owner is still held by another.
std::vector<Dialog*> runningDialogs;

bool IsInputMessage(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

bool CanTakeActivation(HWND window) { return window && IsWindowVisible(window) && IsWindowEnabled(window); }

}  // namespace

Dialog::Dialog(int templateId) : templateId_(templateId) {}

Dialog::~Dialog() {
  Leave();
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

INT_PTR Dialog::Run(HWND owner) {
  ended_ = false;
  result_ = 0;
  HWND created = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, &Dialog::Procedure,
                                    reinterpret_cast<LPARAM>(this));
  if (!created) return -1;

  if (!ended_) {
    running_ = true;
    runningDialogs.push_back(this);
    HoldOwner(owner);
    ShowWindow(window_, SW_SHOW);
  }

  MSG message;
  while (!ended_) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      // WM_QUIT belongs to the outermost loop: hand it on and leave.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (!PreTranslateForWindows(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  Leave();
  DestroyWindow(window_);
  window_ = nullptr;
  return result_;
}

bool Dialog::Open(HWND owner) {
  Close();
  ended_ = false;
  result_ = 0;
  HWND created = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, &Dialog::Procedure,
                                    reinterpret_cast<LPARAM>(this));
  if (!created) return false;
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  return true;
}

void Dialog::Close() {
  if (!window_ || running_) return;
  if (IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
}

void Dialog::PumpWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (!PreTranslateForWindows(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void Dialog::End(INT_PTR code) {
  result_ = code;
  ended_ = true;
  // Wake the loop when the call came from a sent message rather than a dispatched one.
  if (window_) PostMessageW(window_, WM_NULL, 0, 0);
  Leave();
}

// The owner is given back before the dialog hides, so that the activation can go to it
// rather than to whatever window the system would pick; while another dialog still
// holds the owner, the activation goes to the newest dialog that can take it.
void Dialog::Leave() {
  if (!running_) return;
  running_ = false;
  std::erase(runningDialogs, this);
  bool wasActive = GetActiveWindow() == window_;
  EnableWindow(window_, FALSE);
  HWND owner = heldOwner_;
  ReleaseOwner();
  if (wasActive) {
    HWND next = owner && IsWindowEnabled(owner) ? owner : nullptr;
    for (auto dialog = runningDialogs.rbegin(); !next && dialog != runningDialogs.rend(); ++dialog) {
      if (CanTakeActivation((*dialog)->window_)) next = (*dialog)->window_;
    }
    if (next) SetActiveWindow(next);
  }
  ShowWindow(window_, SW_HIDE);
}

void Dialog::HoldOwner(HWND owner) {
  if (!owner) return;
  auto hold = std::find_if(ownerHolds.begin(), ownerHolds.end(), [&](const OwnerHold& h) { return h.owner == owner; });
  if (hold == ownerHolds.end()) {
    bool enabled = IsWindowEnabled(owner) != FALSE;
    ownerHolds.push_back({owner, 0, enabled});
    hold = std::prev(ownerHolds.end());
    if (enabled) EnableWindow(owner, FALSE);
  }
  ++hold->dialogs;
  heldOwner_ = owner;
}

void Dialog::ReleaseOwner() {
  HWND owner = std::exchange(heldOwner_, nullptr);
  if (!owner) return;
  auto hold = std::find_if(ownerHolds.begin(), ownerHolds.end(), [&](const OwnerHold& h) { return h.owner == owner; });
  if (hold == ownerHolds.end() || --hold->dialogs > 0) return;
  bool enable = hold->enabledBefore;
  ownerHolds.erase(hold);
  if (enable && IsWindow(owner)) EnableWindow(owner, TRUE);
}

std::string Dialog::ItemText(int id, std::size_t capacity) const {
  HWND item = Item(id);
  if (!item || capacity == 0) return {};
  int length = GetWindowTextLengthW(item);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
  return std::string(Cp936Prefix(Narrow(text), capacity - 1));
}

bool Dialog::SetItemText(int id, const std::string& text) {
  return SetDlgItemTextW(window_, id, Widen(text).c_str()) != FALSE;
}

LRESULT Dialog::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendDlgItemMessageW(window_, id, message, wParam, lParam);
}

void Dialog::SetItemFont(int id, HFONT font) { SendItem(id, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

bool Dialog::IsItemChecked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }

bool Dialog::CheckItem(int id, bool checked) {
  return CheckDlgButton(window_, id, checked ? BST_CHECKED : BST_UNCHECKED) != FALSE;
}

Dialog* Dialog::FromHandle(HWND window) {
  return window ? static_cast<Dialog*>(GetPropW(window, kDialogProperty)) : nullptr;
}

bool Dialog::PreTranslateMessage(MSG& message) { return IsDialogMessageW(window_, &message) != FALSE; }

// Offers the message to the dialog of the window it is bound for, then to the dialogs
// that own that one, so that a main window sees what its own dialogs leave unhandled.
// Input that was queued for a dialog before it ended is dropped: an ended dialog takes
// no more input, though its window lives on until its loop unwinds.
bool Dialog::PreTranslateForWindows(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (Dialog* target = FromHandle(root); target && target->ended_ && IsInputMessage(message.message)) return true;
  for (HWND window = root; window; window = GetWindow(window, GW_OWNER)) {
    Dialog* dialog = FromHandle(window);
    if (dialog && dialog->PreTranslateMessage(message)) return true;
  }
  return false;
}

// The dialog procedure's return value says whether the message was handled; a result
// of its own goes through DWLP_MSGRESULT, except for the messages whose result the
// dialog procedure returns directly (WM_INITDIALOG, WM_CTLCOLOR*, WM_QUERYDRAGICON and
// the others that OnMessage hands back in result). No exception may cross this boundary
// into the window system: one that reaches it leaves the message unhandled.
INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window's own slot finds the dialog at every message without asking the window
  // manager for a property, which costs a round trip to the server under Wine: an
  // owner-drawn list sends one message per item it deletes. The property stays for
  // FromHandle, which is also asked about windows that are not ours.
  Dialog* dialog = nullptr;
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<Dialog*>(lParam);
    dialog->window_ = window;
    SetPropW(window, kDialogProperty, dialog);
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    dialog->dialogManager_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Dialog::FrontProcedure)));
  } else {
    dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  }
  if (!dialog) return FALSE;
  if (message == WM_NCDESTROY) {
    RemovePropW(window, kDialogProperty);
    SetWindowLongPtrW(window, DWLP_USER, 0);
  }
  try {
    return dialog->Dispatch(message, wParam, lParam);
  } catch (...) {
    return FALSE;
  }
}

// The dialog manager rescales the template's controls, but a list view's columns are
// the list's own: each dialog set their widths in pixels of the DPI it was made at.
void Dialog::RescaleListColumns(int previousDpi) {
  for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpiW(className, WC_LISTVIEWW) == 0) ListView(child).RescaleColumns(previousDpi, dpi_);
  }
}

// An owner-drawn list sends its owner one WM_DELETEITEM per item it lets go, 50,000 of
// them when the entries list is emptied. Through the dialog manager each costs several
// calls into the window system under Wine (the dialog procedure's lookup, its result
// slot, the default procedure), which made emptying the list take most of a keystroke;
// answered here, it costs only the send.
LRESULT CALLBACK Dialog::FrontProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DELETEITEM) return TRUE;
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  WNDPROC next = dialog && dialog->dialogManager_ ? dialog->dialogManager_ : DefDlgProcW;
  return CallWindowProcW(next, window, message, wParam, lParam);
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: dpi_ = DpiOfWindow(window_); return OnInit() ? TRUE : FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (id == IDOK && code == BN_CLICKED) {
        OnOK();
        return TRUE;
      }
      if (id == IDCANCEL && code == BN_CLICKED) {
        OnCancel();
        return TRUE;
      }
      return OnCommand(code, id) ? TRUE : FALSE;
    }
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) return FALSE;
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
      return TRUE;
    }
    case WM_TIMER: OnTimer(wParam); return TRUE;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return TRUE;
    case WM_DPICHANGED: {
      const int previous = std::exchange(dpi_, static_cast<int>(LOWORD(wParam)));
      RescaleListColumns(previous);
      OnDpiChanged(previous, *reinterpret_cast<const RECT*>(lParam));
      // Not handled: the dialog manager still rescales the template's controls and fonts.
      return FALSE;
    }
    default: {
      INT_PTR result = 0;
      return OnMessage(message, wParam, lParam, result) ? result : FALSE;
    }
  }
}

}  // namespace folvane
