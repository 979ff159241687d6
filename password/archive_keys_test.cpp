/*
 * Tests the encrypted-archive login, unlock and password change against in-memory files, a
 * scripted message box and scripted dialogs. The fixture builds an archive whose two key-header
 * copies wrap fixed keys under "secret" and the recovery code, next to sealed files that must stay
 * untouched. Each test scripts the dialog answers and runs one entry point. It then compares the
 * shown messages, decoded back to UTF-8, the count of dialogs shown and the files. Table-driven
 * tests call SetUp again and use fresh scripts for each case, so no case sees another's leftovers.
 */
#include "password/archive_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "password/change_password.h"
#include "password/password_fixtures.h"
#include "password/stored_password.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

using namespace std::literals;

// Few rounds in the fixture's header, so that the tests stay fast; a new password is
// wrapped with the program's own count.
constexpr std::uint32_t kFewRounds = 2;
// This is the recovery code of the fixture's header. It is also typed as a password or old
// password, to show that it opens nothing there.
const std::string kCode = "7K3M-QX9D-0123-4567-89AB-CDEF-GHJK";
// These are the paths of the two header copies as the memory files store them; the tests damage,
// drop or compare them directly.
const std::string kFirst = "Data/Key.fvk";
const std::string kSecond = "Data/Key-2.fvk";

// Expected messages are kept in UTF-8; TextsOf converts what the interface showed before any
// comparison.
const std::string kWrong = "密码错误！";
const std::string kQuit = "密码未验证，程序将退出！";
const std::string kWrongCode = "恢复码不正确！";
const std::string kChanged = "密码修改成功！";
const std::string kDamaged =
    "资料的密钥文件已损坏，无法打开资料。\r\n备份中的密钥文件仍可以用恢复码打开：请从备份恢复。";

// Each field gets a fixed pattern, so keys that are wrong or only partly unwrapped fail
// ExpectArchiveKeys field by field.
DataKeys ArchiveKeys() {
  DataKeys keys;
  keys.id.fill(0x1D);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(0xC0 ^ i);
  for (std::size_t i = 0; i < keys.names.size(); ++i) keys.names[i] = static_cast<std::uint8_t>(0x4E + i);
  return keys;
}

// ASSERT_TRUE returns from this helper only, so the caller's remaining checks still run after a
// missing key set.
void ExpectArchiveKeys(const std::optional<DataKeys>& keys) {
  ASSERT_TRUE(keys);
  const DataKeys want = ArchiveKeys();
  EXPECT_EQ(keys->id, want.id);
  EXPECT_EQ(keys->content, want.content);
  EXPECT_EQ(keys->names, want.names);
}

// Each call wraps with fresh salts, so two calls with the same password give different bytes for
// the same keys; the copies-differ case relies on this.
std::string HeaderBytes(std::string_view password, const DataKeys& keys = ArchiveKeys()) {
  KeyHeader header;
  EXPECT_TRUE(WrapKeys(keys, password, kCode, header, kFewRounds));
  return EncodeKeyHeader(header);
}

// The dialogs, answered by a script; each counts how often it was shown.
struct ScriptedDialogs {
  std::deque<LoginAnswer> logins;
  std::deque<std::optional<std::string>> codes;
  std::deque<std::optional<std::string>> newPasswords;
  int loginsShown = 0, codesShown = 0, newPasswordsShown = 0;

  // The showing is counted before the script is read, so an extra showing is both counted and
  // reported. It is then answered with a default value (an empty login or a cancel), which lets
  // the code under test finish instead of waiting.
  template <typename T>
  static T Next(std::deque<T>& script, int& shown, const char* what) {
    ++shown;
    if (script.empty()) {
      ADD_FAILURE() << "the " << what << " dialog was shown once too often";
      return T();
    }
    T next = std::move(script.front());
    script.pop_front();
    return next;
  }

  // The lambdas capture this, so the ScriptedDialogs must outlive the returned LoginDialogs.
  // Reassigning the fixture member keeps the same object, so later calls read the new scripts.
  LoginDialogs Dialogs() {
    return {[this] { return Next(logins, loginsShown, "login"); },
            [this] { return Next(codes, codesShown, "recovery code"); },
            [this] { return Next(newPasswords, newPasswordsShown, "new password"); }};
  }
  // True once every scripted answer has been consumed; this is the counterpart of the too-often
  // failure in Next.
  bool AllUsed() const { return logins.empty() && codes.empty() && newPasswords.empty(); }
};

