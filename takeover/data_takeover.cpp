/*
 * Finds the data files of a folder whose owner stamp this machine's readers refuse, asks whether
 * to take them over, and restamps them. A scan first builds its candidates: each entry in the
 * folder listing, unless the scope leaves them out, and then the address book and the notebook.
 * OwnerOf reads only the header of each candidate, and Refused decides whether it is kept.
 * RestampFiles hands each found file to RestampFile with one shared buffer and gathers a
 * TakeOverReport, which TakeOverFailures turns into one message. OfferTakeOverOf joins the scan's
 * result, the question, the restamp and that message, in that order. A hex SHA-256 of the written
 * stamp, kept in the settings, lets an encrypted archive skip rescanning its containers on the
 * same machine.
 */
#include "takeover/data_takeover.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "addressbook/address_book_file.h"
#include "catalogue/entry_catalogue.h"
#include "entry/entry_format.h"
#include "notebook/events_file.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/format.h"
#include "system/restamp.h"
#include "system/stamped_header.h"
#include "takeover/takeover_texts.h"

namespace folvane {
namespace {

// The magic each reader expects at offset 0. OwnerOf and RestampFile both compare the first
// kMagicSize bytes of a file against it. The switch names every kind, so the empty view after it
// is reached only for a value outside the enum.
std::string_view MagicOf(DataFileKind kind) {
  switch (kind) {
    case DataFileKind::Entry: return kContainerMagic;
    case DataFileKind::AddressBook: return std::string_view(kAddressBookMagic, kMagicSize);
    case DataFileKind::Notebook: return std::string_view(kEventsMagic, kMagicSize);
  }
  return {};
}

// The address book and the notebook are named "Data/<name>" by their readers; in another
// folder they keep their names.
std::string InFolder(const std::string& dataFolder, std::string_view readersPath) {
  // Keeps what follows the first '/': for a reader's path "Data/x" and the folder "Backup", the
  // result is "Backup/x". Without a '/', find gives npos and npos + 1 wraps to 0, so the whole
  // path is kept.
  std::string_view name = readersPath.substr(readersPath.find('/') + 1);
  return dataFolder + "/" + std::string(name);
}

// How a header's stamp relates to this run: one of its local stamps, all zeros, some other stamp,
// or no readable header with the expected magic.
enum class Owner { Local, Zero, Foreign, NotStamped };

// Reads the magic and the stamp only, also of a container of gigabytes.
Owner OwnerOf(FileAccess& files, const std::string& path, std::string_view magic, const OwnStamps& stamps) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  // A file that cannot be opened counts as unstamped and is never listed. This includes an absent
  // address book or notebook.
  if (!opened.ok()) return Owner::NotStamped;
  std::string header(kStampedHeaderSize, '\0');
  FileResult<std::size_t> read = opened.value()->Read(0, header.data(), header.size());
  // A short read (a file cut inside its stamp) or another format's magic also gives NotStamped,
  // because a new stamp would not make such a file readable.
  if (!read.ok() || read.value() < header.size() || header.compare(0, kMagicSize, magic) != 0) {
    return Owner::NotStamped;
  }
  OwnerStamp stamp{};
  // The stamp is every header byte after the magic. The copy relies on the header holding no more
  // bytes after the magic than a stamp has.
  std::copy(header.begin() + kMagicSize, header.end(), stamp.begin());
  // Local is tested before zero, so a run that counts the zero stamp among its local ones reads
  // such a file as Local.
  if (stamps.IsLocal(stamp)) return Owner::Local;
  if (stamp == kZeroStamp) return Owner::Zero;
  return Owner::Foreign;
}

// A container with the zero stamp is an exported entry, which every machine opens; the
// address book and the notebook open only with a local stamp.
bool Refused(DataFileKind kind, Owner owner) {
  // NotStamped and Local are never refused, so an unreadable file stays out of the take-over.
  if (owner == Owner::Foreign) return true;
  return owner == Owner::Zero && kind != DataFileKind::Entry;
}

}  // namespace

bool OwnStamps::IsLocal(const OwnerStamp& stamp) const {
  return std::find(local.begin(), local.end(), stamp) != local.end();
}

