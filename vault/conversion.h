#pragma once

#include <string>
#include <vector>

#include "system/file_access.h"
#include "system/progress.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"

// Turning a whole archive from plain to encrypted, back, or to new keys. The new archive
// is written whole beside the old one, in "<folder>-converting", flushed, and only then
// swapped in by two renames; the old one is removed last. Whatever ends the program on
// the way, the next start finds either the old archive or the new one, whole:
// FinishInterruptedConversion rolls a conversion back while the new folder may be
// incomplete and completes it once the swap has begun.
namespace folvane {

struct ConversionTarget {
  enum class Kind { Plain, Encrypted } kind = Kind::Plain;
  // For Encrypted: the keys to seal with and the header that wraps them.
  DataKeys keys;
  KeyHeader header;
};

struct ConversionResult {
  FileStatus status;
  // The plain path that failed, for the message.
  std::string failedPath;
  bool cancelled = false;
};

// The working directory is the program folder; folder is "Data". source reads the
// archive as it is now (the platform for a plain one, an unlocked VaultFileAccess for
// an encrypted one); platform writes. Every file keeps its last-write time. Nothing is
// converted while the free space is less than the new archive needs.
ConversionResult ConvertArchive(FileAccess& source, FileAccess& platform, const std::string& folder,
                                const ConversionTarget& target, Progress& progress);

// At start, before anything reads folder.
void FinishInterruptedConversion(FileAccess& platform, const std::string& folder);

// The plain containers and data files that someone put into an encrypted archive's
// folder by hand (an exported entry copied back): each is sealed in under its own name
// and its plain file removed. vault is unlocked. The names taken in, for the log.
std::vector<std::string> TakeInPlainFiles(FileAccess& vault, FileAccess& platform, const std::string& folder);

}  // namespace folvane
