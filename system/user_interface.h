#pragma once

#include <string>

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
};

}  // namespace folvane
