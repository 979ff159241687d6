#include "vault/conversion.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/disk_full.h"
#include "system/file_writer.h"
#include "vault/sealed_file.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

constexpr std::size_t kCopyBufferSize = 1 << 20;

// Room kept free beyond the files themselves: each file may take up to a cluster more
// than its bytes, and the index, the key headers and the folders' own records need a
// little more; a disk filled to its last byte serves nobody.
constexpr std::uint64_t kClusterSlack = 4096;
constexpr std::uint64_t kSpareBytes = 16ull << 20;

// The stored password of a plain archive: an encrypted one has none (its key header is
// the check), and a decrypted one none either (its password was just removed).
constexpr char kPasswordName[] = "Pass";

struct TreeFile {
  std::string name;  // relative to the archive's folder, "\" between folders
  std::uint64_t size = 0;
};

struct SourceTree {
  std::vector<std::string> folders;  // parents before what they hold
  std::vector<TreeFile> files;
  FileStatus status;
  std::string failedPath;
};

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return name.empty() ? folder : folder + "\\" + name;
}

void Walk(FileAccess& source, const std::string& folder, const std::string& relative, SourceTree& tree) {
  for (const FolderItem& item : source.List(Joined(folder, relative) + "\\*")) {
    if (!tree.status.ok()) return;
    if (item.link || item.name == "." || item.name == "..") continue;
    if (relative.empty() && EqualsFoldingAsciiCase(item.name, kPasswordName)) continue;
    std::string name = Joined(relative, item.name);
    if (item.folder) {
      tree.folders.push_back(name);
      Walk(source, folder, name, tree);
      continue;
    }
    FileResult<std::unique_ptr<File>> opened = source.OpenForReading(Joined(folder, name), ReadSharing::ReadersOnly);
    FileResult<std::uint64_t> size = opened.ok() ? opened.value()->Size() : FileResult<std::uint64_t>(opened.error());
    if (!size.ok()) {
      tree.status = size.status();
      tree.failedPath = Joined(folder, name);
      return;
    }
    tree.files.push_back({name, size.value()});
  }
}

std::uint64_t RoundedUp(std::uint64_t bytes) { return (bytes + kClusterSlack - 1) / kClusterSlack * kClusterSlack; }

std::uint64_t SpaceNeeded(const SourceTree& tree, bool sealed) {
  std::uint64_t needed = kSpareBytes;
  for (const TreeFile& file : tree.files) {
    needed += RoundedUp(sealed ? SealedSizeOf(file.name, file.size) : file.size) + kClusterSlack;
  }
  return needed + tree.folders.size() * kClusterSlack;
}

std::uint64_t PlainBytes(const SourceTree& tree) {
  std::uint64_t total = 0;
  for (const TreeFile& file : tree.files) total += file.size;
  return total;
}

ConversionResult Failed(FileStatus status, std::string path) {
  ConversionResult result;
  result.status = status;
  result.failedPath = std::move(path);
  return result;
}

// Copies one file with its last-write time through buffer, flushed and closed; counted
// hears the bytes as they go. The source is closed again on return.
FileStatus CopyFileWithTime(FileAccess& source, const std::string& from, FileAccess& target, const std::string& to,
                            std::vector<std::uint8_t>& buffer, const std::function<void(std::size_t)>& counted) {
  FileResult<std::unique_ptr<File>> opened = source.OpenForReading(from, ReadSharing::ReadersOnly);
  if (!opened.ok()) return opened.status();
  File& in = *opened.value();
  FileResult<FileTime> time = in.LastWriteTime();
  if (!time.ok()) return time.status();
  FileWriter out(target, to);
  for (std::uint64_t offset = 0; out.ok();) {
    FileResult<std::size_t> got = in.Read(offset, buffer.data(), buffer.size());
    if (!got.ok()) return got.status();
    if (got.value() == 0) break;
    out.Write(std::string_view(reinterpret_cast<const char*>(buffer.data()), got.value()));
    offset += got.value();
    counted(got.value());
  }
  out.Flush();
  out.Close();
  if (!out.ok()) return out.status();
  return target.SetLastWriteTime(to, time.value());
}

