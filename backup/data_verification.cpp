/*
 * Checks every data file in the folder in place, reading and never writing: each file is opened,
 * sent by its name to the reader of its format, and read to its end, then the version store runs
 * its own check and its findings are mapped onto the same damage kinds. A Verifier holds the
 * running result, the byte counts for progress and a per-file flag for bytes that failed their
 * check. Run resets that flag before each file and turns any damage found with it set into
 * FailedCheck. The free functions make one Verifier per call and render the result as code page
 * 936 text.
 */
#include "backup/data_verification.h"

#include <algorithm>

#include "addressbook/address_book_file.h"
#include "backup/backup_files.h"
#include "backup/backup_texts.h"
#include "entry/entry_format.h"
#include "history/version_store.h"
#include "notebook/events_file.h"
#include "password/stored_password.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/format.h"
#include "system/owner_stamp.h"

namespace folvane {
namespace {

// Reads go through one buffer in steps of this size (1 MiB); it also caps how much of the password
// file is read.
constexpr std::size_t kReadStep = 1 << 20;
// The notebook's reader takes the file whole; this program's files stay far below it.
constexpr std::uint64_t kLargestEventsFile = 64ull << 20;

// Keeps what follows the last slash, so "Data/x.dat" gives "x.dat"; with no slash find_last_of
// gives npos, which plus one wraps to 0, so the whole string is kept.
std::string_view AfterSlash(std::string_view path) { return path.substr(path.find_last_of('/') + 1); }

// The store's check asks and tells nothing; the store wants an interface for its saves.
class Unasked final : public UserInterface {
 public:
  Answer Ask(Buttons, const std::string&) override { return Answer::Cancel; }
  void ShowFileError(const std::string&) override {}
};

// Maps each store finding to the damage kind shown for data files; the return after the switch
// covers a value outside the enumerators.
DataDamage DamageOf(StoreDamage::Problem problem) {
  switch (problem) {
    case StoreDamage::Problem::IndexDamaged: return DataDamage::Damaged;
    case StoreDamage::Problem::IndexWrongFormat: return DataDamage::WrongFormat;
    case StoreDamage::Problem::BlobMissing: return DataDamage::Missing;
    case StoreDamage::Problem::BlobWrongContent: return DataDamage::HashWrong;
    case StoreDamage::Problem::BlobUnreadable: return DataDamage::Unreadable;
  }
  return DataDamage::Damaged;
}

class Verifier {
 public:
  // Keeps references only, so the file access, clock, folder name and progress callback must
  // outlive Run.
  Verifier(FileAccess& files, Clock& clock, const std::string& dataFolder, const BackupProgress& progress)
      : files_(files), clock_(clock), dataFolder_(dataFolder), progress_(progress) {}

  // The data files one by one, then the version store as its own check reads it.
  DataVerification Run() {
    // All sizes are summed before any file is read, so progress has a total from the first step; a
    // file that cannot be opened or sized counts 0.
    std::vector<std::string> names = FilesToBackUp(files_, dataFolder_, false);
    for (const std::string& name : names) total_ += SizeOf(name);
    for (const std::string& name : names) {
      // The flag belongs to one file; without this reset, a failure in an earlier file would turn
      // later files' damage into FailedCheck.
      failedCheck_ = false;
      std::optional<DataDamage> damage = Check(name);
      // The flag alone reports nothing; it only changes the kind of a damage a check already
      // found, such as an Unreadable file whose read failed its check.
      if (damage && failedCheck_) damage = DataDamage::FailedCheck;
      ++result_.filesRead;
      if (damage) result_.problems.push_back({PathInFolder(dataFolder_, name), *damage});
      // On cancel, the problems found so far are returned and the version store is not checked.
      if (result_.cancelled) return result_;
    }
    Unasked unasked;
    StoreCheck store = VersionStore(files_, unasked, clock_).VerifyAll();
    // Each whole blob and each store finding counts as one file read.
    result_.filesRead += store.wholeBlobs + store.damage.size();
    for (const StoreDamage& damage : store.damage) result_.problems.push_back({damage.path, DamageOf(damage.problem)});
    return result_;
  }

