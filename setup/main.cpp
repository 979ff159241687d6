/*
 * Runs the one global setup application and returns its exit code to the system.
 */
#include <windows.h>

#include "setup/setup_app.h"

namespace {

folvane::CSetupApp application;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  application.InitInstance();
  return application.ExitCode();
}
