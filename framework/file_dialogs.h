#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The common file dialogs. Paths are code page 936. Both may move the working directory.
namespace folvane {

struct ChosenPaths {
  // Code page 936, in the dialog's order.
  std::vector<std::string> paths;
  // Paths that code page 936 cannot spell, UTF-8, as Windows shows them.
  std::vector<std::string> unspellable;
};

// Several existing files, all types shown; nothing when cancelled.
ChosenPaths ChooseFilesToOpen(HWND owner);

// One existing file of the type that the filter describes (its name in code page 936,
// its pattern such as "*.zip"); empty when cancelled.
ChosenPaths ChooseFileToOpen(HWND owner, const std::string& typeName, const std::string& pattern);

// A file to write, asking before it overwrites one; none when cancelled. A name typed
// without an extension gets defaultExtension (no dot; empty for none) before the dialog
// asks about overwriting, so that it asks about the file that will be written. A type
// (its name in code page 936 and its pattern) fills the dialog's list of types.
std::optional<std::string> ChooseFileToSave(HWND owner, const std::string& initialName,
                                            const std::string& defaultExtension, const std::string& typeName = {},
                                            const std::string& pattern = {});

}  // namespace folvane
