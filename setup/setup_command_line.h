#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one start of Setup.exe is to do. The same file installs, uninstalls as the
// Uninstall.exe it writes into the program folder, and, as a copy in the temporary
// folder, removes that Uninstall.exe once the uninstaller's process has ended.
namespace folvane {

enum class SetupMode { Install, Uninstall, RemoveAfterExit };

struct SetupCommand {
  SetupMode mode = SetupMode::Install;
  // Uninstall without a question or a message.
  bool silent = false;
  // RemoveAfterExit: the inherited handle of the process to wait for, and the file to
  // remove after it.
  std::uint32_t processHandle = 0;
  std::string path;
  friend bool operator==(const SetupCommand&, const SetupCommand&) = default;
};

inline constexpr char kRemoveAfterExitSwitch[] = "/remove-after";

// `ownFileName` is the name of the running file without its folder; `arguments` follow
// the program's path. Switches are taken in any letter case; an unknown one is ignored.
SetupCommand ParseSetupCommand(const std::string& ownFileName, const std::vector<std::string>& arguments);

}  // namespace folvane
