#include "setup/setup_command_line.h"

#include <charconv>
#include <string_view>

#include "setup/registration.h"
#include "system/codepage.h"

namespace folvane {
namespace {

// The removal after exit takes nothing but an uninstaller, whatever the command line
// says: a mistyped start can never delete another file.
bool NamesUninstaller(std::string_view path) {
  std::size_t slash = path.find_last_of('\\');
  return slash != std::string_view::npos && EqualsFoldingAsciiCase(path.substr(slash + 1), kUninstallerFileName);
}

}  // namespace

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
      std::uint32_t processHandle = 0;
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), processHandle);
      if (error != std::errc() || end != number.data() + number.size() || !NamesUninstaller(arguments[at + 2])) {
        continue;
      }
      return {SetupMode::RemoveAfterExit, false, processHandle, arguments[at + 2]};
    }
  }
  // Silence belongs to uninstalling: an install always shows its dialog.
  if (command.mode == SetupMode::Install) command.silent = false;
  return command;
}

}  // namespace folvane