LoginAnswer Typed(std::string password) { return {std::move(password), false}; }
// The half-typed text shows that pressing the forgotten button ignores whatever was already in the
// password field.
LoginAnswer Forgotten() { return {"half-typed", true}; }

std::vector<std::string> TextsOf(const ScriptedUserInterface& ui) {
  std::vector<std::string> texts;
  for (const auto& shown : ui.shown) texts.push_back(Utf8FromCp936(shown.text));
  return texts;
}

class ArchiveKeysTest : public testing::Test {
 protected:
  // Both copies come from one wrapping, so they are alike. The sealed files and the settings file
  // are checked only through OtherFiles. Calling SetUp again overwrites these entries but keeps
  // any other entry in the map.
  void SetUp() override {
    SetProgramFolder("C:\\Folvane");
    const std::string header = HeaderBytes("secret");
    files.files[kFirst] = header;
    files.files[kSecond] = header;
    files.files["Data/Names.fvn"] = "sealed index";
    files.files["Data/0123456789abcdef0123456789abcdef.fvs"] = "sealed container";
    files.files["Settings.txt"] = "AutoBackup=\r\n";
  }
  void TearDown() override { SetProgramFolder(""); }

  // Every file but the key header's two copies.
  std::map<std::string, std::string> OtherFiles() const {
    std::map<std::string, std::string> other = files.files;
    other.erase(kFirst);
    other.erase(kSecond);
    return other;
  }
  // Checks that the copies are alike, then decodes the first. A header that fails to decode comes
  // back as a default KeyHeader, so later unwraps fail instead of the test crashing.
  KeyHeader HeaderOnDisk() {
    EXPECT_EQ(files.files[kFirst], files.files[kSecond]) << "both copies alike";
    std::optional<KeyHeader> header = DecodeKeyHeader(files.files[kFirst]);
    EXPECT_TRUE(header);
    return header.value_or(KeyHeader());
  }

  MemoryFiles files;
  ScriptedUserInterface ui;
  ScriptedDialogs dialogs;
};

TEST_F(ArchiveKeysTest, LoginWithThePassword) {
  struct Case {
    const char* what;
    std::deque<LoginAnswer> logins;
    std::deque<Answer> answers;
    bool opens;
    std::vector<std::string> shown;
  };
  // In "right at the fifth", the count-and-value forms build four Retry answers and four wrong
  // texts; the fifth try opens with failures at 4 of 5. An empty text, a trailing space, a prefix
  // and the recovery code all count as wrong passwords. In "five wrong" the fifth Retry is still
  // asked, then the loop ends and the quit text follows.
  const std::vector<Case> cases = {
      {"right at once", {Typed("secret")}, {}, true, {}},
      {"wrong, then right", {Typed("Secret"), Typed("secret")}, {Answer::Retry}, true, {kWrong}},
      {"right at the fifth",
       {Typed(""), Typed("secret "), Typed("secre"), Typed(kCode), Typed("secret")},
       {4, Answer::Retry},
       true,
       {4, kWrong}},
      {"cancel after the second",
       {Typed("a"), Typed("b")},
       {Answer::Retry, Answer::Cancel},
       false,
       {kWrong, kWrong, kQuit}},
      {"five wrong", {5, Typed("wrong")}, {5, Answer::Retry}, false, {kWrong, kWrong, kWrong, kWrong, kWrong, kQuit}},
  };
  // Each case re-runs SetUp and replaces ui and dialogs, so files and scripts start as the fixture
  // made them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ui = ScriptedUserInterface();
    ui.answers = c.answers;
    dialogs = ScriptedDialogs();
    dialogs.logins = c.logins;
    // With both copies whole and alike, a password login has nothing to repair, so nothing may be
    // written.
    const auto before = files.files;

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_EQ(result.proceed, c.opens);
    if (c.opens) {
      ExpectArchiveKeys(result.keys);
    } else {
      EXPECT_FALSE(result.keys);
    }
    EXPECT_EQ(TextsOf(ui), c.shown);
    // The login dialog must be shown exactly once per scripted answer, neither more nor fewer.
    EXPECT_EQ(dialogs.loginsShown, static_cast<int>(c.logins.size()));
    EXPECT_EQ(dialogs.codesShown, 0);
    EXPECT_TRUE(ui.answers.empty());
    EXPECT_EQ(files.files, before) << "a login with the password writes nothing";
  }
}

