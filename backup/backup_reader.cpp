/*
 * Reads a backup ZIP through minizip's unzip API in one pass that serves both the check and the
 * restore. A Reader opens the archive over ZipFileIo and lists every entry with its stored
 * position. It then finds and decodes the manifest, compares the ZIP's names with the manifest's
 * case-folded names, and fills the summary. Only after that does it stream each listed file in 1
 * MiB steps, counting and hashing the bytes as they pass to the sink. Every problem is added to
 * reading_.check.faults. With a sink, any fault found before the bytes, or any file that does not
 * match, ends the run; without one, every fault is collected.
 */
#include "backup/backup_reader.h"

#include <unzip.h>

#include <map>
#include <optional>
#include <vector>

#include "backup/backup_files.h"
#include "backup/zip_io.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"

namespace folvane {
namespace {

// ZIP general-purpose flag bits and method codes as the ZIP format defines them: bit 11 marks
// UTF-8 names, bit 0 marks encryption, method 0 is stored and method 8 is deflated.
constexpr uLong kUtf8Names = 1 << 11;
constexpr uLong kEncrypted = 1;
constexpr uLong kStored = 0;
constexpr uLong kDeflated = 8;
// A longer name is clipped by the name buffer in ListItems and then reported as UnsafeName.
constexpr std::size_t kLongestZipName = 1024;
// A ZIP of more files than this is no backup of this program's.
constexpr std::uint64_t kMostZipFiles = 1000000;
// Each unzReadCurrentFile call asks for at most this many bytes, so a 2 MiB file takes at least
// two reads plus the zero-length read that ends it.
constexpr std::size_t kReadStep = 1 << 20;

// One ZIP directory entry as ListItems found it. An empty name marks an entry already faulted as
// unsafe, which later steps skip. The position lets ReadItem return to the entry without walking
// the directory again.
struct ZipItem {
  std::string name;
  unz64_file_pos position{};
  uLong flag = 0;
  uLong method = 0;
  std::uint64_t size = 0;
  bool folder = false;
};

// A name as the program would write it in Data: UTF-8 names (flagged) become code page
// 936, and must come back the same, so that no character is lost or changed on the way;
// unflagged names are taken as the code page 936 bytes that Chinese Windows writes.
std::optional<std::string> DataNameOf(std::string_view zipName, uLong flag) {
  // Unflagged names are kept byte for byte, since there is nothing to convert.
  if (!(flag & kUtf8Names)) return std::string(zipName);
  std::string cp936 = Cp936(zipName);
  // The round trip fails when a UTF-8 character has no code page 936 form, and such a name is
  // refused rather than stored altered.
  if (Utf8FromCp936(cp936) != zipName) return std::nullopt;
  return cp936;
}

class Reader {
 public:
  // progress_ is held by reference, so the caller's callback must outlive the Reader; the
  // temporary Reader in ReadBackup meets this.
  Reader(FileAccess& files, const std::string& path, const BackupProgress& progress, BackupSink* sink)
      : io_(files), path_(path), progress_(progress), sink_(sink) {}
  ~Reader() {
    if (zip_ != nullptr) unzClose(zip_);
  }

  BackupReading Run() {
    // path_ is handed over as the opaque file name that io_'s functions open. io_ records any file
    // error, so the check below can tell an unreadable file from bytes that are no ZIP.
    zip_ = unzOpen2_64(&path_, io_.Functions());
    if (zip_ == nullptr) return WholeFault(io_.status().ok() ? BackupFaultKind::NotZip : BackupFaultKind::Unreadable);
    if (!ListItems()) return reading_;
    if (!ReadManifest()) return reading_;
    CompareNames();
    Summarise();
    // With a sink, faults in the directory or the manifest end the run before any byte is written.
    // Without a sink, the files are still read so that a check lists every fault.
    if (sink_ != nullptr && !reading_.check.ok()) return reading_;
    for (const ZipItem& item : items_) {
      // CheckFile answers false only on a cancel, or, with a sink, when a file fails or the sink
      // refuses.
      if (!CheckFile(item)) break;
    }
    return reading_;
  }

