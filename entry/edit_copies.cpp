/*
 * Handles edit copies left in the copies folder by an earlier run. FindLeftCopies walks one folder
 * per entry and reads each copy's time and size, plus the entry's container records, without
 * opening the entry. It deletes copies whose time equals the stored record's and remembers the
 * rest in kept_. Apply carries out the user's choice for each copy: saves are grouped per entry
 * into one close, and the others are discarded, exported or kept. It then removes emptied folders
 * and lists copies that stayed behind though not kept. Clear removes everything under the copies
 * folder except what kept_ holds, and Kept and Release look up or drop single paths in kept_.
 */
#include "entry/edit_copies.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "entry/entry_format.h"
#include "entry/entry_package.h"
#include "entry/entry_texts.h"
#include "entry/file_row_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_names.h"
#include "system/file_writer.h"
#include "system/format.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

// One MiB buffer for Export's copy.
constexpr std::size_t kCopyChunk = 1 << 20;

// The names in a folder, sorted; a link is never among them.
std::vector<std::string> SortedNames(FileAccess& files, const std::string& folder, bool folders) {
  // Entries ".", ".." and links are skipped, as are items of the other kind, files or folders.
  // Sorting gives entries and copies a fixed order.
  std::vector<std::string> names;
  for (const FolderItem& item : files.List(folder + "\\*.*")) {
    if (item.name == "." || item.name == ".." || item.link || item.folder != folders) continue;
    names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The entry's container as the start finds it, read without a word to the user.
// Opening the entry itself would create a missing container and report a refused one,
// neither of which the user asked for at start.
struct EntryRecords {
  // A missing container gives `{}`, which reads as Gone with no records.
  CopyEntry state = CopyEntry::Gone;
  std::vector<StoredRecord> records;
};

EntryRecords ReadRecordsQuietly(FileAccess& files, UserInterface& ui, const std::string& entry) {
  RestoreProgramFolder(files, ui);
  if (!files.Exists(ContainerPath(entry))) return {};
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(ContainerPath(entry), ReadSharing::ReadersAndWriters);
  // An unopenable container or one whose index is not Readable becomes Unreadable, which
  // CopyAllows treats as barring Save.
  if (!opened.ok()) return {CopyEntry::Unreadable, {}};
  ContainerIndex index = ReadContainerIndex(*opened.value(), MachineForFiles());
  if (index.verdict != ContainerVerdict::Readable) return {CopyEntry::Unreadable, {}};
  return {CopyEntry::There, std::move(index.records)};
}

// Finds the first record whose name equals exactly, using std::string comparison. The pointer is
// valid only while `records` lives.
const StoredRecord* FindRecord(const std::vector<StoredRecord>& records, const std::string& name) {
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const StoredRecord& record) { return record.head.name == name; });
  return found == records.end() ? nullptr : &*found;
}

// Opened as "保存文件更改" opens a copy: one that an editor still holds open for writing
// is still being edited, and its time says nothing yet.
LeftCopy ReadCopy(FileAccess& files, const std::string& entry, const std::string& name, CopyEntry state) {
  // Starts with zero time and size and not readable. Every failure returns it that way, so
  // StateText shows it as in use.
  LeftCopy copy{entry, name, 0, 0, state, false};
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(CopyPathOf(entry, name), ReadSharing::ReadersOnly);
  if (!opened.ok()) return copy;
  FileResult<FileTime> time = opened.value()->LastWriteTime();
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (!time.ok() || !size.ok()) return copy;
  copy.writeTime = time.value();
  copy.size = size.value();
  copy.readable = true;
  return copy;
}

std::string PathOf(const LeftCopy& copy) { return CopyPathOf(copy.entry, copy.file); }

