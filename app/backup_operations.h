#pragma once

#include <functional>
#include <optional>

#include "app/backup_commands.h"
#include "backup/backup.h"
#include "system/file_access.h"

namespace folvane {

// The backup's model behind the commands of the whole archive, on the program's Data.
BackupOperations ModelBackupOperations(FileAccess& files);

// The same over two views of Data: physical, its files as they lie on the disk, which a
// backup copies and a restore writes back; readable, the files as the readers see them,
// which the verification reads. asTheyLie, asked at each backup, gives the files when
// physical does not hold them under their own names (an encrypted archive); none: the
// backup of a plain Data.
using AsTheyLieNow = std::function<std::optional<FilesAsTheyLie>()>;
BackupOperations ModelBackupOperations(FileAccess& physical, FileAccess& readable, AsTheyLieNow asTheyLie);

}  // namespace folvane
