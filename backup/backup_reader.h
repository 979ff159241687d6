#pragma once

#include <string>
#include <string_view>

#include "backup/backup.h"
#include "backup/backup_manifest.h"
#include "system/file_access.h"

// The one reading of a backup, for its check and its restore: the ZIP's directory and the
// manifest first (names, files missing, extra or twice), then every file's bytes against
// its size and SHA-256, handed to a sink as they stream past.
namespace folvane {

// Where a restore writes the files. Each file is Begin, its bytes in order, then End with
// whether they matched the manifest; a false answer stops the reading.
class BackupSink {
 public:
  virtual ~BackupSink() = default;
  virtual bool Begin(const ManifestFile& file) = 0;
  virtual bool Write(std::string_view bytes) = 0;
  virtual bool End(bool matched) = 0;
};

struct BackupReading {
  BackupCheck check;
  // The sink answered false (its own failure is its to tell), or the user cancelled.
  bool stopped = false;
  bool cancelled = false;
};

// With a sink, no byte is handed to it unless the directory and the manifest passed.
BackupReading ReadBackup(FileAccess& files, const std::string& backupPath, const BackupProgress& progress,
                         BackupSink* sink);

}  // namespace folvane
