#pragma once

#include <optional>
#include <string>
#include <vector>

#include "entry/save_history.h"

namespace folvane {

// Takes what a save hands to the history: the earlier bytes it was given, and the end.
class RecordingHistory final : public SaveHistory {
 public:
  std::vector<std::string> earlier;
  std::vector<ChangedFile> ended;
  bool replaced = false;
  std::optional<Sha256Digest> KeepEarlier(File& container, std::uint64_t offset, std::uint32_t size) override {
    std::string bytes(size, '\0');
    FileResult<std::size_t> got = container.Read(offset, bytes.data(), size);
    if (!got.ok() || got.value() != size) return std::nullopt;
    earlier.push_back(bytes);
    return Sha256Of(bytes);
  }
  void SaveEnded(const std::string&, bool wasReplaced, const std::vector<ChangedFile>& files) override {
    replaced = wasReplaced;
    ended = files;
  }
  void EntryDeleted(const std::string&) override {}
  void EntryRenamed(const std::string&, const std::string&) override {}
};

}  // namespace folvane