 private:
  BackupReading WholeFault(BackupFaultKind kind) {
    reading_.check.faults.push_back({path_, kind});
    return reading_;
  }
  void FaultOf(const std::string& name, BackupFaultKind kind) { reading_.check.faults.push_back({name, kind}); }

  bool ListItems() {
    unz_global_info64 global{};
    // The entry count comes from the central directory, and a count above kMostZipFiles is refused
    // before any entry is listed.
    if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK || global.number_entry > kMostZipFiles) {
      WholeFault(BackupFaultKind::NotZip);
      return false;
    }
    int status = unzGoToFirstFile(zip_);
    std::vector<char> name(kLongestZipName + 1);
    while (status == UNZ_OK) {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(zip_, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
          UNZ_OK) {
        break;
      }
      ZipItem item;
      // info.size_filename is the full stored length, but the buffer holds at most kLongestZipName
      // bytes, so the view is clipped to what was copied.
      std::string_view raw(name.data(), std::min<std::size_t>(info.size_filename, kLongestZipName));
      std::optional<std::string> dataName = DataNameOf(raw, info.flag);
      item.name = dataName ? *dataName : std::string(raw);
      item.folder = !item.name.empty() && item.name.back() == '/';
      if (item.folder) item.name.pop_back();
      // An overlong, unconvertible or unsafe name is faulted and its item is kept with an empty
      // name. It still counts in the directory walk, but CompareNames and CheckFile skip it.
      if (info.size_filename > kLongestZipName || !dataName || !IsSafeRelativeName(item.name)) {
        FaultOf(item.name, BackupFaultKind::UnsafeName);
        item.name.clear();
      }
      item.flag = info.flag;
      item.method = info.compression_method;
      item.size = info.uncompressed_size;
      if (unzGetFilePos64(zip_, &item.position) != UNZ_OK) break;
      // Stopping here leaves status at UNZ_OK, which the check after the loop turns into a
      // whole-archive fault.
      if (items_.size() >= kMostZipFiles) break;
      items_.push_back(std::move(item));
      status = unzGoToNextFile(zip_);
    }
    // Any exit other than reaching the end of the directory, including each break above, fails the
    // whole archive.
    if (status != UNZ_END_OF_LIST_OF_FILE) {
      WholeFault(io_.status().ok() ? BackupFaultKind::NotZip : BackupFaultKind::Unreadable);
      return false;
    }
    return true;
  }

  bool ReadManifest() {
    const ZipItem* found = nullptr;
    for (const ZipItem& item : items_) {
      // The manifest is found by exact name, not case-folded, and folder entries are ignored.
      if (item.folder || item.name != kManifestName) continue;
      if (found != nullptr) {
        FaultOf(kManifestName, BackupFaultKind::Twice);
        return false;
      }
      found = &item;
    }
    if (found == nullptr) {
      WholeFault(BackupFaultKind::NoManifest);
      return false;
    }
    if (found->size > kLargestManifest || !Supported(*found)) {
      WholeFault(BackupFaultKind::BadManifest);
      return false;
    }
    std::string bytes;
    // The lambda stops the read as soon as the collected bytes pass kLargestManifest, even if the
    // header gave a smaller size.
    if (!ReadItem(*found, [&](std::string_view piece) {
          bytes.append(piece);
          return bytes.size() <= kLargestManifest;
        })) {
      // BadManifest is added only when no fault was recorded earlier, such as an UnsafeName from
      // ListItems.
      if (reading_.check.faults.empty()) WholeFault(BackupFaultKind::BadManifest);
      return false;
    }
    std::optional<Manifest> manifest = DecodeManifest(bytes);
    if (!manifest) {
      WholeFault(BackupFaultKind::BadManifest);
      return false;
    }
    manifest_ = std::move(*manifest);
    return true;
  }

  static bool Supported(const ZipItem& item) {
    return !(item.flag & kEncrypted) && (item.method == kStored || item.method == kDeflated);
  }

