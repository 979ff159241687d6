#include <zip.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <set>

#include "addressbook/address_book_file.h"
#include "backup/backup.h"
#include "backup/backup_files.h"
#include "backup/backup_manifest.h"
#include "backup/backup_texts.h"
#include "backup/hash_behind.h"
#include "backup/zip_io.h"
#include "notebook/events_file.h"
#include "resources/product_identity.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/data_write_gate.h"
#include "system/format.h"
#include "system/owner_stamp.h"

namespace folvane {
namespace {

constexpr std::size_t kCopyStep = 1 << 20;
// The buffers a copy turns through: one is read while the one before is hashed and the
// CRC and the write go on over it.
constexpr std::size_t kCopyBuffers = 3;
// Deflate at level 0: the bytes go into stored blocks of deflate (5 bytes of framing per
// 64 KiB), which zlib copies as fast as memory moves, where minizip's own stored method
// copies byte by byte at a third of the speed. Every unzip tool reads it.
constexpr int kMethod = Z_DEFLATED;
constexpr int kLevel = Z_NO_COMPRESSION;
// ZIP's general purpose flag for names and comments in UTF-8.
constexpr uLong kUtf8Names = 1 << 11;
// Version 6.3 of the ZIP format, made on MS-DOS (FAT) attributes: the first that
// defines UTF-8 names.
constexpr uLong kMadeBy = 63;
// A file this large needs the ZIP64 sizes in its headers.
constexpr std::uint64_t kZip64Size = 0xFFFFFFFFull;
constexpr std::uint64_t kFileTimeUnitsPerSecond = 10000000;
// 1601-01-01 to 1970-01-01.
constexpr std::uint64_t kSecondsTo1970 = 11644473600ull;
// The few rounds in which files that came meanwhile are taken in; a folder that keeps
// changing after that is backed up as it was.
constexpr int kRoundsForNewFiles = 3;

struct CivilTime {
  int year, month, day, hour, minute, second;
};

// The calendar date of days since 1970-01-01 (H. Hinnant's civil_from_days).
CivilTime CivilOf(std::uint64_t fileTime) {
  std::uint64_t seconds = fileTime / kFileTimeUnitsPerSecond;
  std::int64_t unix = static_cast<std::int64_t>(seconds) - static_cast<std::int64_t>(kSecondsTo1970);
  std::int64_t days = unix >= 0 ? unix / 86400 : (unix - 86399) / 86400;
  std::int64_t inDay = unix - days * 86400;
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  int day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year,
          month,
          day,
          static_cast<int>(inDay / 3600),
          static_cast<int>(inDay / 60 % 60),
          static_cast<int>(inDay % 60)};
}

// The DOS time of the ZIP headers has no time zone; it is the UTC time here, and the
// exact time travels in the NTFS extra field, which unzip tools prefer.
uLong DosTimeOf(FileTime time) {
  CivilTime t = CivilOf(time);
  if (t.year < 1980) return (1u << 5 | 1u) << 16;
  if (t.year > 2107) t = {2107, 12, 31, 23, 59, 58};
  uLong date = static_cast<uLong>((t.year - 1980) << 9 | t.month << 5 | t.day);
  uLong clock = static_cast<uLong>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | clock;
}

void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The NTFS extra field (0x000A): one attribute of the three FILETIMEs; the last-write time
// stands for all three, as it is the one Data's files keep.
std::string NtfsTimes(FileTime time) {
  std::string field;
  PutLittleEndian(field, 0x000A, 2);
  PutLittleEndian(field, 32, 2);
  PutLittleEndian(field, 0, 4);
  PutLittleEndian(field, 1, 2);
  PutLittleEndian(field, 24, 2);
  for (int i = 0; i < 3; ++i) PutLittleEndian(field, time, 8);
  return field;
}

bool IsNamed(std::string_view name, const char* dataPath) {
  std::string_view path(dataPath);
  return EqualsFoldingAsciiCase(name, path.substr(path.find('/') + 1));
}

class BackupWriter {
 public:
  BackupWriter(FileAccess& files, Clock& clock, const BackupRequest& request, const FilesAsTheyLie* asTheyLie)
      : files_(files),
        clock_(clock),
        request_(request),
        asTheyLie_(asTheyLie),
        io_(files),
        temporary_(request.target + ".writing") {}