// An unreadable copy always shows as in use. Otherwise, an Unreadable entry wins, and an empty
// copy shows as empty whether or not its entry is there.
const char* StateText(const LeftCopy& copy) {
  if (!copy.readable) return entry_texts::kLeftCopyInUse;
  switch (copy.entryState) {
    case CopyEntry::There: break;
    case CopyEntry::Gone: return copy.size == 0 ? entry_texts::kLeftCopyEmpty : entry_texts::kLeftEntryGone;
    case CopyEntry::Unreadable: return entry_texts::kLeftEntryUnreadable;
  }
  return copy.size == 0 ? entry_texts::kLeftCopyEmpty : entry_texts::kLeftEntryThere;
}

const char* ChoiceText(const LeftCopy& copy, CopyChoice choice) {
  switch (choice) {
    case CopyChoice::Save:
      // For a Gone entry, a save makes a new entry, so the choice reads differently.
      return copy.entryState == CopyEntry::Gone ? entry_texts::kChoiceSaveAsNewEntry : entry_texts::kChoiceSave;
    case CopyChoice::Discard: return entry_texts::kChoiceDiscard;
    case CopyChoice::Keep: return entry_texts::kChoiceKeep;
    case CopyChoice::Export: return entry_texts::kChoiceExport;
  }
  // Reached only for a value outside the enum.
  return "";
}

}  // namespace

// Save is allowed for a Gone entry but not an Unreadable one, and never for an empty or unreadable
// copy.
bool CopyAllows(const LeftCopy& copy, CopyChoice choice) {
  switch (choice) {
    case CopyChoice::Save: return copy.readable && copy.size > 0 && copy.entryState != CopyEntry::Unreadable;
    case CopyChoice::Export: return copy.readable;
    case CopyChoice::Discard:
    case CopyChoice::Keep: return true;
  }
  return false;
}

// A readable empty copy with its entry there cannot be saved, so it defaults to Discard. An
// unreadable copy defaults to Keep.
CopyChoice FirstChoice(const LeftCopy& copy) {
  if (CopyAllows(copy, CopyChoice::Save)) return CopyChoice::Save;
  if (copy.readable && copy.size == 0) return CopyChoice::Discard;
  return CopyChoice::Keep;
}

// The time cell stays empty for an unreadable copy, whose writeTime is 0.
std::vector<std::string> LeftCopyRowTexts(const LeftCopy& copy, CopyChoice choice) {
  return {copy.entry, copy.file, copy.readable ? FileTimeText(copy.writeTime) : std::string(), Cp936(StateText(copy)),
          Cp936(ChoiceText(copy, choice))};
}

EditCopies::EditCopies(FileAccess& files, UserInterface& ui) : files_(files), ui_(ui) {}

// A Tmp that is itself a link is not ours to look into.
std::vector<LeftCopy> EditCopies::FindLeftCopies() {
  std::vector<LeftCopy> found;
  if (IsLinkAt(files_, kCopiesFolder)) return found;
  for (const std::string& entry : SortedNames(files_, kCopiesFolder, true)) {
    // Folders whose names are not the program's own plain file names are not looked into.
    if (IsOwnPlainFileName(entry)) FindInEntryFolder(entry, found);
  }
  files_.RemoveFolder(kCopiesFolder);
  return found;
}

void EditCopies::FindInEntryFolder(const std::string& entry, std::vector<LeftCopy>& found) {
  const std::string folder = CopiesFolderOf(entry);
  std::vector<std::string> names = SortedNames(files_, folder, false);
  names.erase(
      std::remove_if(names.begin(), names.end(), [](const std::string& name) { return !IsOwnPlainFileName(name); }),
      names.end());
  // The container is read only when the folder holds a copy.
  if (!names.empty()) {
    const EntryRecords container = ReadRecordsQuietly(files_, ui_, entry);
    for (const std::string& name : names) {
      LeftCopy copy = ReadCopy(files_, entry, name, container.state);
      const StoredRecord* stored = FindRecord(container.records, name);
      // A copy whose last-write time equals the stored record's is removed and never reported. It
      // goes neither to kept_ nor to `found`.
      if (copy.readable && stored && stored->head.writeTime == copy.writeTime) {
        Discard(copy);
        continue;
      }
      // Every other copy is recorded in kept_ until a later step removes it.
      kept_.insert(PathOf(copy));
      found.push_back(std::move(copy));
    }
  }
  files_.RemoveFolder(folder);
}

