#pragma once

#include <windows.h>

#include <string>

// The base of every dialog: a window made from a resource template and run modally in
// a message loop of its own, so that a dialog sees each queued message first
// (PreTranslateMessage) before it is dispatched.
namespace folvane {

// A window's rectangle in screen coordinates; empty when the window does not exist.
RECT ScreenRect(HWND window);

// Every pixel figure of a window (a layout, a column's width, a font's height) is written
// for 96 DPI and scaled by the DPI of the monitor that shows the window.
inline constexpr int kDesignDpi = 96;
// The DPI of the monitor that shows the window where the system knows it (Windows 10
// 1607 and later), otherwise the system's DPI.
int DpiOfWindow(HWND window);
// A pixel figure at 96 DPI, in pixels at the given DPI.
int ScaledForDpi(int pixels, int dpi);

class Dialog {
 public:
  explicit Dialog(int templateId);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Creates the dialog, disables the owner, shows the dialog and runs its message loop
  // until End() is called. Returns the end code, or -1 when the template cannot be
  // loaded. A dialog ended during OnInit is never shown. The owner stays disabled for
  // as long as any running dialog of the framework is modal to it.
  INT_PTR Run(HWND owner);

  // Ends the modal run with the given code. The dialog is hidden and disabled at once
  // and gives its owner back, but its loop unwinds only when the loops nested inside it
  // (a popup opened meanwhile) have ended.
  void End(INT_PTR code);
  // True once End() was called, also while the loop is still unwinding.
  bool Ended() const { return ended_; }

  // Creates the dialog and shows it without a loop of its own and without disabling the
  // owner: whichever loop runs meanwhile (a modal dialog's, or PumpWaitingMessages)
  // dispatches its messages. False when the template cannot be loaded. Close(), or the
  // destructor, destroys it.
  bool Open(HWND owner);
  void Close();
  // Dispatches every message queued for this thread's windows and returns: for work that
  // runs on the thread of an open window, so that the window still draws and hears its
  // buttons. A WM_QUIT is put back for the loop it belongs to.
  static void PumpWaitingMessages();

  HWND Handle() const { return window_; }
  HWND Item(int id) const { return GetDlgItem(window_, id); }

  // The control's text in code page 936, at most capacity - 1 bytes, as the platform
  // copies it into a byte buffer of that size.
  std::string ItemText(int id, std::size_t capacity) const;
  bool SetItemText(int id, const std::string& text);
  // Sends the message to the control and gives back its answer; 0 when there is no such
  // control.
  LRESULT SendItem(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  // The control draws its text with the font and redraws at once; the caller keeps the
  // font alive for as long as the control uses it.
  void SetItemFont(int id, HFONT font);
  bool IsItemChecked(int id) const;
  bool CheckItem(int id, bool checked);

  // The DPI of the monitor that shows the dialog, known from before OnInit on.
  int Dpi() const { return dpi_; }
  // A pixel figure at 96 DPI, in pixels at the dialog's DPI.
  int Scaled(int pixels) const { return ScaledForDpi(pixels, dpi_); }

  // The framework's dialog of a window, or null.
  static Dialog* FromHandle(HWND window);

 protected:
  // Return true to let the dialog manager focus the first control with a tab stop.
  virtual bool OnInit() { return true; }
  // A WM_COMMAND other than IDOK and IDCANCEL; return true when handled.
  virtual bool OnCommand(int /*code*/, int /*id*/) { return false; }
  // A WM_NOTIFY; set result and return true when handled.
  virtual bool OnNotify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
  virtual void OnTimer(UINT_PTR /*id*/) {}
  virtual void OnSize(UINT /*type*/, int /*width*/, int /*height*/) {}
  // The dialog moved to a monitor of another DPI, or that monitor's scaling changed; Dpi()
  // is the new one already, and the columns of its list views have followed. The dialog
  // manager rescales the template's controls and fonts afterwards; what else the dialog
  // sized in pixels itself is its own to follow.
  virtual void OnDpiChanged(int /*previousDpi*/, const RECT& /*suggested*/) {}
  virtual void OnOK() { End(IDOK); }
  virtual void OnCancel() { End(IDCANCEL); }
  // Any other message. Return true when handled, with the value that the dialog
  // procedure returns for it in result (see Procedure for the rule).
  virtual bool OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, INT_PTR& /*result*/) { return false; }
  // Sees every queued message for the dialog or its controls before it is dispatched;
  // return true when it was handled. The default handles the dialog keys.
  virtual bool PreTranslateMessage(MSG& message);

 private:
  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Stands in front of the dialog manager's window procedure: it answers WM_DELETEITEM
  // itself, which no dialog of ours handles, and hands on everything else.
  static LRESULT CALLBACK FrontProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void RescaleListColumns(int previousDpi);
  static bool PreTranslateForWindows(MSG& message);
  // What End does at once: hide, give the owner and the activation back.
  void Leave();
  void HoldOwner(HWND owner);
  void ReleaseOwner();

  int templateId_;
  HWND window_ = nullptr;
  WNDPROC dialogManager_ = nullptr;  // the window procedure that FrontProcedure stands in front of
  bool ended_ = false;
  bool running_ = false;
  HWND heldOwner_ = nullptr;
  INT_PTR result_ = 0;
  int dpi_ = kDesignDpi;
};

}  // namespace folvane
