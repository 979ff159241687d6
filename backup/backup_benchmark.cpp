// The backup and the restore of a whole program folder, as whole processes: the script
// (scripts/run-benchmarks.sh) times this program beside 7z on the same folder. Built
// natively and, for the figures under Wine, with mingw.
//   backup_benchmark backup PROGRAM_FOLDER ZIP    writes ZIP from PROGRAM_FOLDER/Data
//   backup_benchmark restore PROGRAM_FOLDER ZIP   restores ZIP into PROGRAM_FOLDER/Data
//   backup_benchmark check PROGRAM_FOLDER ZIP     only checks ZIP (reading and hashing)
// Paths are code page 936 (ASCII in the script).
#include <cstdio>
#include <string>

#include "backup/backup.h"
#include "system/clock.h"
#include "system/file_access.h"
#include "system/owner_stamp.h"
#ifndef _WIN32
#include "tests/support/slash_file_access.h"
#endif

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s backup|restore|check PROGRAM_FOLDER ZIP\n", argv[0]);
    return 2;
  }
  std::string command = argv[1];
#ifdef _WIN32
  folvane::FileAccess& files = folvane::SystemFileAccess();
#else
  // The model names files "Data\\x.dpg" as Windows does.
  folvane::SlashFileAccess slashes;
  folvane::FileAccess& files = slashes;
#endif
  std::string zip = argv[3];
  if (!files.SetWorkingDirectory(argv[2])) {
    std::fprintf(stderr, "cannot enter %s\n", argv[2]);
    return 1;
  }
  if (command == "backup") {
    folvane::BackupOutcome outcome = folvane::WriteBackup(files, folvane::SystemClock(), {"Data", false, zip, {}});
    if (outcome.status != folvane::BackupStatus::Written) {
      std::fprintf(stderr, "backup failed at %s: %u\n", outcome.failedPath.c_str(), outcome.error.code);
      return 1;
    }
    return 0;
  }
  if (command == "check") {
    folvane::BackupCheck check = folvane::CheckBackup(files, zip, {});
    if (!check.ok()) {
      std::fprintf(stderr, "check failed:\n%s", folvane::FaultList(check.faults).c_str());
      return 1;
    }
    return 0;
  }
  if (command == "restore") {
    folvane::OwnerStamp stamp = folvane::MakeOwnerStamp();
    folvane::RestoreOutcome outcome =
        folvane::RestoreBackup(files, folvane::SystemClock(), {zip, "Data", folvane::OwnStamps{{stamp}, stamp}, {}});
    if (outcome.status != folvane::RestoreStatus::Restored) {
      std::fprintf(stderr, "restore failed at %s: %u\n%s", outcome.failedPath.c_str(), outcome.error.code,
                   folvane::FaultList(outcome.check.faults).c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "unknown command %s\n", command.c_str());
  return 2;
}
