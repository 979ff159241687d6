#pragma once

#include <memory>

#include "system/file_access.h"
#include "system/user_interface.h"
#include "vault/vault_file_access.h"

namespace folvane {

struct TakeOverScan;

// The program's life: one instance only, the splash, the program folder as working
// directory, the login, the Data folder and the take-over of data made elsewhere, then
// the main window until it ends.
class CFolvaneApp {
 public:
  // Runs the whole program. Always false: there is no message loop after it.
  bool InitInstance();

 private:
  static bool BringRunningInstanceForward();
  static bool UnlockAtStart(VaultFileAccess& vault, const DataKeys& keys, UserInterface& ui);
  static void OfferTakeOverAtStart(FileAccess& files, UserInterface& ui, const TakeOverScan& scan);

  // The program's files for the whole run: every reader and writer of Data goes through
  // it, so that none of them knows whether the archive is encrypted.
  std::unique_ptr<VaultFileAccess> vault_;
};

}  // namespace folvane
