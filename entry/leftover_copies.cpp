#include "entry/leftover_copies.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "entry/entry_format.h"
#include "entry/entry_package.h"
#include "entry/entry_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_names.h"
#include "system/format.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

// What a copy looked like when it was found: a store is judged against these.
struct Copy {
  std::string name;
  FileTime writeTime = 0;
  std::uint64_t size = 0;
};

std::vector<std::string> SortedNames(FileAccess& files, const std::string& folder, bool folders) {
  std::vector<std::string> names;
  for (const FolderItem& item : files.List(folder + "\\*.*")) {
    if (item.name == "." || item.name == ".." || item.folder != folders) continue;
    names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Opened as "保存文件更改" opens a copy: one that an editor still holds open for writing
// is still being edited and cannot be judged yet.
std::optional<Copy> ReadCopy(FileAccess& files, const std::string& path, const std::string& name) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersOnly);
  if (!opened.ok()) return std::nullopt;
  FileResult<FileTime> time = opened.value()->LastWriteTime();
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (!time.ok() || !size.ok()) return std::nullopt;
  return Copy{name, time.value(), size.value()};
}

// The records of the entry's container, read without a word to the user; none when the
// container is not there, cannot be read, or would be refused. Opening the entry itself
// would create a missing container and report a refused one, neither of which the user
// asked for at start.
std::optional<std::vector<StoredRecord>> ReadRecordsQuietly(FileAccess& files, UserInterface& ui,
                                                            const std::string& entryName) {
  RestoreProgramFolder(files, ui);
  FileResult<std::unique_ptr<File>> opened =
      files.OpenForReading(ContainerPath(entryName), ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return std::nullopt;
  ContainerIndex index = ReadContainerIndex(*opened.value(), MakeOwnerStamp());
  if (index.verdict != ContainerVerdict::Readable) return std::nullopt;
  return std::move(index.records);
}

const StoredRecord* FindRecord(const std::vector<StoredRecord>& records, const std::string& name) {
  auto found = std::find_if(records.begin(), records.end(),
                            [&](const StoredRecord& record) { return record.head.name == name; });
  return found == records.end() ? nullptr : &*found;
}

// The copy went in when a record of its name now carries its time and its size.
bool Stored(const std::vector<StoredRecord>& records, const Copy& copy) {
  return std::any_of(records.begin(), records.end(), [&](const StoredRecord& record) {
    return record.head.name == copy.name && record.head.writeTime == copy.writeTime && record.head.size == copy.size;
  });
}

class EntryCopies {
 public:
  EntryCopies(FileAccess& files, UserInterface& ui, std::string entryName, std::set<std::string>& kept)
      : files_(files), ui_(ui), entryName_(std::move(entryName)), folder_(CopiesFolderOf(entryName_)), kept_(kept) {}

  void Offer() {
    std::vector<std::string> names = SortedNames(files_, folder_, false);
    if (names.empty()) return;
    std::optional<std::vector<StoredRecord>> records;
    if (IsOwnPlainFileName(entryName_)) records = ReadRecordsQuietly(files_, ui_, entryName_);
    std::vector<Copy> accepted;
    for (const std::string& name : names) {
      std::optional<Copy> copy = IsOwnPlainFileName(name) ? ReadCopy(files_, PathOf(name), name) : std::nullopt;
      if (!records || !copy) {
        kept_.insert(PathOf(name));
        continue;
      }
      const StoredRecord* stored = FindRecord(*records, name);
      if (stored && stored->head.writeTime == copy->writeTime) {
        Delete(name);
      } else if (Ask(name)) {
        accepted.push_back(*copy);
      } else {
        Delete(name);
      }
    }
    Store(accepted);
    files_.RemoveFolder(folder_);
  }

 private:
  std::string PathOf(const std::string& name) const { return folder_ + "\\" + name; }

  bool Ask(const std::string& name) {
    std::string question = Format(Cp936(entry_texts::kLeftoverCopyQuestion).c_str(), entryName_.c_str(), name.c_str());
    return ui_.Ask(Buttons::YesNo, question) == Answer::Yes;
  }

  void Delete(const std::string& name) {
    files_.MakeWritable(PathOf(name));
    files_.Delete(PathOf(name));
  }

  // The accepted copies go in as opened files that changed: one save of the entry takes
  // them all, with the same crash-safe write as "保存文件更改". Whether each went in is
  // read back from the container, since a save that failed half-way has left the old one.
  void Store(const std::vector<Copy>& accepted) {
    if (accepted.empty()) return;
    {
      std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(entryName_, files_, ui_);
      for (const Copy& copy : accepted) entry->RecordOpened(copy.name);
    }
    std::optional<std::vector<StoredRecord>> records = ReadRecordsQuietly(files_, ui_, entryName_);
    for (const Copy& copy : accepted) {
      if (records && Stored(*records, copy)) {
        Delete(copy.name);
      } else {
        kept_.insert(PathOf(copy.name));
      }
    }
  }

  FileAccess& files_;
  UserInterface& ui_;
  std::string entryName_;
  std::string folder_;
  std::set<std::string>& kept_;
};

}  // namespace

std::set<std::string> OfferLeftoverCopies(FileAccess& files, UserInterface& ui) {
  std::set<std::string> kept;
  for (const std::string& entryName : SortedNames(files, kCopiesFolder, true)) {
    EntryCopies(files, ui, entryName, kept).Offer();
  }
  files.RemoveFolder(kCopiesFolder);
  return kept;
}

}  // namespace folvane
