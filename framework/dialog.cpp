#include "framework/dialog.h"

#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}
namespace {

constexpr wchar_t kDialogProperty[] = L"Folvane.Dialog";

}  // namespace

Dialog::Dialog(int templateId) : templateId_(templateId) {}

Dialog::~Dialog() {
  if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

INT_PTR Dialog::Run(HWND owner) {
  ended_ = false;
  result_ = 0;
  HWND created = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId_), owner, &Dialog::Procedure,
                                    reinterpret_cast<LPARAM>(this));
  if (!created) return -1;

  bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  if (!ended_) ShowWindow(window_, SW_SHOW);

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

  // The owner is enabled before the dialog goes, so that activation returns to it.
  if (disabledOwner) EnableWindow(owner, TRUE);
  if (owner && GetActiveWindow() == window_) SetActiveWindow(owner);
  DestroyWindow(window_);
  window_ = nullptr;
  return result_;
}

void Dialog::End(INT_PTR code) {
  result_ = code;
  ended_ = true;
  // Wake the loop when the call came from a sent message rather than a dispatched one.
  if (window_) PostMessageW(window_, WM_NULL, 0, 0);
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

Dialog* Dialog::FromHandle(HWND window) {
  return window ? static_cast<Dialog*>(GetPropW(window, kDialogProperty)) : nullptr;
}

bool Dialog::PreTranslateMessage(MSG& message) { return IsDialogMessageW(window_, &message) != FALSE; }

// Offers the message to the dialog of the window it is bound for, then to the dialogs
// that own that one, so that a main window sees what its own dialogs leave unhandled.
bool Dialog::PreTranslateForWindows(MSG& message) {
  if (!message.hwnd) return false;
  for (HWND window = GetAncestor(message.hwnd, GA_ROOT); window; window = GetWindow(window, GW_OWNER)) {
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

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: return OnInit() ? TRUE : FALSE;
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
    default: {
      INT_PTR result = 0;
      return OnMessage(message, wParam, lParam, result) ? result : FALSE;
    }
  }
}

}  // namespace folvane
