#pragma once

#include "system/file_access.h"
#include "system/user_interface.h"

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
  static void OfferTakeOverAtStart(FileAccess& files, UserInterface& ui, const TakeOverScan& scan);
};

}  // namespace folvane