  BackupOutcome Run() {
    manifest_.date = clock_.Now();
    manifest_.programVersion = product::kVersion;
    if (asTheyLie_) {
      manifest_.contacts = asTheyLie_->contacts;
      manifest_.events = asTheyLie_->events;
    }
    std::vector<std::string> names = NamesNow();
    total_ = TotalSize(names);
    zip_ = zipOpen2_64(&temporary_, APPEND_STATUS_CREATE, nullptr, io_.Functions());
    if (zip_ == nullptr) return Failed(temporary_);
    for (int round = 0; round < kRoundsForNewFiles && !names.empty(); ++round) {
      for (const std::string& name : names) {
        if (!CopyFile(name)) return Abandon();
      }
      names = NewNames();
    }
    if (!WriteManifest()) return Abandon();
    int closed = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (closed != ZIP_OK || !io_.status().ok()) return Abandon();
    FileStatus replaced = files_.Replace(temporary_, request_.target);
    if (!replaced.ok()) {
      outcome_.failedPath = request_.target;
      outcome_.error = replaced.error();
      return Abandon();
    }
    return outcome_;
  }

 private:
  std::uint64_t TotalSize(const std::vector<std::string>& names) {
    std::uint64_t total = 0;
    for (const std::string& name : names) {
      auto opened = files_.OpenForReading(PathInFolder(request_.dataFolder, name), ReadSharing::ReadersAndWriters);
      if (!opened.ok()) continue;
      auto size = opened.value()->Size();
      if (size.ok()) total += size.value();
    }
    return total;
  }

  std::vector<std::string> NamesNow() {
    if (asTheyLie_) return asTheyLie_->names(request_.includeVersions);
    return FilesToBackUp(files_, request_.dataFolder, request_.includeVersions);
  }

  std::vector<std::string> NewNames() {
    std::vector<std::string> fresh;
    for (const std::string& name : NamesNow()) {
      if (!taken_.count(FoldAsciiCase(name))) fresh.push_back(name);
    }
    return fresh;
  }

  // Under the gate from the open to the close: no replace of this file meanwhile.
  bool CopyFile(const std::string& name) {
    std::string path = PathInFolder(request_.dataFolder, name);
    taken_.insert(FoldAsciiCase(name));
    std::lock_guard gate(DataWriteGate());
    auto opened = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
    if (!opened.ok()) {
      // Gone since the listing (deleted, renamed): a backup of a moment after that.
      if (!files_.Exists(path)) return true;
      return Fail(path, opened.error());
    }
    File& file = *opened.value();
    auto size = file.Size();
    auto time = file.LastWriteTime();
    if (!size.ok()) return Fail(path, size.error());
    if (!time.ok()) return Fail(path, time.error());
    ManifestFile entry{name, size.value(), {}, time.value()};
    std::optional<Sha256Digest> digest = CopyInto(file, path, name, entry);
    if (!digest) return false;
    FileStatus closed = file.Close();
    if (!closed.ok()) return Fail(path, closed.error());
    entry.sha256 = *digest;
    manifest_.files.push_back(entry);
    ++outcome_.files;
    outcome_.bytes += entry.size;
    return true;
  }