void EditCopies::Apply(const std::vector<LeftCopy>& copies, const std::vector<CopyDecision>& decisions) {
  // Grouping by entry lets each entry be opened and closed once, in the map's order of entry
  // names.
  std::map<std::string, std::vector<const LeftCopy*>> saved;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    const LeftCopy& copy = copies[i];
    // A missing decision takes CopyDecision's default. A choice the copy does not allow becomes
    // Keep; for example, Save on an unreadable copy is kept.
    CopyDecision decision = i < decisions.size() ? decisions[i] : CopyDecision{};
    if (!CopyAllows(copy, decision.choice)) decision.choice = CopyChoice::Keep;
    switch (decision.choice) {
      case CopyChoice::Save: saved[copy.entry].push_back(&copy); break;
      case CopyChoice::Discard:
        // The path leaves kept_ only when the removal succeeded, so a failed discard is listed at
        // the end.
        if (Discard(copy)) kept_.erase(PathOf(copy));
        break;
      case CopyChoice::Export:
        // The copy is removed only after a successful export.
        if (Export(copy, decision.exportPath) && Discard(copy)) kept_.erase(PathOf(copy));
        break;
      case CopyChoice::Keep: break;
    }
  }
  // Saves run after every other choice has been carried out.
  for (const auto& [entry, entryCopies] : saved) Save(entry, entryCopies);

  std::string notDone;
  std::set<std::string> folders;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    folders.insert(CopiesFolderOf(copies[i].entry));
    // This checks the decision as given, so a copy whose choice was turned into Keep above is
    // still listed when it stays in kept_.
    bool kept = i < decisions.size() && decisions[i].choice == CopyChoice::Keep;
    if (!kept && kept_.count(PathOf(copies[i]))) notDone.append("\n").append(PathOf(copies[i]));
  }
  // The folder of each copy's entry is tried, then the copies folder itself.
  for (const std::string& folder : folders) files_.RemoveFolder(folder);
  files_.RemoveFolder(kCopiesFolder);
  if (!notDone.empty()) ui_.Notice(Cp936(entry_texts::kLeftCopiesNotDone) + notDone);
}

// The copies go in as opened files that changed: one save of the entry takes them all,
// with the same crash-safe write as "保存文件更改", and says which of them it stored. An
// entry that is gone is made anew under its old name.
void EditCopies::Save(const std::string& entry, const std::vector<const LeftCopy*>& copies) {
  std::unique_ptr<EntryPackage> package = EntryPackage::OpenEntry(entry, files_, ui_);
  package->KeepHistoryIn(history_);
  for (const LeftCopy* copy : copies) package->RecordOpened(copy->file);
  SaveOutcome outcome = package->CloseEntry();
  // A copy is removed only when the save was written and its name is among those stored. Any other
  // copy stays in kept_ and is named in the notice.
  for (const LeftCopy* copy : copies) {
    bool stored =
        outcome.written && std::find(outcome.stored.begin(), outcome.stored.end(), copy->file) != outcome.stored.end();
    if (stored && Discard(*copy)) kept_.erase(PathOf(*copy));
  }
}

bool EditCopies::Discard(const LeftCopy& copy) { return files_.RemoveTree(PathOf(copy)).ok(); }

