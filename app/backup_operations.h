#pragma once

#include "app/backup_commands.h"
#include "system/file_access.h"

namespace folvane {

// The backup's model behind the commands of the whole archive, on the program's Data.
BackupOperations ModelBackupOperations(FileAccess& files);

}  // namespace folvane
