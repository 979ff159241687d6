/*
 * Turns backup faults into text for the user, in code page 936. DescribeFault maps each
 * BackupFaultKind to its text from backup_texts, and FaultList fills the kProblemLine pattern with
 * the fault's name, then that text, giving one CR LF-ended line per fault.
 */
#include "backup/backup.h"
#include "backup/backup_texts.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {

std::string DescribeFault(BackupFaultKind kind) {
  switch (kind) {
    case BackupFaultKind::Unreadable: return Cp936(backup_texts::kUnreadable);
    case BackupFaultKind::NotZip: return Cp936(backup_texts::kNotZip);
    case BackupFaultKind::NoManifest: return Cp936(backup_texts::kNoManifest);
    case BackupFaultKind::BadManifest: return Cp936(backup_texts::kBadManifest);
    case BackupFaultKind::Missing: return Cp936(backup_texts::kMissing);
    case BackupFaultKind::Extra: return Cp936(backup_texts::kExtra);
    case BackupFaultKind::Twice: return Cp936(backup_texts::kTwice);
    case BackupFaultKind::UnsafeName: return Cp936(backup_texts::kUnsafeName);
    case BackupFaultKind::Unsupported: return Cp936(backup_texts::kUnsupported);
    case BackupFaultKind::SizeWrong: return Cp936(backup_texts::kSizeWrong);
    case BackupFaultKind::HashWrong: return Cp936(backup_texts::kHashWrong);
  }
  // Reached only by a value that is none of the enumerators; it gives an empty text.
  return {};
}

std::string FaultList(const std::vector<BackupFault>& faults) {
  std::string list;
  std::string line = Cp936(backup_texts::kProblemLine);
  for (const BackupFault& fault : faults) {
    // Format gets the name first and the description second, the order the pattern must expect.
    list += Format(line.c_str(), fault.name.c_str(), DescribeFault(fault.kind).c_str()) + "\r\n";
  }
  return list;
}

}  // namespace folvane
