#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

// The tests under Wine run in one thread with the common controls of the program.
int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
