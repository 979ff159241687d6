/*
 * Keeps the earlier versions of an entry's files: each version's bytes go to a blob named by the
 * hex of its SHA-256, so equal bytes are stored once, and the index records which file of which
 * entry had which bytes when. During a save, KeepEarlier copies old bytes out of the old container
 * and marks any failure in saveFailed_; SaveEnded then appends one record, reports that failure
 * and runs Maintain. Maintain thins versions by the ladder and the cap, rewrites the index and
 * lets CollectBlobs delete blobs no record names. The readers derive from the records which items
 * are the entry's current files and which are earlier versions.
 */
#include "history/version_store.h"

#include <algorithm>
#include <map>
#include <set>

#include "entry/entry_package.h"
#include "history/history_texts.h"
#include "history/thinning.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_writer.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

// Bytes move through one buffer of this size, whatever the size of a version.
constexpr std::size_t kChunk = 1 << 20;

LocalTime LocalTimeOf(HistorySecond time) {
  HistoryCalendarTime calendar = CalendarTimeOf(time);
  return LocalTime{calendar.year, calendar.month, calendar.day, calendar.hour, calendar.minute, calendar.second};
}

// Entries are grouped by SameFileName, not by byte equality, wherever the store matches records to
// an entry.
bool SameEntry(const HistoryRecord& record, const std::string& entryName) {
  return SameFileName(record.entry, entryName);
}

// Where one item stands in the index.
struct ItemAt {
  // Positions into records and into that record's items; they hold only until records are erased
  // or rebuilt.
  std::size_t record = 0;
  std::size_t item = 0;
};

// The items of one entry, oldest first, each with whether the entry holds its bytes
// now: the last item of a file, unless it removed the file or the entry was deleted
// after it.
struct DerivedItem {
  ItemAt at;
  bool current = false;
};

// Walks the records oldest first and clears the current flag of superseded items. Example: a save
// of a.txt as Imported, then a save of a.txt Earlier, a.txt Modified and b Removed, then a delete:
// after the second record only the Modified item is current, and the delete clears that too.
std::vector<DerivedItem> ItemsOfEntry(const std::vector<HistoryRecord>& records, const std::string& entryName) {
  std::vector<DerivedItem> items;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const HistoryRecord& record = records[r];
    if (!SameEntry(record, entryName)) continue;
    if (record.kind == HistoryRecordKind::EntryDeleted) {
      for (DerivedItem& item : items) item.current = false;
      continue;
    }
    for (std::size_t i = 0; i < record.items.size(); ++i) {
      const HistoryItem& item = record.items[i];
      for (DerivedItem& earlier : items) {
        // Any later item of the same name, even an Earlier or Removed one, supersedes every item
        // before it.
        if (SameFileName(records[earlier.at.record].items[earlier.at.item].name, item.name)) earlier.current = false;
      }
      // An Earlier item names bytes from before the history began and a Removed item the bytes
      // taken away, so neither is what the entry holds now.
      const bool holds = item.change != FileChange::Removed && item.change != FileChange::Earlier;
      items.push_back({{r, i}, holds});
    }
  }
  return items;
}

// Every entry name of the index once, as file names compare.
std::vector<std::string> EntriesOf(const std::vector<HistoryRecord>& records) {
  std::vector<std::string> names;
  for (const HistoryRecord& record : records) {
    bool known = std::any_of(names.begin(), names.end(),
                             [&](const std::string& name) { return SameFileName(name, record.entry); });
    if (!known) names.push_back(record.entry);
  }
  return names;
}

// The last item of a file of the entry, or none.
const HistoryItem* LastItemOf(const std::vector<HistoryRecord>& records, const std::string& entryName,
                              const std::string& fileName) {
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (!SameEntry(*record, entryName)) continue;
    for (auto item = record->items.rbegin(); item != record->items.rend(); ++item) {
      if (SameFileName(item->name, fileName)) return &*item;
    }
  }
  return nullptr;
}

// Delete records have no items and stay, so a deleted entry keeps its marker after its versions
// are gone.
void DropEmptySaves(std::vector<HistoryRecord>& records) {
  std::erase_if(records, [](const HistoryRecord& record) {
    return record.kind == HistoryRecordKind::Save && record.items.empty();
  });
}

}  // namespace