TEST_F(ArchiveKeysTest, ForgottenPasswordIsReplacedWithTheRecoveryCode) {
  // The second form, in lower case with spaces and a letter o in place of a zero, is expected to
  // unwrap the same keys as the exact code.
  for (const std::string& typedCode : {kCode, " 7k3m qx9d o123 4567 89ab cdef ghjk "s}) {
    SCOPED_TRACE(typedCode);
    SetUp();
    // Bytes 136 to 247 are what the change-password test calls the recovery wrap; a new password
    // must leave them byte for byte.
    const std::string recoveryWrap = files.files[kFirst].substr(136, 112);
    const auto otherBefore = OtherFiles();
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();
    dialogs.logins = {Forgotten()};
    dialogs.codes = {typedCode};
    dialogs.newPasswords = {"新的"s};

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_TRUE(result.proceed);
    ExpectArchiveKeys(result.keys);
    EXPECT_EQ(TextsOf(ui), std::vector<std::string>{kChanged});
    EXPECT_TRUE(dialogs.AllUsed());
    KeyHeader header = HeaderOnDisk();
    ExpectArchiveKeys(UnwrapWithPassword(header, "新的"));
    EXPECT_FALSE(UnwrapWithPassword(header, "secret"));
    EXPECT_EQ(header.byPassword.iterations, kKeyIterations);
    // The old recovery code still opens the rewritten header, so the code outlives the change of
    // password.
    ExpectArchiveKeys(UnwrapWithRecoveryCode(header, kCode));
    EXPECT_EQ(files.files[kFirst].substr(136, 112), recoveryWrap);
    EXPECT_EQ(OtherFiles(), otherBefore) << "no sealed file is touched";
  }
}

