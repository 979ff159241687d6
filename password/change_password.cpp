#include "password/change_password.h"

#include <memory>
#include <string>

#include "password/archive_keys.h"
#include "password/password_texts.h"
#include "password/stored_password.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

bool OldPasswordMatches(UserInterface& ui, StoredPassword& stored, std::string_view oldText) {
  bool verified = VerifyPassword(stored, oldText);
  WipeString(stored.text);
  if (!verified) ui.Notice(Cp936(password_texts::kWrongOldPassword));
  return verified;
}

// Whether the archive in the program folder is an encrypted one, the working directory
// put back there first: Data/Pass or the key header is then read from there.
bool EncryptedInProgramFolder(FileAccess& files) {
  files.SetWorkingDirectory(ProgramFolder());
  return IsEncryptedArchive(files, kDataFolder);
}

}  // namespace

bool SetPassword(FileAccess& files, UserInterface& ui, std::string_view oldText, std::string_view newText,
                 std::string_view repeatedText) {
  if (EncryptedInProgramFolder(files)) return ChangeArchivePassword(files, ui, oldText, newText, repeatedText);
  StoredPassword stored = ReadStoredPassword(files);
  if (!OldPasswordMatches(ui, stored, oldText)) return false;
  if (newText.empty()) {
    ui.Notice(Cp936(password_texts::kEmptyNewPassword));
    return false;
  }
  if (newText != repeatedText) {
    ui.Notice(Cp936(password_texts::kRepeatDiffers));
    return false;
  }
  if (!WriteStoredPassword(files, newText)) {
    ui.Notice(Cp936(password_texts::kChangeFailed));
    return false;
  }
  ui.Notice(Cp936(password_texts::kChanged));
  return true;
}

// A removal that the file system refuses is reported with the platform's file-error box:
// the file and the system's reason. The file is then looked for again, because a
// deletion can be accepted while the file stays (another program still holding it open).
bool RemovePassword(FileAccess& files, UserInterface& ui, std::string_view oldText) {
  if (EncryptedInProgramFolder(files)) return CheckArchivePassword(files, ui, oldText);
  StoredPassword stored = ReadStoredPassword(files);
  if (stored.kind == StoredPassword::Kind::None) return false;
  if (!OldPasswordMatches(ui, stored, oldText)) return false;
  FileStatus deleted = files.Delete(kPasswordFile);
  if (!deleted.ok()) {
    ui.ShowFileError(std::string(kPasswordFile) + "\r\n" + files.ErrorMessage(deleted.error()));
    return false;
  }
  if (files.OpenForReading(kPasswordFile, ReadSharing::ReadersAndWriters).ok()) {
    ui.Notice(Cp936(password_texts::kRemoveFailed));
    return false;
  }
  ui.Notice(Cp936(password_texts::kRemoved));
  return true;
}

}  // namespace folvane
