#include "setup/setup_command_line.h"

#include <charconv>

#include "setup/registration.h"
#include "system/codepage.h"

namespace folvane {

SetupCommand ParseSetupCommand(const std::string& ownFileName, const std::vector<std::string>& arguments) {
  SetupCommand command;
  if (EqualsFoldingAsciiCase(ownFileName, kUninstallerFileName)) command.mode = SetupMode::Uninstall;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (EqualsFoldingAsciiCase(argument, "/uninstall")) {
      command.mode = SetupMode::Uninstall;
    } else if (EqualsFoldingAsciiCase(argument, "/S")) {
      command.silent = true;
    } else if (EqualsFoldingAsciiCase(argument, kRemoveAfterExitSwitch) && at + 2 < arguments.size()) {
      const std::string& number = arguments[at + 1];
      std::uint32_t processId = 0;
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), processId);
      if (error != std::errc() || end != number.data() + number.size() || arguments[at + 2].empty()) continue;
      return {SetupMode::RemoveAfterExit, false, processId, arguments[at + 2]};
    }
  }
  // Silence belongs to uninstalling: an install always shows its dialog.
  if (command.mode == SetupMode::Install) command.silent = false;
  return command;
}

}  // namespace folvane