// The digest's hex is the blob's only name, so versions with equal bytes share one blob and
// CollectBlobs tells named blobs by name alone.
std::string BlobPathOf(const Sha256Digest& hash) { return std::string(kHistoryBlobsFolder) + "\\" + HexOfDigest(hash); }

VersionStore::VersionStore(FileAccess& files, UserInterface& ui, Clock& clock)
    : files_(files), ui_(ui), clock_(clock) {}

HistorySecond VersionStore::Now() {
  LocalTime now = clock_.Now();
  return HistorySecondOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// No index yet gives an empty list; an unreadable index or one of another format gives none, and
// callers then neither write nor show anything. A damaged index gives the records before the
// damage, and the next write keeps only those.
std::optional<std::vector<HistoryRecord>> VersionStore::LoadRecords() {
  if (!files_.Exists(kHistoryIndexPath)) return std::vector<HistoryRecord>{};
  FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(kHistoryIndexPath, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return std::nullopt;
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (!size.ok() || size.value() > kLargestHistoryIndex) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> got = opened.value()->Read(done, bytes.data() + done, bytes.size() - done);
    // A read of zero bytes before the reported size counts as failure, which also ends the loop if
    // the file shrank.
    if (!got.ok() || got.value() == 0) return std::nullopt;
    done += got.value();
  }
  HistoryIndex index = DecodeHistoryIndex(bytes);
  // An index of another format is not ours to write over.
  if (index.verdict == HistoryIndexVerdict::WrongFormat) return std::nullopt;
  return std::move(index.records);
}

// The CreateFolder results are not checked; the store is usable only if the blobs folder exists
// afterwards and neither it nor the history folder is a link.
bool VersionStore::MakeFolders() {
  files_.CreateFolder(kDataFolder);
  files_.CreateFolder(kHistoryFolder);
  files_.CreateFolder(kHistoryBlobsFolder);
  // A link would carry the versions to wherever it leads.
  return files_.Exists(kHistoryBlobsFolder) && !IsLinkAt(files_, kHistoryFolder) &&
         !IsLinkAt(files_, kHistoryBlobsFolder);
}

bool VersionStore::WriteRecords(const std::vector<HistoryRecord>& records) {
  if (!MakeFolders()) return false;
  return WriteFileReplacing(files_, kHistoryIndexPath, EncodeHistoryIndex(records)).ok();
}

// Stays set until the next SaveEnded reads and clears it, so all failures during one save give a
// single notice.
void VersionStore::Failed() { saveFailed_ = true; }

std::vector<FileVersion> VersionStore::HistoryOfEntry(const std::string& entryName) {
  RestoreProgramFolder(files_, ui_);
  std::optional<std::vector<HistoryRecord>> records = LoadRecords();
  if (!records) return {};
  std::vector<FileVersion> versions;
  std::map<Sha256Digest, bool> kept;
  for (const DerivedItem& derived : ItemsOfEntry(*records, entryName)) {
    const HistoryRecord& record = (*records)[derived.at.record];
    const HistoryItem& item = record.items[derived.at.item];
    auto known = kept.find(item.state.hash);
    // Caches per hash whether its blob exists, so each blob path is checked once.
    if (known == kept.end()) known = kept.emplace(item.state.hash, files_.Exists(BlobPathOf(item.state.hash))).first;
    // A current item is listed even without a blob, since the entry holds its bytes; an earlier
    // one without a blob could not be read and is left out.
    if (!derived.current && !known->second) continue;
    versions.push_back({item.name, LocalTimeOf(record.time), item.change, item.state, derived.current});
  }
  std::reverse(versions.begin(), versions.end());
  return versions;
}

std::vector<FileVersion> VersionStore::VersionsOfFile(const std::string& entryName, const std::string& fileName) {
  std::vector<FileVersion> versions = HistoryOfEntry(entryName);
  std::erase_if(versions, [&](const FileVersion& version) { return !SameFileName(version.fileName, fileName); });
  return versions;
}

VersionRead VersionStore::CopyVersion(const FileVersion& version, FileWriter& out, FileError& error) {
  RestoreProgramFolder(files_, ui_);
  const std::string path = BlobPathOf(version.state.hash);
  // A missing blob is reported as not kept, apart from a read failure.
  if (!files_.Exists(path)) return VersionRead::NotKept;
  FileResult<std::unique_ptr<File>> blob = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!blob.ok()) {
    error = blob.error();
    return VersionRead::Failed;
  }
  Sha256 hasher;
  std::string buffer(kChunk, '\0');
  std::uint64_t done = 0;
  // Running while done <= size makes one read past the expected end: for size 5 and a 7-byte blob
  // the first read returns 7 and the sizes then differ; for a 5-byte blob the next read returns 0
  // and ends the loop.
  while (done <= version.state.size) {
    FileResult<std::size_t> got = blob.value()->Read(done, buffer.data(), buffer.size());
    if (!got.ok()) {
      error = got.error();
      return VersionRead::Failed;
    }
    if (got.value() == 0) break;
    std::string_view piece(buffer.data(), got.value());
    hasher.Update(piece);
    // Bytes reach out before the hash is checked, so on Damaged the writer already holds them.
    out.Write(piece);
    done += got.value();
  }
  if (!out.ok()) {
    error = out.status().error();
    return VersionRead::Failed;
  }
  std::optional<Sha256Digest> hash = hasher.Finish();
  if (done != version.state.size || hash != version.state.hash) return VersionRead::Damaged;
  return VersionRead::Read;
}

