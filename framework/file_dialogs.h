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

// A file to write, asking before it overwrites one; none when cancelled. A name typed
// without an extension gets defaultExtension (no dot; empty for none) before the dialog
// asks about overwriting, so that it asks about the file that will be written.
std::optional<std::string> ChooseFileToSave(HWND owner, const std::string& initialName,
                                            const std::string& defaultExtension);

}  // namespace folvane