  // Names compare as Windows compares them: "A.dpg" and "a.dpg" are one file.
  void CompareNames() {
    // listed_ maps each safe, case-folded manifest name to its index. For a duplicate, the first
    // index is kept and the later name is faulted as Twice.
    for (std::size_t i = 0; i < manifest_.files.size(); ++i) {
      const ManifestFile& file = manifest_.files[i];
      if (!IsSafeRelativeName(file.name)) {
        FaultOf(file.name, BackupFaultKind::UnsafeName);
      } else if (!listed_.emplace(FoldAsciiCase(file.name), i).second) {
        FaultOf(file.name, BackupFaultKind::Twice);
      }
    }
    std::map<std::string, int> seen;
    for (ZipItem& item : items_) {
      if (item.name.empty() || item.folder || item.name == kManifestName) continue;
      std::string key = FoldAsciiCase(item.name);
      // Only the count reaching two reports Twice, so a name seen a third time is not faulted
      // again.
      if (++seen[key] == 2) FaultOf(item.name, BackupFaultKind::Twice);
      if (!listed_.count(key)) FaultOf(item.name, BackupFaultKind::Extra);
      if (!Supported(item)) FaultOf(item.name, BackupFaultKind::Unsupported);
    }
    for (const ManifestFile& file : manifest_.files) {
      if (IsSafeRelativeName(file.name) && !seen.count(FoldAsciiCase(file.name))) {
        FaultOf(file.name, BackupFaultKind::Missing);
      }
    }
    // total_ is the progress goal and leaves out the manifest's own bytes, which Progress allows
    // for.
    for (const ManifestFile& file : manifest_.files) total_ += file.size;
  }

  void Summarise() {
    BackupSummary& summary = reading_.check.summary;
    summary.date = manifest_.date;
    summary.programVersion = manifest_.programVersion;
    summary.contacts = manifest_.contacts;
    summary.events = manifest_.events;
    std::string store = std::string(VersionStoreName()) + "/";
    for (const ManifestFile& file : manifest_.files) {
      ++summary.files;
      summary.bytes += file.size;
      // An entry is a top-level name, longer than the extension, that ends in kEntryExtension in
      // any ASCII case.
      if (file.name.find('/') == std::string::npos && file.name.size() > kEntryExtension.size() &&
          EqualsFoldingAsciiCase(file.name.substr(file.name.size() - kEntryExtension.size()), kEntryExtension)) {
        ++summary.entries;
      }
      // Any file under the version store folder counts as a version, compared without ASCII case.
      if (EqualsFoldingAsciiCase(file.name.substr(0, store.size()), store)) ++summary.versions;
    }
  }

  // One listed file: its bytes counted and hashed as they pass to the sink.
  bool CheckFile(const ZipItem& item) {
    // Entries skipped here were already faulted or are not listed in the manifest, so the reading
    // goes on past them.
    if (item.name.empty() || item.folder || item.name == kManifestName || !Supported(item)) return true;
    auto listed = listed_.find(FoldAsciiCase(item.name));
    if (listed == listed_.end()) return true;
    const ManifestFile& file = manifest_.files[listed->second];
    // The header's size is checked before any byte is read. With a sink a mismatch stops the run;
    // without one the check moves on to the next file.
    if (item.size != file.size) {
      FaultOf(file.name, BackupFaultKind::SizeWrong);
      return sink_ == nullptr;
    }
    if (sink_ != nullptr && !sink_->Begin(file)) return Stop();
    Sha256 hasher;
    std::uint64_t length = 0;
    bool tooLong = false, sinkFailed = false;
    bool read = ReadItem(item, [&](std::string_view piece) {
      length += piece.size();
      if (length > file.size) {
        tooLong = true;
        return false;
      }
      hasher.Update(piece);
      if (sink_ == nullptr || sink_->Write(piece)) return true;
      sinkFailed = true;
      return false;
    });
    // A cancel has already set stopped and adds no fault here; CheckBackup adds its own.
    if (reading_.cancelled) return false;
    if (sinkFailed) return Stop();
    std::optional<Sha256Digest> digest = hasher.Finish();
    // A match needs the whole item read with its CRC accepted, exactly file.size bytes, and a
    // SHA-256 equal to the manifest's.
    bool matched = read && length == file.size && digest && *digest == file.sha256;
    // A file that is read whole but for its CRC, or whose bytes differ, is damaged; one of
    // another length than its headers say is of the wrong size.
    if (!matched) {
      // Example for a 100-byte manifest entry: if the item yields 101 bytes, tooLong is set and
      // the fault is SizeWrong. If it reads whole as 99 bytes, the fault is also SizeWrong. If it
      // gives 100 bytes with a bad CRC or a different digest, the fault is HashWrong.
      bool wrongLength = tooLong || (read && length != file.size);
      FaultOf(file.name, wrongLength ? BackupFaultKind::SizeWrong : BackupFaultKind::HashWrong);
    }
    if (sink_ != nullptr && !sink_->End(matched)) return Stop();
    // Without a sink a mismatch is only recorded, and the reading continues with the next file.
    return matched || sink_ == nullptr;
  }