std::optional<OwnStamps> OwnStampsOf(const MachineStamps& machine) {
  // Pending and NoSerial both fail the state test. Only a Known machine with a nonzero written
  // stamp copies its local list and written stamp.
  if (machine.state != MachineStamps::State::Known || machine.written == kZeroStamp) return std::nullopt;
  return OwnStamps{machine.local, machine.written};
}

std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps) {
  // NoProgress is handed through, and the next overload adds the scope Everything.
  NoProgress unwatched;
  return FindForeignFiles(files, dataFolder, stamps, unwatched);
}

std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                       Progress& progress) {
  return FindForeignFiles(files, dataFolder, stamps, progress, ScanScope::Everything);
}

std::vector<DataFile> FindForeignFiles(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                       Progress& progress, ScanScope scope) {
  // Returns before any file is opened, so nothing is read when the stamp to give is zero.
  if (stamps.written == kZeroStamp) return {};
  std::vector<DataFile> candidates;
  if (scope == ScanScope::Everything) {
    // Entries come first, in the listing's order. The address book and the notebook are appended
    // after them whether present or not, since OwnerOf drops an absent one.
    for (const FolderItem& item : files.List(dataFolder + "\\*")) {
      // A link is not written through: its place would get a plain file.
      if (item.link || !IsEntryFile(item.name, item.folder)) continue;
      candidates.push_back({DataFileKind::Entry, dataFolder + "\\" + item.name});
    }
  }
  candidates.push_back({DataFileKind::AddressBook, InFolder(dataFolder, kAddressBookFile)});
  candidates.push_back({DataFileKind::Notebook, InFolder(dataFolder, kEventsFile)});

  std::vector<DataFile> found;
  // Cancellation is checked before each candidate, so a stop after k steps leaves k files
  // examined. With Cancelled true once two steps are recorded, files 0 and 1 are read and the scan
  // returns what they gave. No closing Advance(total, total) is sent here.
  for (std::size_t i = 0; i < candidates.size() && !progress.Cancelled(); ++i) {
    progress.Advance(i, candidates.size());
    DataFile& file = candidates[i];
    if (Refused(file.kind, OwnerOf(files, file.path, MagicOf(file.kind), stamps))) found.push_back(std::move(file));
  }
  return found;
}

namespace {

std::string MachineDigestOf(const OwnerStamp& written) {
  std::optional<Sha256Digest> digest =
      Sha256Of(std::string_view(reinterpret_cast<const char*>(written.data()), written.size()));
  return digest ? HexOfDigest(*digest) : std::string();
}

}  // namespace

ScanScope ScopeOfEncryptedScan(const Settings& settings, const OwnerStamp& written, bool takenIn) {
  const std::string digest = MachineDigestOf(written);
  // A missing setting compares unequal to the digest. So the first run, a run on another disk, a
  // run after an intake and a run without a digest all scan Everything. Only a stored digest equal
  // to this stamp's narrows the scan.
  if (takenIn || digest.empty() || settings.Get(kScannedMachineKey) != digest) return ScanScope::Everything;
  return ScanScope::AddressBookAndNotebook;
}

void RememberScannedMachine(Settings& settings, const OwnerStamp& written) {
  // With no digest nothing is stored, so the next start scans everything again.
  if (std::string digest = MachineDigestOf(written); !digest.empty()) settings.Set(kScannedMachineKey, digest);
}

std::string TakeOverQuestion(const std::vector<DataFile>& found) {
  // Counts each kind within found, in any order. The parts below always follow the order entries,
  // address book, notebook.
  const auto count = [&found](DataFileKind kind) {
    return std::count_if(found.begin(), found.end(), [kind](const DataFile& file) { return file.kind == kind; });
  };
  std::vector<std::string> parts;
  // Only the entries carry their count in the text; the address book and the notebook are named
  // once when present. For example, 12 entries and the notebook give two parts, and the total
  // passed below is 13.
  if (auto entries = count(DataFileKind::Entry)) {
    parts.push_back(Format(Cp936(takeover_texts::kEntries).c_str(), static_cast<int>(entries)));
  }
  if (count(DataFileKind::AddressBook)) parts.push_back(Cp936(takeover_texts::kAddressBook));
  if (count(DataFileKind::Notebook)) parts.push_back(Cp936(takeover_texts::kNotebook));
  std::string what;
  for (const std::string& part : parts) {
    // The separator goes only between parts, never before the first.
    if (!what.empty()) what += Cp936(takeover_texts::kListSeparator);
    what += part;
  }
  return Format(Cp936(takeover_texts::kQuestion).c_str(), static_cast<int>(found.size()), what.c_str());
}

