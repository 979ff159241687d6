#pragma once

#include <string>

#include "system/user_interface.h"

namespace folvane {

// Answers No to every question and shows nothing: for benchmarks, where a message is
// not what is measured.
class SilentUserInterface final : public UserInterface {
 public:
  Answer Ask(Buttons, const std::string&) override { return Answer::No; }
  void ShowFileError(const std::string&) override {}
};

}  // namespace folvane
