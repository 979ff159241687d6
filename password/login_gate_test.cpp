/*
 * Tests PassLoginGate with the record in MemoryFiles, a ScriptedUserInterface answering the
 * wrong-password boxes from a queue, and TypedPasswords standing in for the login dialog. Each
 * case fixes what is typed at each attempt and how each box is answered. It then checks the
 * result, how often the dialog appeared, the messages with their buttons and, for the plain
 * layout, that a right login leaves the record hashed. The attempt table runs against both the
 * plain and the hashed record of one secret.
 */
#include "password/login_gate.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "password/password_fixtures.h"
#include "password/stored_password.h"
#include "system/codepage.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

using namespace std::literals;

// The login dialog, typed into by a script; counts how often it was shown.
struct TypedPasswords {
  std::deque<std::string> texts;
  int shown = 0;

  // The lambda captures this, so the struct must outlive every call of the prompt. An extra call
  // records a failure and types an empty text.
  AskForPassword Prompt() {
    return [this] {
      ++shown;
      if (texts.empty()) {
        ADD_FAILURE() << "the login dialog was shown once too often";
        return std::string();
      }
      std::string text = texts.front();
      texts.pop_front();
      return text;
    };
  }
};

std::vector<std::string> TextsOf(const ScriptedUserInterface& ui) {
  std::vector<std::string> texts;
  for (const auto& shown : ui.shown) texts.push_back(Utf8FromCp936(shown.text));
  return texts;
}

TEST(LoginGate, WithoutAPasswordGoesOnAndShowsNothing) {
  for (const std::optional<std::string>& contents :
       {std::optional<std::string>(), std::optional<std::string>(""s), std::optional<std::string>(PlainRecord(""))}) {
    MemoryFiles files;
    if (contents) files.files[kPasswordFile] = *contents;
    ScriptedUserInterface ui;
    TypedPasswords typed;
    EXPECT_TRUE(PassLoginGate(files, ui, typed.Prompt()));
    EXPECT_EQ(typed.shown, 0);
    EXPECT_TRUE(ui.shown.empty());
  }
}

TEST(LoginGate, AsksUpToFiveTimesAndEndsWhenTheUserGivesUp) {
  const std::string wrong = "密码错误！";
  const std::string quit = "密码未验证，程序将退出！";
  struct Case {
    const char* what;
    std::deque<std::string> typed;
    std::deque<Answer> answers;
    bool passes;
    std::vector<std::string> shown;
  };
  // {4, Answer::Retry} is four Retry answers and {4, wrong} is four messages, built with the
  // count-and-value constructors.
  const std::vector<Case> cases = {
      {"right at once", {"secret"}, {}, true, {}},
      {"right at the fifth", {"a", "b", "Secret", "secret ", "secret"}, {4, Answer::Retry}, true, {4, wrong}},
      {"cancel after the first", {"a"}, {Answer::Cancel}, false, {wrong, quit}},
      {"cancel after the third",
       {"a", "b", "c"},
       {Answer::Retry, Answer::Retry, Answer::Cancel},
       false,
       {wrong, wrong, wrong, quit}},
      // The fifth box is still shown; whatever the answer, the program ends.
      {"five wrong, retry",
       {"1", "2", "3", "4", "5"},
       {5, Answer::Retry},
       false,
       {wrong, wrong, wrong, wrong, wrong, quit}},
      {"five wrong, cancel",
       {"1", "2", "3", "4", "5"},
       {Answer::Retry, Answer::Retry, Answer::Retry, Answer::Retry, Answer::Cancel},
       false,
       {wrong, wrong, wrong, wrong, wrong, quit}},
  };
  for (const std::string& record : {PlainRecord("secret"), HashedRecord("secret")}) {
    for (const Case& c : cases) {
      // Only the trace label depends on the layout; every case expects the same outcome for both.
      SCOPED_TRACE(testing::Message() << c.what << (record.size() == 56 ? " (hashed)" : " (plain)"));
      MemoryFiles files;
      files.files[kPasswordFile] = record;
      ScriptedUserInterface ui;
      ui.answers = c.answers;
      TypedPasswords typed{c.typed};
      std::size_t attempts = c.typed.size();

      EXPECT_EQ(PassLoginGate(files, ui, typed.Prompt()), c.passes);

      EXPECT_EQ(typed.shown, static_cast<int>(attempts));
      EXPECT_EQ(TextsOf(ui), c.shown);
      for (std::size_t i = 0; i < ui.shown.size(); ++i) {
        // Every box but the last is a Retry/Cancel question; after a failed login the last is the
        // OK-only notice. For example, "cancel after the first" shows wrong with RetryCancel, then
        // quit with Ok.
        EXPECT_EQ(ui.shown[i].buttons, i + 1 < ui.shown.size() || c.passes ? Buttons::RetryCancel : Buttons::Ok);
      }
      // Every scripted answer must be consumed, which proves no box was skipped.
      EXPECT_TRUE(ui.answers.empty());
    }
  }
}