// Copies the whole tree into the new folder through target. Stops at the first failure
// or at a cancel between files; what it wrote is the caller's to remove.
class TreeCopy {
 public:
  TreeCopy(FileAccess& source, FileAccess& target, const std::string& from, const std::string& to, Progress& progress,
           std::uint64_t total)
      : source_(source),
        target_(target),
        from_(from),
        to_(to),
        progress_(progress),
        total_(total),
        buffer_(kCopyBufferSize) {}

  ConversionResult Run(const SourceTree& tree) {
    for (const std::string& folder : tree.folders) {
      if (!target_.CreateFolder(Joined(to_, folder))) return Failed(FileError{}, Joined(from_, folder));
    }
    auto counted = [this](std::size_t bytes) {
      done_ += bytes;
      progress_.Advance(std::min(done_, total_), total_);
    };
    for (const TreeFile& file : tree.files) {
      if (progress_.Cancelled()) {
        ConversionResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
      }
      FileStatus copied =
          CopyFileWithTime(source_, Joined(from_, file.name), target_, Joined(to_, file.name), buffer_, counted);
      if (!copied.ok()) return Failed(copied, Joined(from_, file.name));
    }
    return {};
  }

 private:
  FileAccess& source_;
  FileAccess& target_;
  const std::string& from_;
  const std::string& to_;
  Progress& progress_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::vector<std::uint8_t> buffer_;
};

// Writes the new archive whole into converting: an encrypted one gets its key headers
// first and every file sealed under the target's keys.
ConversionResult WriteConverted(FileAccess& source, FileAccess& platform, const std::string& folder,
                                const std::string& converting, const ConversionTarget& target, const SourceTree& tree,
                                Progress& progress) {
  if (!platform.CreateFolder(converting)) return Failed(FileError{}, converting);
  std::uint64_t total = PlainBytes(tree);
  if (target.kind == ConversionTarget::Kind::Plain) {
    return TreeCopy(source, platform, folder, converting, progress, total).Run(tree);
  }
  FileStatus headers = WriteKeyHeaders(platform, converting, target.header);
  if (!headers.ok()) return Failed(headers, Joined(converting, kKeyHeaderName));
  VaultFileAccess vault(platform, converting);
  NoProgress unwatched;
  FileStatus unlocked = vault.Unlock(target.keys, unwatched);
  if (!unlocked.ok()) return Failed(unlocked, converting);
  // Nothing reads the new folder before it is whole, and it goes whenever its writing is
  // cut off: its index need not hold each name before its file, and is written once.
  vault.DeferIndexWrites();
  ConversionResult copied = TreeCopy(source, vault, folder, converting, progress, total).Run(tree);
  if (!copied.status.ok() || copied.cancelled) return copied;
  FileStatus indexed = vault.WriteIndex();
  if (!indexed.ok()) return Failed(indexed, Joined(converting, kNamesIndexName));
  return copied;
}

// The new archive takes the old one's place by two renames; the old one goes last.
ConversionResult Swap(FileAccess& platform, const std::string& folder) {
  std::string converting = ConvertingFolderOf(folder);
  std::string unconverted = UnconvertedFolderOf(folder);
  FileStatus aside = platform.Move(folder, unconverted);
  if (!aside.ok()) {
    platform.RemoveTree(converting);
    return Failed(aside, folder);
  }
  FileStatus placed = platform.Move(converting, folder);
  if (!placed.ok()) {
    // Without the old archive back in place the new one is all there is: the next start
    // puts it in.
    if (platform.Move(unconverted, folder).ok()) platform.RemoveTree(converting);
    return Failed(placed, folder);
  }
  // Once the new archive is in place the conversion has happened; an old folder that
  // cannot go now goes at the next start.
  platform.RemoveTree(unconverted);
  return {};
}

void Execute(FileAccess& platform, const std::string& folder, const ConversionRepair& repair) {
  std::string converting = ConvertingFolderOf(folder);
  std::string unconverted = UnconvertedFolderOf(folder);
  if (repair.moveConvertingIn && !platform.Move(converting, folder).ok()) return;
  if (repair.moveUnconvertedBack && !platform.Move(unconverted, folder).ok()) return;
  if (repair.removeConverting) platform.RemoveTree(converting);
  if (repair.removeUnconverted) platform.RemoveTree(unconverted);
}

