#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "system/clock.h"
#include "system/file_access.h"

// The check of every data file in place (校验全部资料): every container read record by
// record, the address book, the notebook, the password and the version store (its index,
// and every version it names against its hash). It reads and never writes, so it may run
// while the program works. The version store is the one in Data\History.
namespace folvane {

enum class DataDamage {
  // The file cannot be opened or read to its end.
  Unreadable,
  // Not of its format (a wrong magic, a file of another kind under that name).
  WrongFormat,
  // Of its format, but cut short or with a record that does not fit.
  Damaged,
  // Written on another computer: the program refuses it until it is taken over.
  ForeignOwner,
  // A stored version whose bytes no longer match the hash it is kept under.
  HashWrong,
  // A stored version that the store's index names and that is not there.
  Missing,
  // Bytes that fail their check as they are read: a sealed file of an encrypted archive
  // that does not authenticate (flipped, cut, swapped), or a disk's damaged sector.
  FailedCheck,
};

struct DataProblem {
  // The file's path under the program folder ("Data\\x.dpg"), code page 936.
  std::string name;
  DataDamage damage = DataDamage::Unreadable;
};

struct DataVerification {
  std::vector<DataProblem> problems;
  // Files read in all, the damaged ones included.
  std::uint64_t filesRead = 0;
  // The progress callback answered false; what was found so far is in problems.
  bool cancelled = false;
  bool whole() const { return problems.empty() && !cancelled; }
};

// The clock serves the notebook's reader, which places each event in time as it reads.
DataVerification VerifyAllData(FileAccess& files, Clock& clock, const std::string& dataFolder,
                               const BackupProgress& progress);

// The text of one damage, and the report for the window: one line per problem (name and
// what is wrong), or the one line that everything is whole. Code page 936.
std::string DescribeDamage(DataDamage damage);
std::string VerificationReport(const DataVerification& verification);

}  // namespace folvane
