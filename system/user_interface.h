#pragma once

#include <string>

#include "system/codepage.h"

// Everything the model shows or asks the user goes through this interface. The
// program answers with real message boxes; tests script the answers and record the
// exact texts.
namespace folvane {

// YesNoDefaultNo is the Yes/No question whose Yes loses data: Enter answers No.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, YesNoDefaultNo };
enum class Answer { Ok, Cancel, Yes, No, Retry };

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Shows a message with the given buttons and waits for the answer. Texts are
  // code page 936.
  virtual Answer Ask(Buttons buttons, const std::string& text) = 0;

  // The platform's report of a failed file operation: the system's reason and the file,
  // with the stop icon.
  virtual void ShowFileError(const std::string& text) = 0;

  void Notice(const std::string& text) { Ask(Buttons::Ok, text); }
  // A message in UTF-8, for names that the system gave in characters that code page 936
  // lacks (a dropped file's name as Windows shows it). Where only code page 936 can be
  // shown, those characters become "?".
  virtual void NoticeUtf8(const std::string& utf8) { Notice(Cp936(utf8)); }
};

}  // namespace folvane