  std::optional<Sha256Digest> CopyInto(File& file, const std::string& path, const std::string& name,
                                       const ManifestFile& entry) {
    std::string extra = NtfsTimes(entry.writeTime);
    zip_fileinfo info{};
    info.dosDate = DosTimeOf(entry.writeTime);
    std::string zipName = Utf8FromCp936(name);
    if (zipOpenNewFileInZip4_64(zip_, zipName.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
                                extra.data(), static_cast<uInt>(extra.size()), nullptr, kMethod, kLevel, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeBy, kUtf8Names,
                                entry.size >= kZip64Size ? 1 : 0) != ZIP_OK ||
        !io_.status().ok()) {
      Fail(temporary_, io_.status().error());
      return std::nullopt;
    }
    bool counted = !asTheyLie_ && (IsNamed(name, kAddressBookFile) || IsNamed(name, kEventsFile));
    std::string whole;
    for (std::uint64_t done = 0, turn = 0; done < entry.size; ++turn) {
      std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyStep, entry.size - done));
      CopyBuffer& buffer = buffers_[turn % kCopyBuffers];
      hashing_.WaitFor(buffer.hashed);
      buffer.bytes.resize(kCopyStep);
      auto got = file.Read(done, buffer.bytes.data(), step);
      if (!got.ok()) return FailedCopy(path, got.error());
      if (got.value() != step) return FailedCopy(path, EndOfFileError());
      buffer.hashed = hashing_.Add({buffer.bytes.data(), step});
      if (counted) whole.append(reinterpret_cast<const char*>(buffer.bytes.data()), step);
      if (zipWriteInFileInZip(zip_, buffer.bytes.data(), static_cast<unsigned>(step)) != ZIP_OK || !io_.status().ok()) {
        return FailedCopy(temporary_, io_.status().error());
      }
      done += step;
      progressed_ += step;
      if (request_.progress && !request_.progress(progressed_, std::max(total_, progressed_))) {
        outcome_.status = BackupStatus::Cancelled;
        hashing_.Finish();
        return std::nullopt;
      }
    }
    if (zipCloseFileInZip(zip_) != ZIP_OK || !io_.status().ok()) return FailedCopy(temporary_, io_.status().error());
    if (counted) Count(name, whole);
    std::optional<Sha256Digest> digest = hashing_.Finish();
    if (!digest) return FailedCopy(path, FileError{});
    return digest;
  }

  // What the question before a restore names: the contacts and the events the files
  // held when they were backed up. A file that does not read whole counts what it gave.
  void Count(const std::string& name, std::string_view bytes) {
    OwnerStamp stamp = MakeOwnerStamp();
    if (IsNamed(name, kAddressBookFile)) {
      manifest_.contacts = DecodeAddressBook(bytes, stamp).contacts.size();
    } else {
      manifest_.events = DecodeEventsFile(bytes, stamp, clock_).events.size();
    }
  }

  bool WriteManifest() {
    std::string bytes = EncodeManifest(manifest_);
    zip_fileinfo info{};
    LocalTime t = manifest_.date;
    info.tmz_date = {t.second, t.minute, t.hour, t.day, t.month - 1, t.year};
    if (zipOpenNewFileInZip4_64(zip_, kManifestName, &info, nullptr, 0, nullptr, 0, nullptr, kMethod, kLevel, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeBy, kUtf8Names,
                                0) != ZIP_OK ||
        zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip_) != ZIP_OK || !io_.status().ok()) {
      return Fail(temporary_, io_.status().error());
    }
    return true;
  }

  // The pieces of a copy that stopped are hashed and dropped, so that the buffers are
  // free and nothing of them goes into the digest of another file.
  std::optional<Sha256Digest> FailedCopy(const std::string& path, FileError error) {
    hashing_.Finish();
    Fail(path, error);
    return std::nullopt;
  }

  bool Fail(const std::string& path, FileError error) {
    if (outcome_.failedPath.empty()) {
      outcome_.failedPath = path;
      outcome_.error = error;
    }
    return false;
  }

  BackupOutcome Failed(const std::string& path) {
    Fail(path, io_.status().error());
    return Abandon();
  }

  // Nothing is left of a backup that did not finish; the target was never touched.
  BackupOutcome Abandon() {
    if (zip_ != nullptr) zipClose(zip_, nullptr);
    zip_ = nullptr;
    files_.Delete(temporary_);
    if (outcome_.status != BackupStatus::Cancelled) outcome_.status = BackupStatus::Failed;
    if (outcome_.status == BackupStatus::Failed && outcome_.failedPath.empty()) {
      outcome_.failedPath = temporary_;
      outcome_.error = io_.status().error();
    }
    return outcome_;
  }

  FileAccess& files_;
  Clock& clock_;
  const BackupRequest& request_;
  const FilesAsTheyLie* asTheyLie_;
  ZipFileIo io_;
  std::string temporary_;
  zipFile zip_ = nullptr;
  Manifest manifest_;
  BackupOutcome outcome_;
  std::set<std::string> taken_;
  struct CopyBuffer {
    std::vector<std::uint8_t> bytes;
    // The piece last read into it, until the hasher has taken it.
    HashBehind::Ticket hashed = 0;
  };
  std::array<CopyBuffer, kCopyBuffers> buffers_;
  // After the buffers, so that it is gone, and done with them, before they are.
  HashBehind hashing_;
  std::uint64_t total_ = 0;
  std::uint64_t progressed_ = 0;
};

}  // namespace

std::string DefaultBackupName(const LocalTime& t) {
  return Cp936(product::kDisplayName) + Cp936(backup_texts::kBackupWord) +
         Format("-%04d%02d%02d-%02d%02d.zip", t.year, t.month, t.day, t.hour, t.minute);
}

BackupOutcome WriteBackup(FileAccess& files, Clock& clock, const BackupRequest& request) {
  return BackupWriter(files, clock, request, nullptr).Run();
}

BackupOutcome WriteBackup(FileAccess& files, Clock& clock, const BackupRequest& request,
                          const FilesAsTheyLie& asTheyLie) {
  return BackupWriter(files, clock, request, &asTheyLie).Run();
}

}  // namespace folvane