VersionRead VersionStore::ReadVersion(const FileVersion& version, std::vector<std::uint8_t>& bytes, FileError& error) {
  bytes.clear();
  if (version.state.size > kLargestVersion) return VersionRead::TooLarge;
  RestoreProgramFolder(files_, ui_);
  const std::string path = BlobPathOf(version.state.hash);
  if (!files_.Exists(path)) return VersionRead::NotKept;
  FileResult<std::unique_ptr<File>> blob = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!blob.ok()) {
    error = blob.error();
    return VersionRead::Failed;
  }
  // One byte more than the version has shows a blob that is too long.
  bytes.resize(static_cast<std::size_t>(version.state.size) + 1);
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> got = blob.value()->Read(done, bytes.data() + done, bytes.size() - done);
    if (!got.ok()) {
      error = got.error();
      bytes.clear();
      return VersionRead::Failed;
    }
    if (got.value() == 0) break;
    done += got.value();
  }
  bytes.resize(done);
  Sha256 hasher;
  hasher.Update(std::span<const std::uint8_t>(bytes));
  // For size 3, a 4-byte blob fills the extra byte and done is 4; a 2-byte blob ends with done 2;
  // both give Damaged.
  if (done != version.state.size || hasher.Finish() != version.state.hash) {
    bytes.clear();
    return VersionRead::Damaged;
  }
  return VersionRead::Read;
}

// Hashed first, so that bytes the store holds already are never written again; then
// copied to a new blob, hashed once more on the way, and put in place whole.
std::optional<Sha256Digest> VersionStore::KeepEarlier(File& oldContainer, std::uint64_t offset, std::uint32_t size) {
  // At most one chunk and no larger than the version; for size 0 it is empty, no read happens and
  // the hash is that of no bytes.
  std::string buffer(std::min<std::size_t>(kChunk, size), '\0');
  // Reads [offset, offset + size) chunk by chunk, hashing it and also writing it when given a
  // writer; a short read fails the pass.
  const auto pass = [&](FileWriter* out) -> std::optional<Sha256Digest> {
    Sha256 hasher;
    for (std::uint64_t done = 0; done < size;) {
      const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - done));
      FileResult<std::size_t> got = oldContainer.Read(offset + done, buffer.data(), step);
      if (!got.ok() || got.value() != step) return std::nullopt;
      hasher.Update(std::string_view(buffer.data(), step));
      if (out) out->Write(std::string_view(buffer.data(), step));
      done += step;
    }
    return hasher.Finish();
  };
  std::optional<Sha256Digest> hash = pass(nullptr);
  // Each failure goes through Failed so that SaveEnded shows the notice; the caller gets no hash.
  if (!hash || !MakeFolders()) {
    Failed();
    return std::nullopt;
  }
  const std::string path = BlobPathOf(*hash);
  if (files_.Exists(path)) return hash;
  FileWriter out(files_, path + ".new");
  std::optional<Sha256Digest> again = pass(&out);
  // If the container's bytes changed between the passes, the hashes differ and the half-written
  // blob is deleted rather than stored under a name that does not match it.
  if (again != hash) {
    out.Close();
    if (out.Created()) files_.Delete(out.path());
    Failed();
    return std::nullopt;
  }
  if (!CommitReplacing(files_, out, path).ok()) {
    if (out.Created()) files_.Delete(out.path());
    Failed();
    return std::nullopt;
  }
  // No record names the new blob until SaveEnded writes one, so Maintain must later look for
  // unnamed blobs.
  orphansPossible_ = true;
  return hash;
}

