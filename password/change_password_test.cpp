/*
 * Tests SetPassword and RemovePassword against in-memory files and a scripted user interface. Each
 * case loads MemoryFiles with a starting record (or none), calls one function with the typed
 * texts, then compares the recorded messages (as UTF-8) and what is left at kPasswordFile. The
 * tables reset files and ui before every case so that messages and directory records never carry
 * over from one case to the next.
 */
#include "password/change_password.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "password/password_fixtures.h"
#include "password/stored_password.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

using namespace std::literals;

class ChangePasswordTest : public testing::Test {
 protected:
  // The path set here is the one ExpectProgramFolderWasSet expects to see; TearDown clears it so
  // that later tests start without a folder.
  void SetUp() override { SetProgramFolder("C:\\Folvane"); }
  void TearDown() override { SetProgramFolder(""); }

  // Converts every recorded message to UTF-8 and checks on the way that each one offered only OK,
  // so comparing texts also proves that no question was asked.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui.shown) {
      EXPECT_EQ(shown.buttons, Buttons::Ok);
      texts.push_back(Utf8FromCp936(shown.text));
    }
    return texts;
  }
  // Every press reads the file from the program folder, wherever the working directory was.
  void ExpectProgramFolderWasSet() { EXPECT_EQ(files.directoriesSet, std::vector<std::string>{"C:\\Folvane"}); }

  MemoryFiles files;
  ScriptedUserInterface ui;
};

// The checks come in a fixed order, and each refusal leaves the file as it was.
TEST_F(ChangePasswordTest, SetPasswordChecksInOrder) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string oldText, newText, repeated;
    const char* message;
  };
  // Each case is built to fail at exactly one check. For example, "empty new before differing
  // repeat" has the right old text, so getting the empty-password message proves emptiness is
  // tested before the repeat. "repeat one byte longer" differs only by a trailing space.
  const std::vector<Case> cases = {
      {"first password, old field filled", std::nullopt, "x", "new", "new", "旧密码不正确，无法更改！"},
      {"wrong old, empty new", PlainRecord("old"), "Old", "", "", "旧密码不正确，无法更改！"},
      {"wrong old, differing new", HashedRecord("old"), "ol", "a", "b", "旧密码不正确，无法更改！"},
      {"damaged file", "\x01\x00"s, "", "new", "new", "旧密码不正确，无法更改！"},
      {"empty new before differing repeat", PlainRecord("old"), "old", "", "x", "密码不能为空！"},
      {"repeat differs", HashedRecord("old"), "old", "new", "New", "新密码重复输入不同，请确认后重新输入！"},
      {"repeat one byte longer", std::nullopt, "", "new", "new ", "新密码重复输入不同，请确认后重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files = MemoryFiles();
    ui = ScriptedUserInterface();
    if (c.file) files.files[kPasswordFile] = *c.file;

    EXPECT_FALSE(SetPassword(files, ui, c.oldText, c.newText, c.repeated));

    EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    ExpectProgramFolderWasSet();
    // A refusal must neither alter an existing record nor create one where there was none.
    if (c.file) {
      EXPECT_EQ(files.files[kPasswordFile], *c.file);
    } else {
      EXPECT_FALSE(files.Exists(kPasswordFile));
    }
  }
}

TEST_F(ChangePasswordTest, SetPasswordWritesTheHashedLayoutWhateverWasThere) {
  const std::string newText = Cp936("新的 Secret");
  for (const std::optional<std::string>& before :
       {std::optional<std::string>(), std::optional<std::string>(PlainRecord("old")),
        std::optional<std::string>(HashedRecord("old"))}) {
    files = MemoryFiles();
    ui = ScriptedUserInterface();
    if (before) files.files[kPasswordFile] = *before;

    // With no file, the old field is left empty; with either layout, the right old text is given.
    // Every run must end hashed, accepting the new text and rejecting the old.
    EXPECT_TRUE(SetPassword(files, ui, before ? "old" : "", newText, newText));

    EXPECT_EQ(Shown(), std::vector<std::string>{"密码修改成功！"});
    StoredPassword stored = ReadStoredPassword(files);
    ASSERT_EQ(stored.kind, StoredPassword::Kind::Hashed);
    EXPECT_TRUE(VerifyPassword(stored, newText));
    EXPECT_FALSE(VerifyPassword(stored, "old"));
  }
}

TEST_F(ChangePasswordTest, SetPasswordThatCannotBeWrittenSaysSoAndKeepsTheOldOne) {
  files.files[kPasswordFile] = PlainRecord("old");
  // Only creating Data/Pass.new is made to fail. The test then requires the failure message and
  // the plain record unchanged byte for byte.
  files.failCreate = {"Data/Pass.new"};
  EXPECT_FALSE(SetPassword(files, ui, "old", "new", "new"));
  EXPECT_EQ(Shown(), std::vector<std::string>{"密码修改失败！"});
  EXPECT_EQ(files.files[kPasswordFile], PlainRecord("old"));
}

TEST_F(ChangePasswordTest, RemovePasswordWithTheRightOldPassword) {
  for (const std::string& record : {PlainRecord("old"), HashedRecord("old")}) {
    files = MemoryFiles();
    ui = ScriptedUserInterface();
    files.files[kPasswordFile] = record;
    EXPECT_TRUE(RemovePassword(files, ui, "old"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"密码删除成功！"});
    EXPECT_FALSE(files.Exists(kPasswordFile));
    ExpectProgramFolderWasSet();
  }
}

TEST_F(ChangePasswordTest, RemovePasswordRefusals) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    std::string oldText;
    bool deleteRefused, deleteKeepsFile;
    std::vector<std::string> shown;
  };
  // The first two cases must show nothing, since there is no password to remove. deleteRefused
  // makes the delete itself fail. deleteKeepsFile leaves the file in place after a delete that did
  // not fail.
  const std::vector<Case> cases = {
      {"no password set: nothing at all", std::nullopt, "", false, false, {}},
      {"empty password file: nothing at all", PlainRecord(""), "anything", false, false, {}},
      {"wrong old password", HashedRecord("old"), "Old", false, false, {"旧密码不正确，无法更改！"}},
      {"damaged file", "\xFF\xFF\xFF\xFF"s, "", false, false, {"旧密码不正确，无法更改！"}},
      // The platform's file-error box with the file and its reason, and nothing after it.
      {"deletion refused", PlainRecord("old"), "old", true, false, {"Data/Pass\r\nerror 5"}},
      {"file still there after deletion", PlainRecord("old"), "old", false, true, {"密码删除失败！"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files = MemoryFiles();
    ui = ScriptedUserInterface();
    if (c.file) files.files[kPasswordFile] = *c.file;
    if (c.deleteRefused) files.failDelete = {kPasswordFile};
    files.deleteKeepsFile = c.deleteKeepsFile;

    EXPECT_FALSE(RemovePassword(files, ui, c.oldText));

    EXPECT_EQ(Shown(), c.shown);
    // Only the refused deletion produces the file-error kind of message.
    for (const auto& shown : ui.shown) EXPECT_EQ(shown.fileError, c.deleteRefused);
    // Every refusal leaves the file present exactly when there was one to start with.
    EXPECT_EQ(files.Exists(kPasswordFile), c.file.has_value());
  }
}

}  // namespace
}  // namespace folvane
