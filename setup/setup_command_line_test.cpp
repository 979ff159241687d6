/*
 * Checks how ParseSetupCommand picks the mode from the file name and the switches, in any letter
 * case. It covers the silent flag being dropped for an install, and /remove-after being accepted
 * only with a whole number followed by a path whose last part, after a backslash, is the
 * uninstaller.
 */
#include "setup/setup_command_line.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

// Each case gives the file's name, its arguments and the command expected from them.
TEST(SetupCommandLine, ModesFromTheFileNameAndTheSwitches) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    SetupCommand expected;
  };
  // "/S" with Setup.exe stays unsilent because the mode is Install. "42x" fails because the number
  // must fill the whole argument. The bare "Uninstall.exe" fails because no backslash comes before
  // it.
  const Case cases[] = {
      {"Setup.exe", {}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe", {"/S"}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe", {"/uninstall"}, {SetupMode::Uninstall, false, 0, ""}},
      {"Setup.exe", {"/UNINSTALL", "/s"}, {SetupMode::Uninstall, true, 0, ""}},
      {"Uninstall.exe", {}, {SetupMode::Uninstall, false, 0, ""}},
      {"uninstall.EXE", {"/S"}, {SetupMode::Uninstall, true, 0, ""}},
      {"Uninstall.exe", {"/other"}, {SetupMode::Uninstall, false, 0, ""}},
      {"Folvane-remove.exe",
       {"/remove-after", "4242", "D:\\Folvane\\Uninstall.exe"},
       {SetupMode::RemoveAfterExit, false, 4242, "D:\\Folvane\\Uninstall.exe"}},
      // A removal without a process or a file to remove is no removal.
      {"Setup.exe", {"/remove-after", "42x", "D:\\Folvane\\Uninstall.exe"}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe", {"/remove-after", "42"}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe", {"/remove-after", "42", ""}, {SetupMode::Install, false, 0, ""}},
      // Nothing but an uninstaller is removed that way.
      {"Setup.exe", {"/remove-after", "42", "D:\\Folvane\\Data"}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe", {"/remove-after", "42", "Uninstall.exe"}, {SetupMode::Install, false, 0, ""}},
      {"Setup.exe",
       {"/remove-after", "42", "D:\\Folvane\\UNINSTALL.EXE"},
       {SetupMode::RemoveAfterExit, false, 42, "D:\\Folvane\\UNINSTALL.EXE"}},
  };
  // On failure, the case is shown as the command line it stands for, such as "Setup.exe /S".
  for (const Case& c : cases) {
    std::string shown = c.name;
    for (const std::string& argument : c.arguments) shown += " " + argument;
    EXPECT_EQ(ParseSetupCommand(c.name, c.arguments), c.expected) << shown;
  }
}

}  // namespace
}  // namespace folvane
