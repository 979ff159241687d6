/*
 * Entry point: runs the whole program, then returns zero.
 */
#include <windows.h>

#include "app/folvane_app.h"

namespace {

folvane::CFolvaneApp application;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  application.InitInstance();
  return 0;
}