// A damaged file keeps the program closed: no text, not even the empty one, opens it.
TEST(LoginGate, DamagedFileOpensForNoText) {
  MemoryFiles files;
  files.files[kPasswordFile] = "\x10\x00\x00"s;
  ScriptedUserInterface ui;
  ui.answers = {Answer::Retry, Answer::Retry, Answer::Retry, Answer::Retry, Answer::Retry};
  // None of these texts verifies, including the empty text and the file's own bytes. Retry after
  // each one forces all five attempts.
  TypedPasswords typed{{"", "\x10", " ", "secret", "\x10\x00\x00"s}};
  EXPECT_FALSE(PassLoginGate(files, ui, typed.Prompt()));
  EXPECT_EQ(typed.shown, 5);
  EXPECT_EQ(files.files[kPasswordFile], "\x10\x00\x00"s) << "the file is left for its owner to deal with";
}

TEST(LoginGate, APlainPasswordIsStoredHashedOnceItWasTyped) {
  const std::string secret = Cp936("老密码");
  MemoryFiles files;
  files.files[kPasswordFile] = PlainRecord(secret);
  ScriptedUserInterface ui;
  ui.answers = {Answer::Retry};
  TypedPasswords typed{{"wrong", secret}};
  // The wrong first attempt must not trigger the rewrite; only the right second one does.
  ASSERT_TRUE(PassLoginGate(files, ui, typed.Prompt()));

  StoredPassword stored = ReadStoredPassword(files);
  ASSERT_EQ(stored.kind, StoredPassword::Kind::Hashed);
  // The rewritten record carries the current iteration count.
  EXPECT_EQ(stored.iterations, kPasswordIterations);
  EXPECT_TRUE(VerifyPassword(stored, secret));
  EXPECT_FALSE(VerifyPassword(stored, "wrong"));
}

TEST(LoginGate, PlainFileStaysWhenItCannotBeRewrittenOrTheLoginFails) {
  const std::string plain = PlainRecord("secret");
  {
    MemoryFiles files;
    files.files[kPasswordFile] = plain;
    // The rewrite cannot create its file, yet the login must still pass and show nothing.
    files.failCreate = {"Data/Pass.new"};
    ScriptedUserInterface ui;
    TypedPasswords typed{{"secret"}};
    EXPECT_TRUE(PassLoginGate(files, ui, typed.Prompt())) << "the login does not depend on the rewrite";
    EXPECT_EQ(files.files[kPasswordFile], plain);
    EXPECT_TRUE(ui.shown.empty());
  }
  {
    MemoryFiles files;
    files.files[kPasswordFile] = plain;
    ScriptedUserInterface ui;
    ui.answers = {Answer::Cancel};
    TypedPasswords typed{{"Secret"}};
    EXPECT_FALSE(PassLoginGate(files, ui, typed.Prompt()));
    EXPECT_EQ(files.files[kPasswordFile], plain);
  }
  {
    // A hashed file is never rewritten by a login.
    const std::string hashed = HashedRecord("secret");
    MemoryFiles files;
    files.files[kPasswordFile] = hashed;
    ScriptedUserInterface ui;
    TypedPasswords typed{{"secret"}};
    EXPECT_TRUE(PassLoginGate(files, ui, typed.Prompt()));
    EXPECT_EQ(files.files[kPasswordFile], hashed);
  }
}

}  // namespace
}  // namespace folvane
