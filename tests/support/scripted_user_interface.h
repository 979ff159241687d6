#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "system/user_interface.h"

namespace folvane {

// Records every message the code under test shows and answers questions from a
// script. A question that the script did not foresee fails the test.
class ScriptedUserInterface final : public UserInterface {
 public:
  struct Shown {
    Buttons buttons;
    std::string text;
    bool fileError = false;
    // The text is UTF-8, not code page 936.
    bool utf8 = false;
  };

  std::vector<Shown> shown;
  std::deque<Answer> answers;

  Answer Ask(Buttons buttons, const std::string& text) override {
    shown.push_back({buttons, text});
    if (buttons == Buttons::Ok) return Answer::Ok;
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return Answer::Cancel;
    }
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void ShowFileError(const std::string& text) override { shown.push_back({Buttons::Ok, text, true}); }
  void NoticeUtf8(const std::string& utf8) override { shown.push_back({Buttons::Ok, utf8, false, true}); }
};

}  // namespace folvane