  bool Stop() {
    reading_.stopped = true;
    return false;
  }

  // Reads one item whole, with the library's CRC check at its end; false when it cannot
  // be read, its CRC fails or take answers false.
  template <typename Take>
  bool ReadItem(const ZipItem& item, Take take) {
    unz64_file_pos position = item.position;
    // The stored position is copied because unzGoToFilePos64 takes a non-const pointer.
    if (unzGoToFilePos64(zip_, &position) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK) return false;
    buffer_.resize(kReadStep);
    bool ok = true;
    for (;;) {
      int got = unzReadCurrentFile(zip_, buffer_.data(), static_cast<unsigned>(buffer_.size()));
      // A negative count is a read error, and zero is the end of the item.
      if (got < 0) ok = false;
      if (got <= 0) break;
      if (!take(std::string_view(buffer_.data(), static_cast<std::size_t>(got)))) {
        ok = false;
        break;
      }
      if (!Progress(static_cast<std::size_t>(got))) {
        ok = false;
        break;
      }
    }
    // Closing after a full read is where minizip reports a CRC mismatch, so the close result
    // counts even when every read succeeded.
    int closed = unzCloseCurrentFile(zip_);
    return ok && closed == UNZ_OK;
  }

  bool Progress(std::size_t step) {
    done_ += step;
    // The goal passed to progress is never below done_. While the manifest is read total_ is still
    // 0, so a 300-byte manifest reports (300, 300).
    if (!progress_ || progress_(done_, std::max(total_, done_))) return true;
    reading_.cancelled = true;
    reading_.stopped = true;
    return false;
  }

  ZipFileIo io_;
  std::string path_;
  const BackupProgress& progress_;
  BackupSink* sink_;
  unzFile zip_ = nullptr;
  std::vector<ZipItem> items_;
  Manifest manifest_;
  // Maps each case-folded manifest name to its index in manifest_.files; CompareNames fills it and
  // CheckFile looks names up in it.
  std::map<std::string, std::size_t> listed_;
  BackupReading reading_;
  std::vector<char> buffer_;
  std::uint64_t total_ = 0;
  // Bytes taken from every item read so far, the manifest's included.
  std::uint64_t done_ = 0;
};

}  // namespace

BackupReading ReadBackup(FileAccess& files, const std::string& backupPath, const BackupProgress& progress,
                         BackupSink* sink) {
  return Reader(files, backupPath, progress, sink).Run();
}

BackupCheck CheckBackup(FileAccess& files, const std::string& backupPath, const BackupProgress& progress) {
  BackupReading reading = ReadBackup(files, backupPath, progress, nullptr);
  // A cancelled check records no fault of its own, so one naming the backup is added to keep the
  // check from passing.
  if (reading.cancelled) reading.check.faults.push_back({backupPath, BackupFaultKind::Unreadable});
  return reading.check;
}

}  // namespace folvane