bool IsContainerName(const std::string& name) {
  return name.size() > kEntryExtension.size() &&
         EqualsFoldingAsciiCase(std::string_view(name).substr(name.size() - kEntryExtension.size()), kEntryExtension);
}

// "<name>.dpg", or the first of "<name> (2).dpg", "(3)" ... that the archive lacks.
std::string FreeContainerName(FileAccess& vault, const std::string& folder, const std::string& name) {
  std::string stem = name.substr(0, name.size() - kEntryExtension.size());
  std::string extension = name.substr(stem.size());
  std::string free = name;
  for (int number = 2; vault.Exists(Joined(folder, free)); ++number) {
    free = stem + " (" + std::to_string(number) + ")" + extension;
  }
  return free;
}

// The plain file goes only once its sealed copy is whole on the disk; when it cannot go,
// the copy goes instead, so that the next start does not take it in a second time.
FileStatus SealIn(FileAccess& vault, FileAccess& platform, const std::string& plain, const std::string& sealed,
                  std::vector<std::uint8_t>& buffer) {
  FileStatus copied = CopyFileWithTime(platform, plain, vault, sealed, buffer, [](std::size_t) {});
  if (copied.ok()) {
    platform.MakeWritable(plain);
    copied = platform.Delete(plain);
  }
  if (!copied.ok()) vault.Delete(sealed);
  return copied;
}

}  // namespace

std::string ConvertingFolderOf(const std::string& folder) { return folder + "-converting"; }
std::string UnconvertedFolderOf(const std::string& folder) { return folder + "-unconverted"; }

ConversionRepair RepairOfConversion(const ConversionFolders& present) {
  ConversionRepair repair;
  if (present.archive) {
    repair.removeConverting = present.converting;
    repair.removeUnconverted = present.unconverted;
  } else if (present.unconverted) {
    repair.moveConvertingIn = present.converting;
    repair.moveUnconvertedBack = !present.converting;
    repair.removeUnconverted = present.converting;
  }
  return repair;
}

void FinishInterruptedConversion(FileAccess& platform, const std::string& folder) {
  ConversionFolders present{platform.Exists(folder), platform.Exists(ConvertingFolderOf(folder)),
                            platform.Exists(UnconvertedFolderOf(folder))};
  Execute(platform, folder, RepairOfConversion(present));
}

ConversionResult ConvertArchive(FileAccess& source, FileAccess& platform, const std::string& folder,
                                const ConversionTarget& target, Progress& progress) {
  // Leftovers of an earlier conversion would stand in the way of this one's renames.
  FinishInterruptedConversion(platform, folder);
  std::string converting = ConvertingFolderOf(folder);
  if (!platform.Exists(folder)) return Failed(FileError{}, folder);
  if (platform.Exists(converting) || platform.Exists(UnconvertedFolderOf(folder))) {
    return Failed(FileError{}, platform.Exists(converting) ? converting : UnconvertedFolderOf(folder));
  }

  SourceTree tree;
  Walk(source, folder, "", tree);
  if (!tree.status.ok()) return Failed(tree.status, tree.failedPath);
  FileResult<std::uint64_t> free = platform.FreeSpace(folder);
  bool sealed = target.kind == ConversionTarget::Kind::Encrypted;
  if (free.ok() && free.value() < SpaceNeeded(tree, sealed)) return Failed(DiskFullError(), folder);

  ConversionResult written = WriteConverted(source, platform, folder, converting, target, tree, progress);
  if (!written.status.ok() || written.cancelled) {
    platform.RemoveTree(converting);
    progress.Finished();
    return written;
  }
  ConversionResult swapped = Swap(platform, folder);
  progress.Finished();
  return swapped;
}

std::vector<std::string> TakeInPlainFiles(FileAccess& vault, FileAccess& platform, const std::string& folder) {
  std::vector<std::string> taken;
  std::vector<std::uint8_t> buffer(kCopyBufferSize);
  for (const FolderItem& item : platform.List(folder + "\\*")) {
    if (item.folder || item.link || !IsContainerName(item.name)) continue;
    std::string name = FreeContainerName(vault, folder, item.name);
    if (SealIn(vault, platform, Joined(folder, item.name), Joined(folder, name), buffer).ok()) taken.push_back(name);
  }
  return taken;
}

}  // namespace folvane
