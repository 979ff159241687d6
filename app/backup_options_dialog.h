#pragma once

#include "framework/dialog.h"

namespace folvane {

// Before the save dialog of a backup: whether the version store goes into it too, and
// whether the folder chosen next is where the daily backup goes from now on. OK
// ("下一步") goes on to the save dialog, Cancel ends the command.
class BackupOptions final : public Dialog {
 public:
  BackupOptions();

  // In: the box's first state; out, after OK: what the user chose.
  bool withVersions = false;
  bool daily = false;

 protected:
  bool OnInit() override;
  void OnOK() override;
};

}  // namespace folvane