TakeOverReport RestampFiles(FileAccess& files, const std::vector<DataFile>& found, const OwnerStamp& written,
                            Progress& progress) {
  TakeOverReport report;
  // One buffer of 1 << 20 = 1,048,576 bytes serves every file, so a larger container is copied
  // through it in several passes.
  std::vector<std::uint8_t> buffer(1 << 20);
  for (std::size_t i = 0; i < found.size(); ++i) {
    // Checked before each file: a cancel leaves the current file and all later ones untouched and
    // skips the closing step. With Cancelled true after two steps, files 0 and 1 are restamped and
    // the report is marked cancelled.
    if (progress.Cancelled()) {
      report.cancelled = true;
      break;
    }
    progress.Advance(i, found.size());
    RestampResult result = RestampFile(files, found[i].path, MagicOf(found[i].kind), written, buffer);
    switch (result.outcome) {
      case RestampOutcome::Restamped: report.restamped.push_back(found[i].path); break;
      case RestampOutcome::Failed: report.failed.push_back({found[i].path, result.error}); break;
      // Changed since the scan into something that is no data file of ours: nothing to do.
      case RestampOutcome::NotStamped: break;
    }
  }
  // Closes the count at total of total, so five files end at (5, 5).
  if (!report.cancelled) progress.Advance(found.size(), found.size());
  return report;
}

TakeOverReport RestampDataFolder(FileAccess& files, const std::string& dataFolder, const OwnStamps& stamps,
                                 Progress& progress) {
  // The scan runs with NoProgress and scope Everything, so the progress given sees only the
  // restamp steps.
  return RestampFiles(files, FindForeignFiles(files, dataFolder, stamps), stamps.written, progress);
}

std::string TakeOverFailures(FileAccess& files, const TakeOverReport& report) {
  if (report.failed.empty()) return {};
  std::string message = Cp936(takeover_texts::kNotTakenOver);
  for (const FailedTakeOver& failed : report.failed) {
    // Each failure adds its path and, on an indented line, the system's message, all joined by
    // CRLF. The text closes with kAskAgain.
    message += "\r\n" + failed.path + "\r\n    " + files.ErrorMessage(failed.error);
  }
  return message + "\r\n" + Cp936(takeover_texts::kAskAgain);
}

TakeOverAnswer OfferTakeOver(FileAccess& files, UserInterface& ui, const OwnStamps& stamps, Progress& progress) {
  // Scans kDataFolder in full, without progress, then offers what it found.
  return OfferTakeOverOf(files, ui, FindForeignFiles(files, kDataFolder, stamps), stamps.written, progress);
}

TakeOverAnswer OfferTakeOverOf(FileAccess& files, UserInterface& ui, const std::vector<DataFile>& found,
                               const OwnerStamp& written, Progress& progress) {
  // An empty list returns without any question.
  if (found.empty()) return TakeOverAnswer::NothingFound;
  // Any answer other than Yes writes nothing. The files stay foreign, so the next start finds and
  // asks again.
  if (ui.Ask(Buttons::YesNo, TakeOverQuestion(found)) != Answer::Yes) return TakeOverAnswer::Declined;
  TakeOverReport report = RestampFiles(files, found, written, progress);
  // Finished comes before the failure notice so the message does not appear under the progress
  // window. It is called even when nothing failed.
  progress.Finished();
  if (std::string failures = TakeOverFailures(files, report); !failures.empty()) ui.Notice(failures);
  // Returned after Yes whatever the report holds, including failures or a cancel.
  return TakeOverAnswer::TakenOver;
}

}  // namespace folvane