 private:
  std::uint64_t SizeOf(const std::string& name) {
    auto opened = files_.OpenForReading(PathInFolder(dataFolder_, name), ReadSharing::ReadersAndWriters);
    if (!opened.ok()) return 0;
    auto size = opened.value()->Size();
    return size.ok() ? size.value() : 0;
  }

  std::optional<DataDamage> Check(const std::string& name) {
    auto opened = files_.OpenForReading(PathInFolder(dataFolder_, name), ReadSharing::ReadersAndWriters);
    // An open failure is Unreadable, and it is marked as a failed check when the platform's error
    // says the data was damaged.
    if (!opened.ok()) {
      failedCheck_ = IsDamagedData(opened.error());
      return DataDamage::Unreadable;
    }
    File& file = *opened.value();
    // Names are matched case-insensitively against the last part of each known file's path; any
    // other name is read as a container.
    if (EqualsFoldingAsciiCase(name, AfterSlash(kAddressBookFile))) return CheckAddressBook(file);
    if (EqualsFoldingAsciiCase(name, AfterSlash(kEventsFile))) return CheckEvents(file);
    if (EqualsFoldingAsciiCase(name, AfterSlash(kPasswordFile))) return CheckPassword(file);
    return CheckContainer(file);
  }

  // Every record's head through the entry's reader, then every record's bytes.
  std::optional<DataDamage> CheckContainer(File& file) {
    ContainerIndex index = ReadContainerIndex(file, MakeOwnerStamp());
    // A failed check met while reading the index is kept even when the verdict is Readable, though
    // Run uses it only when a damage follows.
    if (index.failedCheck) failedCheck_ = true;
    switch (index.verdict) {
      case ContainerVerdict::Readable: break;
      case ContainerVerdict::Damaged: return DataDamage::Damaged;
      case ContainerVerdict::WrongFormat: return DataDamage::WrongFormat;
      case ContainerVerdict::ForeignOwner: return DataDamage::ForeignOwner;
    }
    auto size = file.Size();
    if (!size.ok()) return DataDamage::Unreadable;
    for (const StoredRecord& record : index.records) {
      // A record whose stored size is more than the file holds for it is Damaged before any read
      // is tried, so a cut file reads as Damaged rather than Unreadable.
      if (AvailableData(record, size.value()) < record.head.storedSize) return DataDamage::Damaged;
      // Bytes are only read, not kept (null target), so a read error or a short read shows as
      // Unreadable.
      if (!ReadThrough(file, record.dataOffset, record.head.storedSize, nullptr)) return DataDamage::Unreadable;
      // A cancel inside ReadThrough ends the file with no damage reported for it.
      if (result_.cancelled) return std::nullopt;
    }
    return std::nullopt;
  }

  std::optional<DataDamage> CheckAddressBook(File& file) {
    std::optional<std::string> bytes = Whole(file, kLargestAddressBookFile);
    if (!bytes) return DataDamage::Unreadable;
    switch (DecodeAddressBook(*bytes, MakeOwnerStamp()).outcome) {
      case AddressBookRead::Whole: return std::nullopt;
      case AddressBookRead::WrongMagic: return DataDamage::WrongFormat;
      case AddressBookRead::ForeignStamp: return DataDamage::ForeignOwner;
      case AddressBookRead::Damaged: return DataDamage::Damaged;
    }
    return std::nullopt;
  }

  std::optional<DataDamage> CheckEvents(File& file) {
    std::optional<std::string> bytes = Whole(file, kLargestEventsFile);
    if (!bytes) return DataDamage::Unreadable;
    // The notebook's decoder takes the clock to place events in time; only its verdict is used
    // here.
    switch (DecodeEventsFile(*bytes, MakeOwnerStamp(), clock_).verdict) {
      case DecodedEvents::Verdict::Readable: return std::nullopt;
      case DecodedEvents::Verdict::Truncated: return DataDamage::Damaged;
      case DecodedEvents::Verdict::WrongMagic: return DataDamage::WrongFormat;
      case DecodedEvents::Verdict::ForeignOwner: return DataDamage::ForeignOwner;
    }
    return std::nullopt;
  }

