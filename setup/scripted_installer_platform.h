#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "setup/installer.h"

namespace folvane {

// The machine as the installer's tests script it: answers given in advance, and every
// step that changes something recorded in order.
class ScriptedInstallerPlatform final : public InstallerPlatform {
 public:
  std::string image = std::string("MZ\0\x90program", 11);
  std::string installerImage = std::string("MZ\0\x90setup", 9);
  std::string desktop = "C:\\users\\person\\Desktop";
  std::string registeredLocation;
  // Answers of StateOf in turn; Replaceable once they are used up.
  std::deque<ProgramFileState> states;
  ProgramEnd programEnd = ProgramEnd::Ended;
  bool shortcutFails = false;
  bool registrationFails = false;
  bool registrationRemovalFails = false;
  // The version names of program files by path; a path not here has none.
  std::map<std::string, ProgramNames> programNames;
  // The sizes of the folders that are there.
  std::map<std::string, std::uint64_t> folderSizes;

  std::vector<Shortcut> shortcuts;
  std::vector<std::vector<RegistryValue>> registrations;
  // "end program", "remove registration", "remove tree <path>", "remove uninstaller <folder>".
  std::vector<std::string> steps;

  std::string WindowsFolder() override { return "C:\\windows"; }
  std::string ProgramImage() override { return image; }
  std::string DesktopFolder() override { return desktop; }
  ProgramFileState StateOf(const std::string&) override {
    if (states.empty()) return ProgramFileState::Replaceable;
    ProgramFileState state = states.front();
    states.pop_front();
    return state;
  }
  bool CreateShortcut(const Shortcut& shortcut) override {
    shortcuts.push_back(shortcut);
    return !shortcutFails;
  }
  std::string InstallerImage() override { return installerImage; }
  bool WriteRegistration(const std::vector<RegistryValue>& values) override {
    registrations.push_back(values);
    return !registrationFails;
  }
  bool RemoveRegistration() override {
    steps.push_back("remove registration");
    return !registrationRemovalFails;
  }
  std::string RegisteredLocation() override { return registeredLocation; }
  ProgramEnd EndRunningProgram() override {
    steps.push_back("end program");
    return programEnd;
  }
  ProgramNames ProgramNamesOf(const std::string& path) override {
    auto found = programNames.find(path);
    return found == programNames.end() ? ProgramNames{} : found->second;
  }
  std::optional<std::uint64_t> FolderSize(const std::string& path) override {
    auto found = folderSizes.find(path);
    if (found == folderSizes.end()) return std::nullopt;
    return found->second;
  }
  void RemoveUninstaller(const std::string& programFolder) override {
    steps.push_back("remove uninstaller " + programFolder);
  }
};

}  // namespace folvane
