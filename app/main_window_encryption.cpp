#include <windows.h>

#include <optional>
#include <utility>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "framework/progress_window.h"
#include "password/archive_keys.h"
#include "password/change_password_dialog.h"
#include "password/login_dialogs.h"
#include "password/recovery_code_dialog.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/program_folder.h"
#include "system/settings_file.h"
#include "takeover/data_takeover.h"
#include "vault/key_header.h"

namespace folvane {
namespace {

const char* ProgressTextOf(EncryptionChange change) {
  switch (change) {
    case EncryptionChange::Encrypt: return app_texts::kEncrypting;
    case EncryptionChange::ChangeKeys: return app_texts::kChangingKeys;
    case EncryptionChange::Decrypt: return app_texts::kDecrypting;
  }
  return app_texts::kEncrypting;
}

std::optional<EncryptionChange> ChangeAskedBy(const ChangePassword& dialog) {
  if (dialog.encryptRequested) return EncryptionChange::Encrypt;
  if (dialog.rekeyRequested) return EncryptionChange::ChangeKeys;
  if (dialog.removeRequested) return EncryptionChange::Decrypt;
  return std::nullopt;
}

}  // namespace

// The dialog reads and writes the password's own files (Data/Pass, the key header) as
// they lie on the disk, beside the vault's sealed files.
void CFolvaneDlg::RunPasswordDialog() {
  ChangePassword dialog(vault_.platform(), ui_, vault_.Encrypted());
  std::optional<EncryptionChange> change;
  if (dialog.Run(Handle()) == IDOK) change = ChangeAskedBy(dialog);
  autoLock_.SetMinutes(dialog.autoLockMinutes);
  if (change) ConvertArchiveNow(*change, dialog.newPassword);
  WipeString(dialog.newPassword);
}

// The conversion runs on this thread, the window disabled, with a progress window once
// it takes a second. Whatever comes of it, what was let go of Data is read again: the
// new archive, or the old one as it was.
void CFolvaneDlg::ConvertArchiveNow(EncryptionChange change, std::string_view password) {
  DelayedProgressWindow progress(Handle(), Cp936(app_texts::kPleaseWait), Cp936(ProgressTextOf(change)), false);
  converting_ = true;
  // Before the window is disabled: a message box ends by enabling its owner again.
  if (!ReadyForConversion(progress)) {
    converting_ = false;
    LockIfAskedMeanwhile();
    return;
  }
  EnableWindow(Handle(), FALSE);
  files_.SetWorkingDirectory(ProgramFolder());
  EncryptionOutcome outcome = ChangeArchiveEncryption(vault_, change, password, progress);
  progress.Finished();
  EnableWindow(Handle(), TRUE);
  converting_ = false;
  if (outcome.converted) keys_ = outcome.keys;
  if (!outcome.failure.empty()) ui_.Notice(outcome.failure);
  if (!outcome.recoveryCode.empty()) {
    RecoveryCodeDialog shown(outcome.recoveryCode);
    shown.Run(Handle());
  }
  ReadListsAgain();
  LockIfAskedMeanwhile();
}

// A session lock or an auto-lock that came while the archive was converted.
void CFolvaneDlg::LockIfAskedMeanwhile() {
  if (std::exchange(lockAfterConversion_, false)) Lock(LockReason::Auto);
}

// A restore put Data back as the backup held it: plain, or encrypted under the keys the
// archive had then. The keys of this run open an archive of theirs; other keys need the
// backup's password (or its recovery code). Without them nothing of Data is read.
void CFolvaneDlg::UnlockRestoredArchive() {
  FileAccess& platform = vault_.platform();
  files_.SetWorkingDirectory(ProgramFolder());
  if (!IsEncryptedArchive(platform, kDataFolder)) {
    if (vault_.Encrypted()) vault_.BecomePlain();
    keys_.reset();
    return;
  }
  // The backup may hold containers made on another machine: the next start looks at the
  // stamp of every one of them again.
  const std::string settingsPath = ProgramFolder() + "\\" + kSettingsFile;
  Settings settings = ReadSettings(platform, settingsPath);
  settings.Erase(kScannedMachineKey);
  WriteSettings(platform, settingsPath, settings);
  StoredKeyHeader stored = ReadKeyHeaders(platform, kDataFolder);
  std::optional<DataKeys> keys;
  if (keys_ && stored.state == StoredKeyHeader::State::Whole && stored.header.keyId == keys_->id) {
    keys = keys_;
  } else {
    keys = UnlockAgain(platform, ui_, MakeLoginDialogs(ui_, Handle()));
  }
  DelayedProgressWindow progress(Handle(), Cp936(app_texts::kPleaseWait), Cp936(app_texts::kOpeningArchive), false);
  if (keys && vault_.Unlock(*keys, progress).ok()) {
    keys_ = keys;
    return;
  }
  progress.Finished();
  vault_.Lock();
  keys_.reset();
  ui_.Notice(Cp936(app_texts::kRestoredArchiveLocked));
}

// A backup that runs is waited for, not stopped: the user may have started it. Its end
// comes through this window's messages, which the progress window pumps once it shows.
bool CFolvaneDlg::ReadyForConversion(Progress& waiting) {
  if (backup_.Restoring()) {
    ui_.Notice(Cp936(app_texts::kRestoreRunning));
    return false;
  }
  while (backup_.Busy()) {
    waiting.Advance(0, 1);
    Sleep(20);
  }
  if (!LetGoOfData()) return false;
  notebook_.Save();
  return true;
}

}  // namespace folvane
