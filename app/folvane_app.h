#pragma once

namespace folvane {

// The program's life: one instance only, the splash, the program folder as working
// directory, the login, the Data folder, then the main window until it ends.
class CFolvaneApp {
 public:
  // Runs the whole program. Always false: there is no message loop after it.
  bool InitInstance();

 private:
  static bool BringRunningInstanceForward();
};

}  // namespace folvane