void VersionStore::SaveEnded(const std::string& entryName, bool replaced, const std::vector<ChangedFile>& changed) {
  const bool failed = saveFailed_;
  saveFailed_ = false;
  // The failure flag was cleared above even here; without a replacement nothing is recorded, shown
  // or maintained.
  if (!replaced) return;
  bool recorded = false;
  if (std::optional<std::vector<HistoryRecord>> records = LoadRecords()) {
    HistoryRecord record{HistoryRecordKind::Save, Now(), entryName, {}};
    // Items whose bytes the store never got and that this save makes earlier: they could
    // never be read.
    std::vector<const HistoryItem*> unreadable;
    for (const ChangedFile& file : changed) {
      // Looked up before this save's record is added, so last is the file's newest item from
      // earlier saves.
      const HistoryItem* last = LastItemOf(*records, entryName, file.name);
      if (file.before) {
        // Bytes no record named yet: what the entry held before its history began.
        if (file.change != FileChange::Removed && (!last || last->state.hash != file.before->hash)) {
          record.items.push_back({file.name, FileChange::Earlier, *file.before});
        }
        if (file.change == FileChange::Removed) record.items.push_back({file.name, FileChange::Removed, *file.before});
      } else if (last && last->change != FileChange::Removed) {
        // A last item whose blob is missing is dropped below rather than recorded again as
        // Removed.
        if (!files_.Exists(BlobPathOf(last->state.hash))) {
          unreadable.push_back(last);
        } else if (file.change == FileChange::Removed) {
          record.items.push_back({file.name, FileChange::Removed, last->state});
        }
      }
      // The new bytes come last, so they become the file's newest item.
      if (file.after) record.items.push_back({file.name, file.change, *file.after});
    }
    // Items are matched by address, so this runs after every LastItemOf call and before anything
    // moves the records.
    for (HistoryRecord& earlier : *records) {
      std::erase_if(earlier.items, [&](const HistoryItem& item) {
        return std::find(unreadable.begin(), unreadable.end(), &item) != unreadable.end();
      });
    }
    DropEmptySaves(*records);
    if (!record.items.empty()) records->push_back(std::move(record));
    recorded = WriteRecords(*records);
  }
  // One notice covers a blob that could not be kept and an index that could not be read or
  // written.
  if (failed || !recorded) ui_.Notice(Cp936(history_texts::kVersionsNotKept));
  Maintain();
}

void VersionStore::EntryDeleted(const std::string& entryName) {
  RestoreProgramFolder(files_, ui_);
  std::optional<std::vector<HistoryRecord>> records = LoadRecords();
  // An entry the index never named gets no delete record.
  if (!records || records->empty()) return;
  if (std::none_of(records->begin(), records->end(),
                   [&](const HistoryRecord& record) { return SameEntry(record, entryName); })) {
    return;
  }
  records->push_back({HistoryRecordKind::EntryDeleted, Now(), entryName, {}});
  WriteRecords(*records);
}

// Every record of the old name moves to the new one, so the history follows the entry; nothing is
// written if none matched.
void VersionStore::EntryRenamed(const std::string& oldName, const std::string& newName) {
  RestoreProgramFolder(files_, ui_);
  std::optional<std::vector<HistoryRecord>> records = LoadRecords();
  if (!records) return;
  bool renamed = false;
  for (HistoryRecord& record : *records) {
    if (!SameEntry(record, oldName)) continue;
    record.entry = newName;
    renamed = true;
  }
  if (renamed) WriteRecords(*records);
}

