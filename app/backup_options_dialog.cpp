#include "app/backup_options_dialog.h"

#include "resources/resource_ids.h"

namespace folvane {

BackupOptions::BackupOptions() : Dialog(IDD_BACKUP_OPTIONS) {}

bool BackupOptions::OnInit() {
  CheckItem(IDC_BACKUP_VERSIONS, withVersions);
  return true;
}

void BackupOptions::OnOK() {
  withVersions = IsItemChecked(IDC_BACKUP_VERSIONS);
  End(IDOK);
}

}  // namespace folvane
