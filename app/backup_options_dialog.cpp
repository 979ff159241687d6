/*
 * Puts the two option fields into their check boxes when the dialog opens, and reads them back
 * only on OK, before ending with IDOK.
 */
#include "app/backup_options_dialog.h"

#include "resources/resource_ids.h"

namespace folvane {

BackupOptions::BackupOptions() : Dialog(IDD_BACKUP_OPTIONS) {}

bool BackupOptions::OnInit() {
  CheckItem(IDC_BACKUP_VERSIONS, withVersions);
  CheckItem(IDC_BACKUP_DAILY, daily);
  return true;
}

void BackupOptions::OnOK() {
  withVersions = IsItemChecked(IDC_BACKUP_VERSIONS);
  daily = IsItemChecked(IDC_BACKUP_DAILY);
  End(IDOK);
}

}  // namespace folvane
