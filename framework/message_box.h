#pragma once

#include <string>

#include "system/user_interface.h"

// The application message box: modal to the program's active window, titled with the
// program's name, with the exclamation icon for OK and OK/Cancel, the question icon for
// Yes/No and Yes/No/Cancel, and no icon for Retry/Cancel.
namespace folvane {

Answer AppMessageBox(Buttons buttons, const std::string& text);
void FileErrorBox(const std::string& text);
// An OK box whose text is UTF-8.
void AppMessageBoxUtf8(const std::string& utf8);

class MessageBoxInterface final : public UserInterface {
 public:
  Answer Ask(Buttons buttons, const std::string& text) override { return AppMessageBox(buttons, text); }
  void ShowFileError(const std::string& text) override { FileErrorBox(text); }
  void NoticeUtf8(const std::string& utf8) override { AppMessageBoxUtf8(utf8); }
};

}  // namespace folvane