void VersionStore::Maintain() {
  RestoreProgramFolder(files_, ui_);
  std::optional<std::vector<HistoryRecord>> records = LoadRecords();
  if (!records) return;
  const HistorySecond now = Now();
  bool changed = false;

  // A deleted entry's history, once its time is up and no container of its name is back.
  for (const std::string& entry : EntriesOf(*records)) {
    auto last = std::find_if(records->rbegin(), records->rend(),
                             [&](const HistoryRecord& record) { return SameEntry(record, entry); });
    // Only an entry whose newest record is a delete is considered; find_if always finds one, since
    // entry came from these records.
    if (last->kind != HistoryRecordKind::EntryDeleted) continue;
    if (files_.Exists(ContainerPath(entry)) || !DeletedHistoryExpired(last->time, now, std::nullopt)) continue;
    std::erase_if(*records, [&](const HistoryRecord& record) { return SameEntry(record, entry); });
    changed = true;
  }

  // Every earlier version, each file of each entry one number.
  std::vector<ThinnedVersion> versions;
  std::vector<ItemAt> where;
  // Numbers files across entries: entry A with a.txt and b takes 0 and 1, entry B with c takes 2,
  // so no two entries' files share a ladder.
  std::size_t fileNumber = 0;
  std::uint64_t largest = 0;
  for (const std::string& entry : EntriesOf(*records)) {
    std::vector<std::string> names;
    for (const DerivedItem& derived : ItemsOfEntry(*records, entry)) {
      const HistoryRecord& record = (*records)[derived.at.record];
      const HistoryItem& item = record.items[derived.at.item];
      if (derived.current) continue;
      auto known = std::find_if(names.begin(), names.end(),
                                [&](const std::string& name) { return SameFileName(name, item.name); });
      // known - begin is the file's place among this entry's names, or names.size() for a new
      // name, which the push_back then makes true.
      std::size_t file = fileNumber + static_cast<std::size_t>(known - names.begin());
      if (known == names.end()) names.push_back(item.name);
      versions.push_back({file, record.time, item.state.hash, item.state.size});
      where.push_back(derived.at);
      largest = std::max<std::uint64_t>(largest, item.state.size);
    }
    fileNumber += names.size();
  }
  // A fixed cap replaces the one from free space; if free space cannot be read there is no cap and
  // only the ladder thins.
  std::optional<std::uint64_t> cap = fixedCap_;
  if (!cap) {
    FileResult<std::uint64_t> free = files_.FreeSpace(kHistoryFolder);
    if (free.ok()) cap = StoreCap(free.value(), largest);
  }
  const std::vector<bool> keeps = ThinVersions(versions, now, cap);
  std::set<std::pair<std::size_t, std::size_t>> dropped;
  for (std::size_t i = 0; i < keeps.size(); ++i) {
    if (!keeps[i]) dropped.insert({where[i].record, where[i].item});
  }
  if (!dropped.empty()) {
    // Items are rebuilt without the dropped ones instead of erased one by one, since erasing would
    // shift the positions the set holds; empty saves go only after the loop for the same reason.
    for (std::size_t r = 0; r < records->size(); ++r) {
      std::vector<HistoryItem>& items = (*records)[r].items;
      std::vector<HistoryItem> left;
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (!dropped.count({r, i})) left.push_back(std::move(items[i]));
      }
      items = std::move(left);
    }
    DropEmptySaves(*records);
    changed = true;
  }
  // If the write failed, the index on disk still names the dropped versions, so their blobs must
  // not be collected.
  if (changed && !WriteRecords(*records)) return;
  // Listing the blobs is skipped when nothing was dropped and no blob was written since the last
  // collection.
  if (dropped.empty() && !changed && !orphansPossible_) return;
  CollectBlobs(*records);
}