  std::optional<DataDamage> CheckPassword(File& file) {
    std::optional<std::string> bytes = Whole(file, kReadStep);
    if (!bytes) return DataDamage::Unreadable;
    // Only the Damaged kind counts; every other kind of stored password passes.
    if (DecodeStoredPassword(*bytes).kind == StoredPassword::Kind::Damaged) return DataDamage::Damaged;
    return std::nullopt;
  }

  // The file whole, or none when it cannot be read or is larger than its reader takes
  // (the reader then says damaged, which a file of that size is).
  std::optional<std::string> Whole(File& file, std::uint64_t largest) {
    auto size = file.Size();
    // A size that cannot be read gives none, which each caller reports as Unreadable.
    if (!size.ok()) return std::nullopt;
    std::string bytes;
    if (!ReadThrough(file, 0, std::min(size.value(), largest), &bytes)) return std::nullopt;
    return bytes;
  }

  // Reads count bytes from offset in steps of at most kReadStep, appending them to into when it is
  // given, and returns false on a read error or on a step that returns fewer bytes than asked; 3
  // MiB plus 5 bytes reads as three 1 MiB steps and one step of 5.
  bool ReadThrough(File& file, std::uint64_t offset, std::uint64_t count, std::string* into) {
    buffer_.resize(kReadStep);
    for (std::uint64_t done = 0; done < count;) {
      std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(kReadStep, count - done));
      auto got = file.Read(offset + done, buffer_.data(), step);
      // Only an error the platform marks as damaged data raises the flag; other errors, such as
      // EIO, leave the damage its own kind.
      if (!got.ok() && IsDamagedData(got.error())) failedCheck_ = true;
      if (!got.ok() || got.value() != step) return false;
      if (into != nullptr) into->append(buffer_.data(), step);
      done += step;
      done_ += step;
      // The total is kept at least at what has been read, since a file may grow after it was
      // sized; a false answer sets cancelled and returns true, so callers look at that flag.
      if (progress_ && !progress_(done_, std::max(total_, done_))) {
        result_.cancelled = true;
        return true;
      }
    }
    return true;
  }

  FileAccess& files_;
  Clock& clock_;
  const std::string& dataFolder_;
  const BackupProgress& progress_;
  DataVerification result_;
  // Reused across all reads and sized to one step.
  std::vector<char> buffer_;
  // Bytes of all data files as sized at the start, and bytes read so far across all of them.
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  // The file checked now gave bytes that failed their check.
  bool failedCheck_ = false;
};

}  // namespace

// A new Verifier per call, so the counts and the result start empty.
DataVerification VerifyAllData(FileAccess& files, Clock& clock, const std::string& dataFolder,
                               const BackupProgress& progress) {
  return Verifier(files, clock, dataFolder, progress).Run();
}

// Each kind's text comes from the backup texts in code page 936; a value outside the enumerators
// gives an empty string.
std::string DescribeDamage(DataDamage damage) {
  switch (damage) {
    case DataDamage::Unreadable: return Cp936(backup_texts::kDamageUnreadable);
    case DataDamage::WrongFormat: return Cp936(backup_texts::kDamageWrongFormat);
    case DataDamage::Damaged: return Cp936(backup_texts::kDamageDamaged);
    case DataDamage::ForeignOwner: return Cp936(backup_texts::kDamageForeignOwner);
    case DataDamage::HashWrong: return Cp936(backup_texts::kDamageHashWrong);
    case DataDamage::Missing: return Cp936(backup_texts::kDamageMissing);
    case DataDamage::FailedCheck: return Cp936(backup_texts::kDamageFailedCheck);
  }
  return {};
}

std::string VerificationReport(const DataVerification& verification) {
  // A whole result gives the one line only, with no line end.
  if (verification.whole()) return Cp936(backup_texts::kAllWhole);
  std::string report;
  // A cancelled check starts with a line saying so, followed by whatever was found before the
  // cancel.
  if (verification.cancelled) report = Cp936(backup_texts::kVerificationCancelled) + "\r\n";
  std::string line = Cp936(backup_texts::kProblemLine);
  for (const DataProblem& problem : verification.problems) {
    // The problem line's format takes the file name and then the damage text, and each line ends
    // in CR LF.
    report += Format(line.c_str(), problem.name.c_str(), DescribeDamage(problem.damage).c_str()) + "\r\n";
  }
  return report;
}

}  // namespace folvane