// Written beside the target and put in its place in one step: a failure leaves the file
// the user picked as it was. The export carries the copy's own last-write time.
bool EditCopies::Export(const LeftCopy& copy, const std::string& target) {
  const std::string path = PathOf(copy);
  // Shows the copy's path and the system's message, and returns false so each failure can return
  // it directly.
  auto report = [&](const FileError& error) {
    ui_.Notice(Format(Cp936(entry_texts::kLeftCopyNotExported).c_str(), path.c_str()) + "\n" +
               files_.ErrorMessage(error));
    return false;
  };
  FileResult<std::unique_ptr<File>> source = files_.OpenForReading(path, ReadSharing::ReadersOnly);
  if (!source.ok()) return report(source.error());
  // An existing target is refused when either file's identity cannot be read, or when both are the
  // same file. Writing over the copy would destroy the bytes being read.
  if (files_.Exists(target)) {
    FileResult<std::unique_ptr<File>> existing = files_.OpenForReading(target, ReadSharing::ReadersAndWriters);
    FileResult<FileIdentity> targetIdentity = existing.ok() ? existing.value()->Identity() : existing.error();
    FileResult<FileIdentity> sourceIdentity = source.value()->Identity();
    if (!targetIdentity.ok() || !sourceIdentity.ok() || targetIdentity.value() == sourceIdentity.value()) {
      ui_.Notice(Cp936(entry_texts::kExportTargetIsCopy));
      return false;
    }
  }
  FileResult<std::uint64_t> size = source.value()->Size();
  if (!size.ok()) return report(size.error());
  std::vector<std::uint8_t> buffer(kCopyChunk);
  // The bytes go to target + ".new". CommitReplacing reports any failure of the write, and then
  // returns before the time is set.
  FileWriter out(files_, target + ".new");
  out.Copy(*source.value(), 0, size.value(), buffer);
  // The source is closed before the commit replaces the target.
  source.value()->Close();
  FileStatus committed = CommitReplacing(files_, out, target);
  if (!committed.ok()) return report(committed.error());
  files_.SetLastWriteTime(target, copy.writeTime);
  return true;
}

// A folder of a kept copy is walked; everything else goes whole. A Tmp that has become
// a link goes as the link.
void EditCopies::Clear() {
  // With nothing in kept_, no walk is needed.
  if (kept_.empty() || IsLinkAt(files_, kCopiesFolder)) {
    files_.RemoveTree(kCopiesFolder);
    return;
  }
  for (const FolderItem& item : files_.List(std::string(kCopiesFolder) + "\\*.*")) {
    if (item.name == "." || item.name == "..") continue;
    const std::string path = CopiesFolderOf(item.name);
    // kept_ is sorted, so the first key not below "path\" starts with that prefix exactly when the
    // folder holds a kept copy. For example, with kept key "P\a.txt", the lookup on "P\" lands on
    // it and matches. The trailing separator keeps a sibling such as "P2" from counting.
    auto holdsKept = [&] {
      auto next = kept_.lower_bound(path + "\\");
      return next != kept_.end() && next->compare(0, path.size() + 1, path + "\\") == 0;
    };
    // Plain files, links and folders without a kept copy go whole.
    if (!item.folder || item.link || !holdsKept()) {
      files_.RemoveTree(path);
      continue;
    }
    // Inside a folder holding kept copies, only the paths missing from kept_ are removed.
    for (const FolderItem& inner : files_.List(path + "\\*.*")) {
      if (inner.name == "." || inner.name == "..") continue;
      const std::string innerPath = path + "\\" + inner.name;
      if (!kept_.count(innerPath)) files_.RemoveTree(innerPath);
    }
    files_.RemoveFolder(path);
  }
  files_.RemoveFolder(kCopiesFolder);
}

// The path is built the same way as in FindInEntryFolder, so a lookup matches what was recorded
// there.
bool EditCopies::Kept(const std::string& entry, const std::string& file) const {
  return kept_.count(CopyPathOf(entry, file)) > 0;
}

// Once released, the copy is no longer spared by Clear.
void EditCopies::Release(const std::string& entry, const std::string& file) { kept_.erase(CopyPathOf(entry, file)); }

}  // namespace folvane