// Cancelling either step of the code goes back to the login, which still takes the old
// password; a wrong code is one of the five attempts.
TEST_F(ArchiveKeysTest, RecoveryCodeCancelledOrWrong) {
  struct Case {
    const char* what;
    std::deque<LoginAnswer> logins;
    std::deque<std::optional<std::string>> codes;
    std::deque<std::optional<std::string>> newPasswords;
    std::deque<Answer> answers;
    bool opens;
    std::vector<std::string> shown;
  };
  // "cancelled five times" shows that Back never counts: a sixth login is shown and opens. "no
  // code at all" types the password into the code dialog, which is refused as a wrong code. "wrong
  // code, wrong password, right code" uses two of the five attempts and then opens by the code.
  // "five wrong codes" ends like five wrong passwords, with the quit text.
  const std::vector<Case> cases = {
      {"code cancelled", {Forgotten(), Typed("secret")}, {std::nullopt}, {}, {}, true, {}},
      {"new password cancelled", {Forgotten(), Typed("secret")}, {kCode}, {std::nullopt}, {}, true, {}},
      {"cancelled five times, then the password",
       {Forgotten(), Forgotten(), Forgotten(), Forgotten(), Forgotten(), Typed("secret")},
       {5, std::nullopt},
       {},
       {},
       true,
       {}},
      {"wrong code",
       {Forgotten(), Typed("secret")},
       {"7K3M-QX9D-0123-4567-89AB-CDEF-GHJM"s},
       {},
       {},
       true,
       {kWrongCode}},
      {"no code at all", {Forgotten(), Typed("secret")}, {"secret"s}, {}, {}, true, {kWrongCode}},
      {"wrong code, wrong password, right code",
       {Forgotten(), Typed("x"), Forgotten()},
       {"0000-0000-0000-0000-0000-0000-0000"s, kCode},
       {"new"s},
       {Answer::Retry},
       true,
       {kWrongCode, kWrong, kChanged}},
      {"five wrong codes",
       {5, Forgotten()},
       {5, "0000000000000000000000000000"s},
       {},
       {},
       false,
       {kWrongCode, kWrongCode, kWrongCode, kWrongCode, kWrongCode, kQuit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const std::string header = files.files[kFirst];
    ui = ScriptedUserInterface();
    ui.answers = c.answers;
    dialogs = ScriptedDialogs();
    dialogs.logins = c.logins;
    dialogs.codes = c.codes;
    dialogs.newPasswords = c.newPasswords;

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_EQ(result.proceed, c.opens);
    if (c.opens) ExpectArchiveKeys(result.keys);
    EXPECT_EQ(TextsOf(ui), c.shown);
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_TRUE(ui.answers.empty());
    // The first copy must change exactly in the cases whose last message is the success text, that
    // is, when a new password was saved.
    bool changed = !c.shown.empty() && c.shown.back() == kChanged;
    EXPECT_EQ(files.files[kFirst] != header, changed);
  }
}

TEST_F(ArchiveKeysTest, NewPasswordThatCannotBeSavedStillOpens) {
  // Creating Data/Key.fvk.new fails, so the write fails after the rewrap itself succeeded. The
  // login still returns the keys, shows the not-saved message and leaves both copies as they were.
  files.failCreate = {"Data/Key.fvk.new"};
  const std::string header = files.files[kFirst];
  dialogs.logins = {Forgotten()};
  dialogs.codes = {kCode};
  dialogs.newPasswords = {"new"s};

  LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

  EXPECT_TRUE(result.proceed);
  ExpectArchiveKeys(result.keys);
  EXPECT_EQ(TextsOf(ui), std::vector<std::string>{"新密码没能保存，资料这次照常打开；下次启动时仍需使用恢复码。"});
  EXPECT_EQ(files.files[kFirst], header);
  EXPECT_EQ(files.files[kSecond], header);
}

TEST_F(ArchiveKeysTest, CopiesAreMadeWholeAndAlikeAfterTheLogin) {
  const std::string whole = files.files[kFirst];
  std::string flipped = whole;
  // One bit of the first copy is flipped, which is enough to make that copy not whole.
  flipped[30] ^= 0x20;
  const std::string other = HeaderBytes("secret");  // the same keys, other salts
  struct Case {
    const char* what;
    std::optional<std::string> first, second;
    std::string after;
  };
  // A damaged or missing copy is rewritten from the whole one. When both copies read but differ,
  // the first copy's bytes are written to both. No case shows a message.
  const std::vector<Case> cases = {
      {"first damaged", flipped, whole, whole},
      {"first missing", std::nullopt, whole, whole},
      {"second damaged", whole, flipped.substr(0, 100), whole},
      {"copies differ", other, whole, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.files.erase(kFirst);
    files.files.erase(kSecond);
    if (c.first) files.files[kFirst] = *c.first;
    if (c.second) files.files[kSecond] = *c.second;
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();
    dialogs.logins = {Typed("secret")};

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_TRUE(result.proceed);
    ExpectArchiveKeys(result.keys);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(files.files[kFirst], c.after);
    EXPECT_EQ(files.files[kSecond], c.after);
  }
  // A wrong password repairs nothing.
  files.files[kFirst] = flipped;
  files.files[kSecond] = whole;
  ui = ScriptedUserInterface();
  ui.answers = {Answer::Cancel};
  dialogs = ScriptedDialogs();
  dialogs.logins = {Typed("wrong")};
  EXPECT_FALSE(RunArchiveLogin(files, ui, dialogs.Dialogs()).proceed);
  EXPECT_EQ(files.files[kFirst], flipped);
}

TEST_F(ArchiveKeysTest, BothCopiesDamagedOpensNothing) {
  // In both runs neither copy is whole: the second is empty or lacks its first byte. So the
  // damaged message appears before any login dialog, and nothing is written.
  for (const std::string& second : {""s, files.files[kFirst].substr(1)}) {
    files.files[kFirst] = "FVK1";
    files.files[kSecond] = second;
    const auto before = files.files;
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_FALSE(result.proceed);
    EXPECT_FALSE(result.keys);
    EXPECT_EQ(TextsOf(ui), std::vector<std::string>{kDamaged});
    EXPECT_EQ(dialogs.loginsShown, 0);
    EXPECT_EQ(files.files, before);
  }
}

// Without a key header the gate of Data/Pass decides, with its texts; no keys come back.
TEST_F(ArchiveKeysTest, PlainArchiveKeepsItsGate) {
  struct Case {
    const char* what;
    std::optional<std::string> pass;
    std::deque<LoginAnswer> logins;
    std::deque<Answer> answers;
    bool opens;
    std::vector<std::string> shown;
  };
  // With no Data/Pass the archive opens without a dialog. In the last case the forgotten flag is
  // ignored: the plain gate takes only the typed text, so "secret" opens.
  const std::vector<Case> cases = {
      {"no password", std::nullopt, {}, {}, true, {}},
      {"plain, right", PlainRecord("secret"), {Typed("secret")}, {}, true, {}},
      {"hashed, wrong then right",
       HashedRecord("secret"),
       {Typed("x"), Typed("secret")},
       {Answer::Retry},
       true,
       {kWrong}},
      {"hashed, wrong then cancel", HashedRecord("secret"), {Typed("x")}, {Answer::Cancel}, false, {kWrong, kQuit}},
      {"forgotten counts as what was typed", HashedRecord("secret"), {{"secret", true}}, {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh MemoryFiles holds no key header, which sends RunArchiveLogin down the plain path.
    files = MemoryFiles();
    if (c.pass) files.files[kPasswordFile] = *c.pass;
    ui = ScriptedUserInterface();
    ui.answers = c.answers;
    dialogs = ScriptedDialogs();
    dialogs.logins = c.logins;

    LoginResult result = RunArchiveLogin(files, ui, dialogs.Dialogs());

    EXPECT_EQ(result.proceed, c.opens);
    EXPECT_FALSE(result.keys);
    EXPECT_EQ(TextsOf(ui), c.shown);
    EXPECT_TRUE(dialogs.AllUsed());
    EXPECT_EQ(dialogs.codesShown, 0);
  }
}

TEST_F(ArchiveKeysTest, UnlockAgain) {
  {
    SCOPED_TRACE("right, with the id of the locked keys");
    // The working directory starts elsewhere to show that Unlock sets it back to the program
    // folder before reading the header.
    files.workingDirectory = "C:\\Elsewhere";
    dialogs.logins = {Typed("x"), Typed("secret")};
    ui.answers = {Answer::Retry};
    ExpectArchiveKeys(UnlockAgain(files, ui, dialogs.Dialogs(), ArchiveKeys().id));
    EXPECT_EQ(TextsOf(ui), std::vector<std::string>{kWrong});
    EXPECT_EQ(files.workingDirectory, "C:\\Folvane");
  }
  {
    SCOPED_TRACE("right, without an id");
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();
    dialogs.logins = {Typed("secret")};
    ExpectArchiveKeys(UnlockAgain(files, ui, dialogs.Dialogs()));
  }
  {
    SCOPED_TRACE("five wrong: no closing message, the caller decides");
    ui = ScriptedUserInterface();
    ui.answers = {5, Answer::Retry};
    dialogs = ScriptedDialogs();
    dialogs.logins = {5, Typed("wrong")};
    // Unlike RunArchiveLogin, five failures here return none with only the five wrong-password
    // texts and no quit text.
    EXPECT_FALSE(UnlockAgain(files, ui, dialogs.Dialogs(), ArchiveKeys().id));
    EXPECT_EQ(TextsOf(ui), std::vector<std::string>(5, kWrong));
  }
  {
    SCOPED_TRACE("a header of other keys");
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();
    KeyId other = ArchiveKeys().id;
    // Flipping one bit of the id makes the header's keys differ from the locked ones, so the
    // refusal comes before any login dialog.
    other[15] ^= 1;
    EXPECT_FALSE(UnlockAgain(files, ui, dialogs.Dialogs(), other));
    EXPECT_EQ(TextsOf(ui), std::vector<std::string>{"资料的密钥已被更换，无法用这个密码解锁。请退出程序后重新启动。"});
    EXPECT_EQ(dialogs.loginsShown, 0);
  }
  {
    SCOPED_TRACE("a plain archive");
    files = MemoryFiles();
    files.files[kPasswordFile] = HashedRecord("secret");
    ui = ScriptedUserInterface();
    dialogs = ScriptedDialogs();
    // Without a key header nothing is asked or shown, and none comes back.
    EXPECT_FALSE(UnlockAgain(files, ui, dialogs.Dialogs()));
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(dialogs.loginsShown, 0);
  }
}

// The checks and texts of SetPassword, in its order; every refusal leaves every file as
// it was, and Data/Pass is never made.
TEST_F(ArchiveKeysTest, ChangePasswordRefusals) {
  struct Case {
    const char* what;
    std::string oldText, newText, repeated;
    const char* message;
  };
  // The old password is checked first, so "wrong old, empty new" gets the wrong-old text, and the
  // recovery code does not pass as an old password. An empty new password is refused before the
  // repeat is compared.
  const std::vector<Case> cases = {
      {"wrong old", "Secret", "new", "new", "旧密码不正确，无法更改！"},
      {"empty old", "", "new", "new", "旧密码不正确，无法更改！"},
      {"recovery code as old", kCode, "new", "new", "旧密码不正确，无法更改！"},
      {"wrong old, empty new", "x", "", "", "旧密码不正确，无法更改！"},
      {"empty new", "secret", "", "x", "密码不能为空！"},
      {"repeat differs", "secret", "new", "New", "新密码重复输入不同，请确认后重新输入！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = files.files;
    // SetPassword gets the same inputs as ChangeArchivePassword; both must give the same single
    // message and leave the files and the working directory alike.
    for (bool throughSetPassword : {false, true}) {
      ui = ScriptedUserInterface();
      files.directoriesSet.clear();
      bool changed = throughSetPassword ? SetPassword(files, ui, c.oldText, c.newText, c.repeated)
                                        : ChangeArchivePassword(files, ui, c.oldText, c.newText, c.repeated);
      EXPECT_FALSE(changed);
      EXPECT_EQ(TextsOf(ui), std::vector<std::string>{c.message});
      EXPECT_EQ(files.files, before);
      EXPECT_EQ(files.workingDirectory, "C:\\Folvane");
    }
  }
}

TEST_F(ArchiveKeysTest, ChangePasswordRewrapsOnlyTheKeyHeader) {
  const std::string before = files.files[kFirst];
  const auto otherBefore = OtherFiles();
  // The working directory starts elsewhere, and the change must still find the header in the
  // program folder.
  files.workingDirectory = "C:\\Elsewhere";

  EXPECT_TRUE(SetPassword(files, ui, "secret", "新密码", "新密码"));

  EXPECT_EQ(TextsOf(ui), std::vector<std::string>{kChanged});
  EXPECT_EQ(OtherFiles(), otherBefore) << "every other file byte for byte, and no Data/Pass";
  const std::string after = files.files[kFirst];
  // The first 24 bytes and the recovery wrap must be unchanged; only the password part is
  // rewrapped.
  EXPECT_EQ(after.substr(0, 24), before.substr(0, 24));
  EXPECT_EQ(after.substr(136, 112), before.substr(136, 112)) << "the recovery wrap";
  KeyHeader header = HeaderOnDisk();
  ExpectArchiveKeys(UnwrapWithPassword(header, "新密码"));
  EXPECT_FALSE(UnwrapWithPassword(header, "secret"));
  ExpectArchiveKeys(UnwrapWithRecoveryCode(header, kCode));
}

TEST_F(ArchiveKeysTest, ChangePasswordThatCannotBeWrittenKeepsTheOldOne) {
  const std::string before = files.files[kFirst];
  // Replacing the first copy fails, and both copies must keep the old header, so the old password
  // still opens.
  files.failReplace = {kFirst};
  EXPECT_FALSE(ChangeArchivePassword(files, ui, "secret", "new", "new"));
  EXPECT_EQ(TextsOf(ui), std::vector<std::string>{"密码修改失败！"});
  EXPECT_EQ(files.files[kFirst], before);
  EXPECT_EQ(files.files[kSecond], before);
}

// With no whole copy, both calls refuse with the damaged-while-open text, once each, and no file
// changes.
TEST_F(ArchiveKeysTest, ChangeOrRemoveWithADamagedHeaderIsRefused) {
  files.files[kFirst] = "damaged";
  files.files[kSecond] = "damaged";
  const auto before = files.files;
  EXPECT_FALSE(SetPassword(files, ui, "secret", "new", "new"));
  EXPECT_FALSE(RemovePassword(files, ui, "secret"));
  EXPECT_EQ(TextsOf(ui), std::vector<std::string>(2, "资料的密钥文件已损坏，无法核对旧密码。"));
  EXPECT_EQ(files.files, before);
}

// The decryption itself is the program's, after its question: here only the check.
TEST_F(ArchiveKeysTest, RemovePasswordOfAnEncryptedArchiveOnlyChecksTheOldOne) {
  const auto before = files.files;
  // For an encrypted archive, RemovePassword shows nothing on success and writes nothing; a wrong
  // old password gets the wrong-old text.
  EXPECT_TRUE(RemovePassword(files, ui, "secret"));
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_FALSE(RemovePassword(files, ui, "Secret"));
  EXPECT_EQ(TextsOf(ui), std::vector<std::string>{"旧密码不正确，无法更改！"});
  EXPECT_EQ(files.files, before);
}

}  // namespace
}  // namespace folvane
