#pragma once

#include "app/backup_commands.h"
#include "vault/vault_file_access.h"

namespace folvane {

// The commands of the whole archive on the program's Data through its vault. A plain
// archive is backed up, restored and verified as ever. An encrypted one is backed up as
// its files lie, sealed, with both copies of its key header and of its index: the
// backup is encrypted as the archive is, and opens with the password the archive had
// then. The restore writes those files back as they are; the verification reads every
// entry through the vault and names a damaged one by its own name.
BackupOperations VaultBackupOperations(VaultFileAccess& vault);

}  // namespace folvane
