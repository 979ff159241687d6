#include "framework/message_box.h"

#include <windows.h>

#include "framework/application.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

UINT StyleOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return MB_OK | MB_ICONEXCLAMATION;
    case Buttons::OkCancel: return MB_OKCANCEL | MB_ICONEXCLAMATION;
    case Buttons::YesNo: return MB_YESNO | MB_ICONQUESTION;
    case Buttons::YesNoCancel: return MB_YESNOCANCEL | MB_ICONQUESTION;
    case Buttons::RetryCancel: return MB_RETRYCANCEL;
    case Buttons::YesNoDefaultNo: return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  }
  return MB_OK;
}

Answer AnswerOf(int result) {
  switch (result) {
    case IDOK: return Answer::Ok;
    case IDYES: return Answer::Yes;
    case IDNO: return Answer::No;
    case IDRETRY: return Answer::Retry;
    default: return Answer::Cancel;
  }
}

// The box belongs to whatever the user is looking at: the main window's last active
// pop-up (a dialog open over it), or the active window before the main window exists.
HWND Owner() {
  HWND main = MainWindow();
  if (main && IsWindow(main)) return GetLastActivePopup(main);
  return GetActiveWindow();
}

}  // namespace

Answer AppMessageBox(Buttons buttons, const std::string& text) {
  std::wstring title = ApplicationName();
  return AnswerOf(MessageBoxW(Owner(), Widen(text).c_str(), title.c_str(), StyleOf(buttons)));
}

void FileErrorBox(const std::string& text) {
  std::wstring title = ApplicationName();
  MessageBoxW(Owner(), Widen(text).c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

void AppMessageBoxUtf8(const std::string& utf8) {
  std::wstring title = ApplicationName();
  MessageBoxW(Owner(), WidenUtf8(utf8).c_str(), title.c_str(), StyleOf(Buttons::Ok));
}

}  // namespace folvane
