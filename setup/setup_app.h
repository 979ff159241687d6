#pragma once

namespace folvane {

// The installer's life: the common controls, then its dialog until it closes. Started
// as Uninstall.exe (or with /uninstall) it uninstalls instead, silently with /S.
class CSetupApp {
 public:
  // Runs the whole installer. Always false: there is no message loop after it.
  bool InitInstance();
  // The process's exit code: 0 when the install or uninstall went through or the user
  // quit the installer, 1 when an uninstall did not happen.
  int ExitCode() const { return exitCode_; }

 private:
  int Uninstall(bool silent);

  int exitCode_ = 0;
};

}  // namespace folvane
