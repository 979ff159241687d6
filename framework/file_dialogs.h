#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// The common file dialogs. Paths are code page 936. Both may move the working directory.
namespace folvane {

// Several existing files, all types shown; the full paths in the dialog's order, or
// none when cancelled.
std::vector<std::string> ChooseFilesToOpen(HWND owner);

// A file to write, asking before it overwrites one; none when cancelled. A name typed
// without an extension gets defaultExtension (no dot; empty for none) before the dialog
// asks about overwriting, so that it asks about the file that will be written.
std::optional<std::string> ChooseFileToSave(HWND owner, const std::string& initialName,
                                            const std::string& defaultExtension);

}  // namespace folvane