// Removes every blob, and every blob left half-written, that no record names.
void VersionStore::CollectBlobs(const std::vector<HistoryRecord>& records) {
  // Current items are named too, so blobs of the entry's current bytes stay.
  std::set<std::string> named;
  for (const HistoryRecord& record : records) {
    for (const HistoryItem& item : record.items) named.insert(HexOfDigest(item.state.hash));
  }
  for (const FolderItem& found : files_.List(std::string(kHistoryBlobsFolder) + "\\*")) {
    if (found.folder) continue;
    const std::string name = NameOfPath(found.name);
    // A leftover .new file matches no digest hex, so it is deleted too.
    if (name == "." || name == ".." || named.count(name)) continue;
    const std::string path = std::string(kHistoryBlobsFolder) + "\\" + name;
    if (files_.Exists(path)) files_.Delete(path);
  }
  orphansPossible_ = false;
}

StoreCheck VersionStore::VerifyAll() {
  RestoreProgramFolder(files_, ui_);
  StoreCheck check;
  if (!files_.Exists(kHistoryIndexPath)) return check;
  std::string bytes;
  FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(kHistoryIndexPath, ReadSharing::ReadersAndWriters);
  // A failed open becomes a failed size, so one branch reports both as a damaged index.
  FileResult<std::uint64_t> size = opened.ok() ? opened.value()->Size() : FileResult<std::uint64_t>(opened.error());
  if (!size.ok() || size.value() > kLargestHistoryIndex) {
    check.damage.push_back({kHistoryIndexPath, StoreDamage::Problem::IndexDamaged});
    return check;
  }
  bytes.resize(static_cast<std::size_t>(size.value()));
  // One read must return the whole index; a short read counts as damage.
  FileResult<std::size_t> got = opened.value()->Read(0, bytes.data(), bytes.size());
  if (!got.ok() || got.value() != bytes.size()) {
    check.damage.push_back({kHistoryIndexPath, StoreDamage::Problem::IndexDamaged});
    return check;
  }
  HistoryIndex index = DecodeHistoryIndex(bytes);
  if (index.verdict == HistoryIndexVerdict::WrongFormat) {
    check.damage.push_back({kHistoryIndexPath, StoreDamage::Problem::IndexWrongFormat});
    return check;
  }
  if (index.verdict == HistoryIndexVerdict::Damaged) {
    check.damage.push_back({kHistoryIndexPath, StoreDamage::Problem::IndexDamaged});
  }
  // The blob of every version that is not the entry's current one.
  std::map<Sha256Digest, std::uint32_t> needed;
  for (const std::string& entry : EntriesOf(index.records)) {
    for (const DerivedItem& derived : ItemsOfEntry(index.records, entry)) {
      const HistoryItem& item = index.records[derived.at.record].items[derived.at.item];
      // Only earlier versions need blobs; emplace keeps the first size seen for a hash.
      if (!derived.current) needed.emplace(item.state.hash, item.state.size);
    }
  }
  std::vector<std::uint8_t> buffer(kChunk);
  for (const auto& [hash, blobSize] : needed) {
    const std::string path = BlobPathOf(hash);
    if (!files_.Exists(path)) {
      check.damage.push_back({path, StoreDamage::Problem::BlobMissing});
      continue;
    }
    FileResult<std::unique_ptr<File>> blob = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
    if (!blob.ok()) {
      check.damage.push_back({path, StoreDamage::Problem::BlobUnreadable});
      continue;
    }
    Sha256 hasher;
    std::uint64_t done = 0;
    bool readable = true;
    while (true) {
      FileResult<std::size_t> piece = blob.value()->Read(done, buffer.data(), buffer.size());
      if (!piece.ok()) {
        readable = false;
        break;
      }
      // Reads to the end of the file rather than to the expected size, so a longer blob shows as
      // wrong content.
      if (piece.value() == 0) break;
      hasher.Update(std::span<const std::uint8_t>(buffer.data(), piece.value()));
      done += piece.value();
    }
    if (!readable) {
      check.damage.push_back({path, StoreDamage::Problem::BlobUnreadable});
    } else if (done != blobSize || hasher.Finish() != hash) {
      check.damage.push_back({path, StoreDamage::Problem::BlobWrongContent});
    } else {
      ++check.wholeBlobs;
    }
  }
  return check;
}

}  // namespace folvane
