#include "vault/vault_file_access.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "system/codepage.h"
#include "system/crypto.h"
#include "system/recycling_name.h"
#include "vault/names_index.h"
#include "vault/sealed_file.h"
#include "vault/wildcard.h"

namespace folvane {
namespace {

// The physical name of a sealed file: the first half of the HMAC of its key, in hex.
constexpr std::size_t kHexNameSize = 32;
// A name being written beside the one it will replace: never worth an index write.
constexpr std::string_view kTransientSuffix = ".new";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolute(std::string_view path) {
  return !path.empty() && (IsSeparator(path[0]) || (path.size() >= 2 && path[1] == ':'));
}

// How a path is known in the index: "/" as "\", ASCII capitals as small letters, both
// character by character, as Windows takes any spelling of a name for the same file.
std::string KeyOf(std::string_view path) {
  std::string key(path);
  for (std::size_t at = 0; at < key.size(); at += Cp936CharacterLength(key, at)) {
    char& c = key[at];
    if (c == '/') {
      c = '\\';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return key;
}

// Where the last part of a key (or of its spelling, which has the same length) starts.
std::size_t LeafOffsetOf(std::string_view path) {
  std::size_t leaf = 0;
  for (std::size_t at = 0; at < path.size(); at += Cp936CharacterLength(path, at)) {
    if (IsSeparator(path[at])) leaf = at + 1;
  }
  return leaf;
}

// As Windows reads a path: a run of separators is one, none at either end. The second
// byte of a double-byte character may be a backslash and is none.
std::string CollapseSeparators(std::string_view path) {
  std::string collapsed;
  bool afterSeparator = true;
  char pending = 0;  // a separator waits until a name follows it
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t length = Cp936CharacterLength(path, at);
    if (length == 1 && IsSeparator(path[at])) {
      if (!afterSeparator) pending = path[at];
      afterSeparator = true;
    } else {
      if (pending) collapsed.push_back(pending);
      pending = 0;
      collapsed.append(path.substr(at, length));
      afterSeparator = false;
    }
    at += length;
  }
  return collapsed;
}

// A path with its runs of separators made one and none at its end; one that starts
// with a separator keeps it.
std::string Normalized(std::string_view path) {
  std::string normalized = !path.empty() && IsSeparator(path[0]) ? std::string(1, path[0]) : std::string();
  return normalized + CollapseSeparators(path);
}

// A name the vault itself could have written: parts that are neither empty nor "." nor
// "..". An index or header of other names (forged with the keys, or from a bug) is
// not taken in.
bool IsPlainName(std::string_view name) {
  std::size_t partAt = 0;
  for (std::size_t at = 0; at <= name.size(); at += at < name.size() ? Cp936CharacterLength(name, at) : 1) {
    if (at < name.size() && !IsSeparator(name[at])) continue;
    std::string_view part = name.substr(partAt, at - partAt);
    if (part.empty() || part == "." || part == "..") return false;
    partAt = at + 1;
  }
  return true;
}

bool IsTransient(std::string_view key) {
  return key.size() > kTransientSuffix.size() && key.ends_with(kTransientSuffix);
}

std::string Join(const std::string& folder, char separator, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path = folder;
  path.push_back(separator);
  path.append(name);
  return path;
}

bool IsHexName(std::string_view name) {
  return name.size() == kHexNameSize &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name of the physical folder, folded: the hex of a sealed file, with the second name's
// suffix when it is one ("<hex>.fvs.recycling2"); none for anything else.
struct PhysicalName {
  std::string hex;
  std::string secondNameSuffix;
};
std::optional<PhysicalName> ParsePhysicalName(const std::string& folded) {
  const std::string_view sealed = kSealedExtension;
  std::string base = OriginalOfRecyclingName(folded);
  std::string suffix;
  if (base.empty()) {
    base = folded;
  } else {
    suffix = folded.substr(base.size());
  }
  if (base.size() != kHexNameSize + sealed.size() || !base.ends_with(sealed)) return std::nullopt;
  base.resize(kHexNameSize);
  if (!IsHexName(base)) return std::nullopt;
  return PhysicalName{std::move(base), std::move(suffix)};
}

std::optional<std::string> ReadWhole(File& file) {
  FileResult<std::uint64_t> size = file.Size();
  if (!size.ok()) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> read = file.Read(done, bytes.data() + done, bytes.size() - done);
    if (!read.ok() || read.value() == 0) {
      WipeString(bytes);
      return std::nullopt;
    }
    done += read.value();
  }
  return bytes;
}

// The sealed writer keeps its last chunk until Close. A writer that flushed wanted all it
// wrote on the disk before it puts the file in place, so when bytes came after that
// flush the physical file is flushed once more before it closes.
class FlushBeforeCloseFile final : public File {
 public:
  explicit FlushBeforeCloseFile(std::unique_ptr<File> physical) : physical_(std::move(physical)) {}
  FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
    return physical_->Read(offset, buffer, size);
  }
  FileStatus Write(const void* data, std::size_t size) override {
    writtenSinceFlush_ = true;
    return physical_->Write(data, size);
  }
  FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    writtenSinceFlush_ = true;
    return physical_->WriteAt(offset, data, size);
  }
  FileStatus Flush() override {
    flushed_ = true;
    writtenSinceFlush_ = false;
    return physical_->Flush();
  }
  FileStatus Close() override {
    FileStatus flushed;
    if (flushed_ && writtenSinceFlush_) flushed = physical_->Flush();
    FileStatus closed = physical_->Close();
    return flushed.ok() ? closed : flushed;
  }
  FileResult<std::uint64_t> Size() override { return physical_->Size(); }
  FileResult<FileTime> LastWriteTime() override { return physical_->LastWriteTime(); }
  FileResult<FileIdentity> Identity() override { return physical_->Identity(); }

 private:
  std::unique_ptr<File> physical_;
  bool flushed_ = false;
  bool writtenSinceFlush_ = false;
};

}  // namespace

struct VaultFileAccess::State {
  enum class Mode { Plain, Unlocked, Locked };

  struct Entry {
    std::string spelled;  // the path inside the folder as last given
    bool folder = false;
    std::string hex;       // files only
    std::size_t leaf = 0;  // where the last part starts
    // Which copies of the index on the disk hold this name (bit 0: the first). Any copy
    // is written with every name, so a name held by one is held by the newest.
    unsigned copies = 0;
    std::uint64_t addedAt = 0;  // the change that brought the name in
  };

  // A path as the vault sees it.
  struct Located {
    enum class Where { Outside, Folder, Inside } where = Where::Outside;
    // The archive's folder as the program names it, after the working directory for a
    // full path; empty while it is the working directory. Physical paths start with it.
    std::string physicalFolder;
    char separator = '\\';
    std::string rest;  // inside: the path under the folder, as spelled
    std::string key;
  };

  // What a key inside the folder stands for.
  struct Target {
    enum class Kind { File, Folder, SecondName, Unknown } kind = Kind::Unknown;
    std::string leaf;      // the physical name in the folder, for all but Folder
    std::string ownerKey;  // SecondName: the file whose second name it is
  };

  State(FileAccess& platform, std::string folder) : platform(platform), folder(std::move(folder)) {}

  using Lock = std::unique_lock<std::mutex>;

  FileAccess& platform;
  const std::string folder;
  // Guards everything here. It is never held over a step of the platform that waits for
  // the backup's gate (system/data_write_gate.h: Replace, Move, Delete, the Recycle Bin),
  // since the backup reads through the vault while it holds that gate.
  mutable std::mutex mutex;
  // One index write at a time, from the choice of its copy to its replace. Taken before
  // mutex, never while holding it.
  std::mutex indexWriting;
  std::uint64_t changes = 0;
  Mode mode = Mode::Plain;
  DataKeys keys;
  std::unordered_map<std::string, Entry> entries;
  std::unordered_map<std::string, std::string> keyOfHex;
  // The sequence numbers of the two copies on the disk; 0 for one not there or not whole.
  std::array<std::uint64_t, 2> copySequence{};
  bool dirty = false;
  bool deferred = false;
  bool workingInFolder = false;
  std::vector<std::string> damaged;

  bool Unlocked() const { return mode == Mode::Unlocked; }

  // The physical folder is spelled as the program names it, whatever the caller's letter
  // case: a file system that tells letter cases apart finds it too.
  Located Locate(const std::string& given) const {
    Located located;
    const std::string path = Normalized(given);
    const std::string folded = KeyOf(path);
    std::size_t prefix = std::string::npos;
    if (IsAbsolute(path)) {
      std::string root = Normalized(platform.WorkingDirectory());
      if (!workingInFolder) {
        const bool isTop = root.size() == 1 && IsSeparator(root[0]);
        if (!isTop) {
          root.push_back(root.find('\\') == std::string::npos && root.find('/') != std::string::npos ? '/' : '\\');
        }
        root += folder;
      }
      if (folded.starts_with(KeyOf(root))) {
        prefix = root.size();
        located.physicalFolder = std::move(root);
      }
    } else if (workingInFolder) {
      if (folded == ".." || folded.starts_with("..\\")) return located;
      prefix = folded == "." || folded.starts_with(".\\") ? 1 : 0;
    } else if (folded.starts_with(KeyOf(folder))) {
      prefix = folder.size();
      located.physicalFolder = folder;
    }
    if (prefix == std::string::npos || (prefix > 0 && prefix < path.size() && !IsSeparator(path[prefix]))) {
      return Located{};
    }
    if (prefix < path.size() && prefix > 0) located.separator = path[prefix];
    std::string rest = path.substr(std::min(prefix > 0 ? prefix + 1 : 0, path.size()));
    located.where = rest.empty() ? Located::Where::Folder : Located::Where::Inside;
    located.key = KeyOf(rest);
    located.rest = std::move(rest);
    return located;
  }

  std::string PhysicalPath(const Located& located, std::string_view leaf) const {
    return Join(located.physicalFolder, located.separator, leaf);
  }
  std::string CurrentFolder() const { return workingInFolder ? std::string() : folder; }

  std::optional<std::string> HexOf(const std::string& key) const {
    std::optional<Sha256Digest> digest =
        HmacSha256(keys.names, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
    if (!digest) return std::nullopt;
    std::string hex = HexOfDigest(*digest);
    WipeMemory(digest->data(), digest->size());
    hex.resize(kHexNameSize);
    return hex;
  }
  static std::string SealedLeaf(const std::string& hex) { return hex + kSealedExtension; }

  // Whether the file at source, put at target, still names target in its header as a
  // rebuild of the index reads it: as its own name, or as its own with ".new".
  static bool HeaderNames(const std::string& source, const Target& sourceTarget, const std::string& target) {
    if (sourceTarget.kind == Target::Kind::SecondName) return sourceTarget.ownerKey == target;
    return source == target || source == target + std::string(kTransientSuffix);
  }

  const Entry* Find(const std::string& key) const {
    auto found = entries.find(key);
    return found == entries.end() ? nullptr : &found->second;
  }

  std::optional<Target> Resolve(const std::string& key) const {
    if (const Entry* entry = Find(key)) {
      if (entry->folder) return Target{Target::Kind::Folder, {}, {}};
      return Target{Target::Kind::File, SealedLeaf(entry->hex), {}};
    }
    std::string owner = OriginalOfRecyclingName(key);
    if (!owner.empty()) {
      const Entry* entry = Find(owner);
      if (entry && !entry->folder) {
        return Target{Target::Kind::SecondName, SealedLeaf(entry->hex) + key.substr(owner.size()), owner};
      }
    }
    std::optional<std::string> hex = HexOf(key);
    if (!hex) return std::nullopt;
    return Target{Target::Kind::Unknown, SealedLeaf(*hex), {}};
  }

  bool ParentExists(const std::string& key) const {
    std::size_t leaf = LeafOffsetOf(key);
    if (leaf == 0) return true;
    const Entry* parent = Find(key.substr(0, leaf - 1));
    return parent && parent->folder;
  }
  bool HasEntryUnder(const std::string& key) const {
    const std::string prefix = key + "\\";
    return std::any_of(entries.begin(), entries.end(),
                       [&](const auto& entry) { return entry.first.starts_with(prefix); });
  }

  void Remember(const std::string& key, std::string spelled, bool isFolder, std::string hex, unsigned copies) {
    Entry& entry = entries[key];
    if (auto owner = keyOfHex.find(entry.hex); !entry.hex.empty() && owner != keyOfHex.end()) {
      WipeString(keyOfHex.extract(owner).mapped());
    }
    entry.leaf = LeafOffsetOf(spelled);
    entry.spelled = std::move(spelled);
    entry.folder = isFolder;
    entry.hex = std::move(hex);
    entry.copies = copies;
    entry.addedAt = ++changes;
    if (!entry.folder) keyOfHex[entry.hex] = key;
  }
  // The folders above a name that came without them (a rebuilt or inconsistent index).
  void RememberFoldersAbove(const std::string& spelled, unsigned copies) {
    for (std::size_t at = 0; at < spelled.size(); at += Cp936CharacterLength(spelled, at)) {
      if (!IsSeparator(spelled[at])) continue;
      std::string above = spelled.substr(0, at);
      std::string key = KeyOf(above);
      if (!Find(key)) {
        Remember(key, std::move(above), true, {}, copies);
        dirty = dirty || copies == 0;
      }
    }
  }
  // The spelling last given is the one listed; it reaches the disk with the next write.
  void Respell(const Located& located) {
    auto found = entries.find(located.key);
    if (found == entries.end() || found->second.spelled == located.rest) return;
    found->second.spelled = located.rest;
    found->second.leaf = LeafOffsetOf(located.rest);
    ++changes;
    dirty = true;
  }
  void Forget(const std::string& key) {
    auto found = entries.find(key);
    if (found == entries.end()) return;
    dirty = dirty || !IsTransient(key);
    ++changes;
    if (!found->second.folder) {
      auto owner = keyOfHex.find(found->second.hex);
      if (owner != keyOfHex.end()) WipeString(keyOfHex.extract(owner).mapped());
    }
    auto node = entries.extract(found);
    WipeString(node.key());
    WipeString(node.mapped().spelled);
  }

  // The crash rule: before a physical step makes something exist under a name that the
  // index on the disk does not hold, that index is written with the name in it. A name
  // known already takes its new spelling once the step is done (Respell). bothCopies: the
  // name is written into both copies, for what nothing else could name again once the
  // newer copy is damaged: a folder, and a file that carries another name in its header
  // (moved or replaced onto this one) than itself or itself with ".new".
  FileStatus MakeDurable(Lock& lock, const Located& located, bool isFolder, const std::string& hex, bool bothCopies) {
    const bool isNew = !Find(located.key);
    if (isNew) {
      Remember(located.key, located.rest, isFolder, hex, 0);
      dirty = true;
    }
    if (IsTransient(located.key) || deferred) return {};
    for (int written = 0; written < 2; ++written) {
      const Entry* entry = Find(located.key);
      if (!entry) {
        Remember(located.key, located.rest, isFolder, hex, 0);
        entry = Find(located.key);
      }
      const unsigned held = entry->copies;
      if (bothCopies ? held == 3u : held != 0) return {};
      if (FileStatus status = WriteIndex(lock, located.physicalFolder, located.separator); !status.ok()) {
        // Held by the newer copy, the name is durable: the older copy takes it with the
        // next write.
        entry = Find(located.key);
        if (entry && entry->copies != 0) {
          dirty = true;
          return {};
        }
        if (isNew) Forget(located.key);
        return status;
      }
    }
    return {};
  }

  // Puts the sealed file of source under target's name by the platform's step (a replace
  // or a move): the index that holds the new name is written first, and the lock is let
  // go of during the step, as a backup reading through the vault holds the data write
  // gate that the platform's step takes.
  FileStatus RenameSealed(Lock& lock, const Located& source, const Located& target, const Target& sourceTarget,
                          const Target& targetTarget,
                          const std::function<FileStatus(const std::string&, const std::string&)>& step) {
    const bool targetIsNew = targetTarget.kind == Target::Kind::Unknown;
    if (targetTarget.kind != Target::Kind::SecondName) {
      if (FileStatus durable = MakeDurable(lock, target, false, targetTarget.leaf.substr(0, kHexNameSize),
                                           !HeaderNames(source.key, sourceTarget, target.key));
          !durable.ok()) {
        return durable;
      }
    }
    const std::string physicalSource = PhysicalPath(source, sourceTarget.leaf);
    const std::string physicalTarget = PhysicalPath(target, targetTarget.leaf);
    lock.unlock();
    FileStatus renamed = step(physicalSource, physicalTarget);
    lock.lock();
    if (!renamed.ok()) {
      if (targetIsNew) Forget(target.key);
      return renamed;
    }
    if (sourceTarget.kind == Target::Kind::File && source.key != target.key) Forget(source.key);
    Respell(target);
    return {};
  }

  // Into the older copy, through "<copy>.new" and one replace, so that the newer copy
  // stays whole whatever happens meanwhile. lock is held when called and on return, and
  // let go of while the disk is written: whatever came meanwhile waits for the next write.
  FileStatus WriteIndex(Lock& lock, const std::string& physicalFolder, char separator) {
    lock.unlock();
    std::lock_guard writing(indexWriting);
    lock.lock();
    if (mode != Mode::Unlocked) return PlatformErrorOf(FileProblem::AccessDenied);
    NamesIndex index;
    index.sequence = std::max(copySequence[0], copySequence[1]) + 1;
    index.entries.reserve(entries.size());
    for (const auto& [key, entry] : entries) {
      if (IsTransient(key)) continue;
      index.entries.push_back(
          {entry.folder ? NamesIndexEntry::Kind::Folder : NamesIndexEntry::Kind::File, entry.spelled});
    }
    std::string bytes = EncodeNamesIndex(index);
    for (NamesIndexEntry& entry : index.entries) WipeString(entry.name);
    const int target = copySequence[0] <= copySequence[1] ? 0 : 1;
    const std::string path = Join(physicalFolder, separator, target == 0 ? kNamesIndexName : kSecondNamesIndexName);
    const std::uint64_t written = changes;
    const DataKeys sealing = keys;
    lock.unlock();
    FileStatus status = WriteSealed(path, bytes, sealing);
    WipeString(bytes);
    lock.lock();
    if (!status.ok()) return status;
    copySequence[target] = index.sequence;
    for (auto& [key, entry] : entries) {
      if (!IsTransient(key) && entry.addedAt <= written) entry.copies |= 1u << target;
    }
    if (changes == written) dirty = false;
    return {};
  }

  FileStatus WriteSealed(const std::string& path, const std::string& bytes, const DataKeys& sealing) {
    const std::string fresh = path + std::string(kTransientSuffix);
    FileResult<std::unique_ptr<File>> created = platform.CreateForWriting(fresh);
    if (!created.ok()) return created.error();
    std::unique_ptr<File> sealed =
        SealForWriting(std::make_unique<FlushBeforeCloseFile>(std::move(created.value())), sealing, kNamesIndexName);
    FileStatus status = sealed->Write(bytes.data(), bytes.size());
    if (status.ok()) status = sealed->Flush();
    FileStatus closed = sealed->Close();
    if (status.ok()) status = closed;
    if (status.ok()) status = platform.Replace(fresh, path);
    if (!status.ok()) platform.Delete(fresh);
    return status;
  }

  std::optional<NamesIndex> ReadIndexCopy(const std::string& path) {
    FileResult<std::unique_ptr<File>> opened = platform.OpenForReading(path, ReadSharing::ReadersAndWriters);
    if (!opened.ok()) return std::nullopt;
    FileResult<std::unique_ptr<File>> sealed = OpenSealed(std::move(opened.value()), keys);
    if (!sealed.ok()) return std::nullopt;
    std::optional<std::string> bytes = ReadWhole(*sealed.value());
    if (!bytes) return std::nullopt;
    std::optional<NamesIndex> index = DecodeNamesIndex(*bytes);
    WipeString(*bytes);
    return index;
  }

  // The keys of the maps are names too: each node is taken out to be wiped.
  void WipeNames() {
    while (!entries.empty()) {
      auto node = entries.extract(entries.begin());
      WipeString(node.key());
      WipeString(node.mapped().spelled);
    }
    while (!keyOfHex.empty()) WipeString(keyOfHex.extract(keyOfHex.begin()).mapped());
    for (std::string& path : damaged) WipeString(path);
    damaged.clear();
    copySequence = {};
    dirty = false;
  }

  FileStatus Unlock(Lock& lock, const DataKeys& given, Progress& progress);
  void Adopt(const std::string& physicalFolder, const std::string& hex, const std::string& leaf, bool reportDamage,
             bool& changed);
  std::vector<FolderItem> List(const Located& located);
};

// The index is the list of names; one listing of the physical folder tells which sealed
// files are there. A sealed file that the index lacks was written after the index was
// lost, or its index copies were: its own header names it.
FileStatus VaultFileAccess::State::Unlock(Lock& lock, const DataKeys& given, Progress& progress) {
  WipeNames();
  keys = given;
  mode = Mode::Unlocked;
  const std::string physicalFolder = CurrentFolder();
  std::optional<NamesIndex> read[2];
  const char* const copies[] = {kNamesIndexName, kSecondNamesIndexName};
  for (int copy = 0; copy < 2; ++copy) {
    read[copy] = ReadIndexCopy(Join(physicalFolder, '\\', copies[copy]));
    if (read[copy]) copySequence[copy] = std::max<std::uint64_t>(read[copy]->sequence, 1);
  }
  const int newest = read[1] && (!read[0] || read[1]->sequence > read[0]->sequence) ? 1 : 0;
  // With an index, every name but those being written beside another is in it before
  // its file is made (the crash rule): a file it lacks whose header does not read is one
  // whose writing was cut short, not a damaged entry.
  const bool indexLost = !read[newest];
  bool changed = indexLost;
  if (read[newest]) {
    for (NamesIndexEntry& entry : read[newest]->entries) {
      if (!IsPlainName(entry.name)) {
        WipeString(entry.name);
        continue;
      }
      std::string key = KeyOf(entry.name);
      std::string hex;
      if (entry.kind == NamesIndexEntry::Kind::File) {
        std::optional<std::string> made = HexOf(key);
        if (!made) return PlatformErrorOf(FileProblem::AccessDenied);
        hex = std::move(*made);
      }
      const unsigned held = 1u << newest;
      RememberFoldersAbove(entry.name, held);
      Remember(key, std::move(entry.name), entry.kind == NamesIndexEntry::Kind::Folder, std::move(hex), held);
    }
  }
  if (read[newest] && read[1 - newest]) {
    for (NamesIndexEntry& entry : read[1 - newest]->entries) {
      auto found = entries.find(KeyOf(entry.name));
      if (found != entries.end()) found->second.copies |= 1u << (1 - newest);
      WipeString(entry.name);
    }
  }

  std::unordered_set<std::string> present;                   // files and second names alike
  std::vector<std::pair<std::string, std::string>> unknown;  // hex, physical leaf
  for (const FolderItem& item : platform.List(Join(physicalFolder, '\\', "*"))) {
    if (item.folder) continue;
    std::optional<PhysicalName> name = ParsePhysicalName(FoldAsciiCase(item.name));
    if (!name) continue;
    if (!keyOfHex.count(name->hex)) unknown.emplace_back(name->hex, item.name);
    present.insert(std::move(name->hex));
  }
  for (std::size_t done = 0; done < unknown.size(); ++done) {
    progress.Advance(done, unknown.size());
    if (!keyOfHex.count(unknown[done].first)) {
      Adopt(physicalFolder, unknown[done].first, unknown[done].second, indexLost, changed);
    }
  }
  std::vector<std::string> gone;
  for (const auto& [key, entry] : entries) {
    if (!entry.folder && !present.count(entry.hex)) gone.push_back(key);
  }
  for (const std::string& key : gone) Forget(key);
  changed = changed || !gone.empty() || dirty;
  // A failed write leaves the index dirty: the next write or the lock tries again.
  if (changed && !WriteIndex(lock, physicalFolder, '\\').ok()) dirty = true;
  return {};
}

// The name a sealed file's header gives it, when that name leads to this very file: its
// own, or, for a file written beside another and then put in its place, the name it
// replaced ("x.new" in the place of "x"). An empty file was made and never written.
void VaultFileAccess::State::Adopt(const std::string& physicalFolder, const std::string& hex, const std::string& leaf,
                                   bool reportDamage, bool& changed) {
  const std::string path = Join(physicalFolder, '\\', leaf);
  FileResult<std::unique_ptr<File>> opened = platform.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return;
  // Made and not yet written when the program ended: it never held anything.
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (size.ok() && size.value() == 0) return;
  FileResult<SealedHeader> header = ReadSealedHeader(*opened.value(), keys);
  if (!header.ok()) {
    if (IsSealedDamage(header.error()) && reportDamage) damaged.push_back(path);
    return;
  }
  std::string name = std::move(header.value().name);
  if (!IsPlainName(name)) {
    WipeString(name);
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string key = KeyOf(name);
    std::optional<std::string> made = HexOf(key);
    if (made && *made == hex) {
      RememberFoldersAbove(name, 0);
      Remember(key, std::move(name), false, hex, 0);
      changed = true;
      return;
    }
    if (!IsTransient(key)) break;
    name.resize(name.size() - kTransientSuffix.size());
  }
  WipeString(name);
}

// Names of the index under the listed folder, each shown only when its sealed file is in
// the physical folder (one listing of it, not one look per name). "." and ".." come as
// the platform lists them for the folder itself, and as it would for a folder of the
// index.
std::vector<FolderItem> VaultFileAccess::State::List(const Located& located) {
  const std::size_t leafAt = LeafOffsetOf(located.key);
  const std::string parent = leafAt == 0 ? std::string() : located.key.substr(0, leafAt - 1);
  const std::string wildcard = located.rest.substr(leafAt);
  std::vector<FolderItem> items;
  if (!parent.empty()) {
    const Entry* folderEntry = Find(parent);
    if (!folderEntry || !folderEntry->folder) return items;
  }
  std::unordered_set<std::string> present;
  std::vector<std::pair<std::string, std::string>> secondNames;  // hex, suffix
  for (FolderItem& item : platform.List(PhysicalPath(located, "*"))) {
    if (item.name == "." || item.name == "..") {
      if (parent.empty() && MatchesWildcard(wildcard, item.name)) items.push_back(std::move(item));
      continue;
    }
    if (item.folder) continue;
    std::optional<PhysicalName> name = ParsePhysicalName(FoldAsciiCase(item.name));
    if (!name) continue;
    if (name->secondNameSuffix.empty()) {
      present.insert(std::move(name->hex));
    } else {
      secondNames.emplace_back(name->hex, name->secondNameSuffix);
    }
  }
  if (!parent.empty()) {
    for (const char* dots : {".", ".."}) {
      if (MatchesWildcard(wildcard, dots)) items.push_back({dots, true, false});
    }
  }
  const auto inParent = [&](const std::string& key, const Entry& entry) {
    return entry.leaf == leafAt && (parent.empty() ? entry.leaf == 0 : key.compare(0, parent.size(), parent) == 0);
  };
  for (const auto& [key, entry] : entries) {
    if (!inParent(key, entry)) continue;
    if (!entry.folder && !present.count(entry.hex)) continue;
    std::string_view leaf = std::string_view(entry.spelled).substr(entry.leaf);
    if (MatchesWildcard(wildcard, leaf)) items.push_back({std::string(leaf), entry.folder, false});
  }
  for (const auto& [hex, suffix] : secondNames) {
    auto owner = keyOfHex.find(hex);
    if (owner == keyOfHex.end()) continue;
    const Entry& entry = entries.at(owner->second);
    if (!inParent(owner->second, entry)) continue;
    std::string name = entry.spelled.substr(entry.leaf) + suffix;
    if (MatchesWildcard(wildcard, name)) items.push_back({std::move(name), false, false});
  }
  return items;
}

namespace {

FileError Denied() { return PlatformErrorOf(FileProblem::AccessDenied); }

}  // namespace

VaultFileAccess::VaultFileAccess(FileAccess& platform, std::string folder)
    : platform_(platform), state_(std::make_unique<State>(platform, std::move(folder))) {}

VaultFileAccess::~VaultFileAccess() {
  State::Lock lock(state_->mutex);
  state_->WipeNames();
  state_->keys.Wipe();
}

FileStatus VaultFileAccess::Unlock(const DataKeys& keys, Progress& progress) {
  State::Lock lock(state_->mutex);
  return state_->Unlock(lock, keys, progress);
}

void VaultFileAccess::Lock() {
  State::Lock lock(state_->mutex);
  if (state_->mode == State::Mode::Plain) return;
  if (state_->Unlocked() && state_->dirty) state_->WriteIndex(lock, state_->CurrentFolder(), '\\');
  state_->WipeNames();
  state_->keys.Wipe();
  state_->mode = State::Mode::Locked;
}

void VaultFileAccess::DeferIndexWrites() {
  State::Lock lock(state_->mutex);
  state_->deferred = true;
}

FileStatus VaultFileAccess::WriteIndex() {
  State::Lock lock(state_->mutex);
  if (!state_->Unlocked()) return PlatformErrorOf(FileProblem::AccessDenied);
  if (!state_->dirty) return {};
  return state_->WriteIndex(lock, state_->CurrentFolder(), '\\');
}

void VaultFileAccess::BecomePlain() {
  State::Lock lock(state_->mutex);
  state_->WipeNames();
  state_->keys.Wipe();
  state_->mode = State::Mode::Plain;
}

bool VaultFileAccess::Encrypted() const {
  State::Lock lock(state_->mutex);
  return state_->mode != State::Mode::Plain;
}

bool VaultFileAccess::Locked() const {
  State::Lock lock(state_->mutex);
  return state_->mode == State::Mode::Locked;
}

std::optional<KeyId> VaultFileAccess::UnlockedKeyId() const {
  State::Lock lock(state_->mutex);
  if (!state_->Unlocked()) return std::nullopt;
  return state_->keys.id;
}

std::optional<std::string> VaultFileAccess::PhysicalPathOf(const std::string& path) const {
  State::Lock lock(state_->mutex);
  if (!state_->Unlocked()) return std::nullopt;
  State::Located located = state_->Locate(path);
  if (located.where != State::Located::Where::Inside) return std::nullopt;
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Folder) return std::nullopt;
  return state_->PhysicalPath(located, target->leaf);
}

std::vector<std::string> VaultFileAccess::DamagedAtUnlock() const {
  State::Lock lock(state_->mutex);
  return state_->damaged;
}

std::string VaultFileAccess::WorkingDirectory() { return platform_.WorkingDirectory(); }

// The catalogue lists the folder from inside it: the vault keeps knowing where relative
// paths lead. A folder of the index cannot be entered, as it is on no disk.
bool VaultFileAccess::SetWorkingDirectory(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (located.where == State::Located::Where::Inside && state_->mode != State::Mode::Plain) return false;
  if (!platform_.SetWorkingDirectory(path)) return false;
  state_->workingInFolder = located.where == State::Located::Where::Folder;
  return true;
}

bool VaultFileAccess::CreateFolder(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.CreateFolder(path);
  }
  if (!state_->Unlocked() || state_->Find(located.key) || !state_->ParentExists(located.key)) return false;
  return state_->MakeDurable(lock, located, true, {}, true).ok();
}

FileResult<std::unique_ptr<File>> VaultFileAccess::OpenForReading(const std::string& path, ReadSharing sharing) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.OpenForReading(path, sharing);
  }
  if (!state_->Unlocked()) return Denied();
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Folder) return Denied();
  FileResult<std::unique_ptr<File>> opened =
      platform_.OpenForReading(state_->PhysicalPath(located, target->leaf), sharing);
  if (!opened.ok()) return opened.error();
  return OpenSealed(std::move(opened.value()), state_->keys);
}

FileResult<std::unique_ptr<File>> VaultFileAccess::CreateForWriting(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.CreateForWriting(path);
  }
  if (!state_->Unlocked()) return Denied();
  if (!state_->ParentExists(located.key)) return PlatformErrorOf(FileProblem::PathNotFound);
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Folder || target->kind == State::Target::Kind::SecondName) {
    return Denied();
  }
  const std::string hex = target->leaf.substr(0, kHexNameSize);
  if (FileStatus durable = state_->MakeDurable(lock, located, false, hex, false); !durable.ok()) return durable.error();
  FileResult<std::unique_ptr<File>> created = platform_.CreateForWriting(state_->PhysicalPath(located, target->leaf));
  if (!created.ok()) {
    if (target->kind == State::Target::Kind::Unknown) state_->Forget(located.key);
    return created.error();
  }
  state_->Respell(located);
  std::string name = located.rest;
  std::replace(name.begin(), name.end(), '/', '\\');
  return SealForWriting(std::make_unique<FlushBeforeCloseFile>(std::move(created.value())), state_->keys, name);
}

FileStatus VaultFileAccess::SetLastWriteTime(const std::string& path, FileTime time) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.SetLastWriteTime(path, time);
  }
  if (!state_->Unlocked()) return Denied();
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target) return Denied();
  if (target->kind == State::Target::Kind::Folder) return {};
  return platform_.SetLastWriteTime(state_->PhysicalPath(located, target->leaf), time);
}

// By the platform when neither path is inside the folder (or one is the folder itself), by
// the vault when both are; a step across the folder's edge would mix sealed and plain
// files and is refused.
FileStatus VaultFileAccess::Replace(const std::string& from, const std::string& to) {
  State::Lock lock(state_->mutex);
  State::Located source = state_->Locate(from);
  State::Located target = state_->Locate(to);
  using Where = State::Located::Where;
  if (state_->mode == State::Mode::Plain || (source.where != Where::Inside && target.where != Where::Inside)) {
    lock.unlock();
    return platform_.Replace(from, to);
  }
  if (!state_->Unlocked() || source.where != Where::Inside || target.where != Where::Inside) return Denied();
  std::optional<State::Target> sourceTarget = state_->Resolve(source.key);
  std::optional<State::Target> targetTarget = state_->Resolve(target.key);
  if (!sourceTarget || !targetTarget || sourceTarget->kind == State::Target::Kind::Folder ||
      targetTarget->kind == State::Target::Kind::Folder || targetTarget->kind == State::Target::Kind::SecondName) {
    return Denied();
  }
  if (!state_->ParentExists(target.key)) return PlatformErrorOf(FileProblem::PathNotFound);
  return state_->RenameSealed(
      lock, source, target, *sourceTarget, *targetTarget,
      [this](const std::string& from, const std::string& to) { return platform_.Replace(from, to); });
}

FileStatus VaultFileAccess::Move(const std::string& from, const std::string& to) {
  State::Lock lock(state_->mutex);
  State::Located source = state_->Locate(from);
  State::Located target = state_->Locate(to);
  using Where = State::Located::Where;
  if (state_->mode == State::Mode::Plain || (source.where != Where::Inside && target.where != Where::Inside)) {
    lock.unlock();
    return platform_.Move(from, to);
  }
  if (!state_->Unlocked() || source.where != Where::Inside || target.where != Where::Inside) return Denied();
  std::optional<State::Target> sourceTarget = state_->Resolve(source.key);
  std::optional<State::Target> targetTarget = state_->Resolve(target.key);
  if (!sourceTarget || !targetTarget) return Denied();
  if (sourceTarget->kind == State::Target::Kind::Unknown) return PlatformErrorOf(FileProblem::FileNotFound);
  // A folder of the index would take every name under it along: nothing of the program
  // moves one.
  if (sourceTarget->kind == State::Target::Kind::Folder) return Denied();
  if (targetTarget->kind == State::Target::Kind::Folder) return PlatformErrorOf(FileProblem::AlreadyExists);
  if (!state_->ParentExists(target.key)) return PlatformErrorOf(FileProblem::PathNotFound);
  // Only the letter case changes, as Windows renames a file: the same sealed file.
  if (source.key == target.key) {
    state_->Respell(target);
    return {};
  }
  return state_->RenameSealed(
      lock, source, target, *sourceTarget, *targetTarget,
      [this](const std::string& from, const std::string& to) { return platform_.Move(from, to); });
}

FileStatus VaultFileAccess::Delete(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.Delete(path);
  }
  if (!state_->Unlocked()) return Denied();
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Folder) return Denied();
  if (target->kind == State::Target::Kind::Unknown) return PlatformErrorOf(FileProblem::FileNotFound);
  const std::string physical = state_->PhysicalPath(located, target->leaf);
  lock.unlock();
  FileStatus deleted = platform_.Delete(physical);
  lock.lock();
  if (deleted.ok() && target->kind == State::Target::Kind::File) state_->Forget(located.key);
  return deleted;
}

RecycleResult VaultFileAccess::MoveToRecycleBin(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.MoveToRecycleBin(path);
  }
  if (!state_->Unlocked()) return {RecycleOutcome::Refused, Denied(), {}};
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind != State::Target::Kind::File) {
    return {RecycleOutcome::Refused, PlatformErrorOf(FileProblem::FileNotFound), {}};
  }
  const std::string physical = state_->PhysicalPath(located, target->leaf);
  lock.unlock();
  RecycleResult result = platform_.MoveToRecycleBin(physical);
  lock.lock();
  // The second name is the physical file's with a suffix: the plain path takes the same.
  if (!result.secondName.empty() && result.secondName.size() > physical.size()) {
    result.secondName = path + result.secondName.substr(physical.size());
  }
  // While a second name is left, the name stays known: the repair reaches the file by it.
  if (result.outcome == RecycleOutcome::Recycled) state_->Forget(located.key);
  return result;
}

std::optional<bool> VaultFileAccess::RecycleBinHolds(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.RecycleBinHolds(path);
  }
  if (!state_->Unlocked()) return std::nullopt;
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Folder) return false;
  return platform_.RecycleBinHolds(state_->PhysicalPath(located, target->leaf));
}

FileStatus VaultFileAccess::RemoveFolder(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.RemoveFolder(path);
  }
  if (!state_->Unlocked()) return Denied();
  const State::Entry* entry = state_->Find(located.key);
  if (!entry || !entry->folder) return PlatformErrorOf(FileProblem::PathNotFound);
  if (state_->HasEntryUnder(located.key)) return PlatformErrorOf(FileProblem::FolderNotEmpty);
  state_->Forget(located.key);
  // A folder has no file that would show it stale: its removal is written at once. When
  // that fails it is done all the same, and written with the next write.
  if (!state_->deferred) state_->WriteIndex(lock, located.physicalFolder, located.separator);
  return {};
}

FileStatus VaultFileAccess::RemoveTree(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where == State::Located::Where::Outside) {
    lock.unlock();
    return platform_.RemoveTree(path);
  }
  if (!state_->Unlocked()) return Denied();
  if (located.where == State::Located::Where::Folder) {
    FileStatus removed = platform_.RemoveTree(path);
    state_->WipeNames();
    return removed;
  }
  const std::string prefix = located.key + "\\";
  std::vector<std::string> doomed;
  for (const auto& [key, entry] : state_->entries) {
    if (key == located.key || key.starts_with(prefix)) doomed.push_back(key);
  }
  // Deepest first, so that a folder goes only once nothing is left under it.
  std::sort(doomed.begin(), doomed.end(),
            [](const std::string& left, const std::string& right) { return left.size() > right.size(); });
  FileStatus first;
  bool folderRemoved = false;
  for (const std::string& key : doomed) {
    const State::Entry& entry = state_->entries.at(key);
    if (entry.folder) {
      if (!state_->HasEntryUnder(key)) {
        state_->Forget(key);
        folderRemoved = true;
      }
      continue;
    }
    const std::string physical = state_->PhysicalPath(located, State::SealedLeaf(entry.hex));
    FileStatus removed = platform_.RemoveTree(physical);
    if (removed.ok()) {
      state_->Forget(key);
    } else if (first.ok()) {
      first = removed;
    }
  }
  if (folderRemoved && !state_->deferred) state_->WriteIndex(lock, located.physicalFolder, located.separator);
  return first;
}

FileStatus VaultFileAccess::MakeWritable(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.MakeWritable(path);
  }
  if (!state_->Unlocked()) return Denied();
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target) return Denied();
  if (target->kind == State::Target::Kind::Folder) return {};
  return platform_.MakeWritable(state_->PhysicalPath(located, target->leaf));
}

std::vector<FolderItem> VaultFileAccess::List(const std::string& pattern) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(pattern);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.List(pattern);
  }
  if (!state_->Unlocked()) return {};
  return state_->List(located);
}

bool VaultFileAccess::Exists(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.Exists(path);
  }
  if (!state_->Unlocked()) return false;
  std::optional<State::Target> target = state_->Resolve(located.key);
  if (!target || target->kind == State::Target::Kind::Unknown) return false;
  if (target->kind == State::Target::Kind::Folder) return true;
  return platform_.Exists(state_->PhysicalPath(located, target->leaf));
}

std::unique_ptr<FolderWatch> VaultFileAccess::WatchFolder(const std::string& path) {
  State::Lock lock(state_->mutex);
  State::Located located = state_->Locate(path);
  if (state_->mode == State::Mode::Plain || located.where != State::Located::Where::Inside) {
    lock.unlock();
    return platform_.WatchFolder(path);
  }
  return nullptr;
}

FileResult<std::uint64_t> VaultFileAccess::FreeSpace(const std::string& path) {
  std::string physical = path;
  {
    State::Lock lock(state_->mutex);
    State::Located located = state_->Locate(path);
    if (state_->mode != State::Mode::Plain && located.where == State::Located::Where::Inside) {
      physical = located.physicalFolder.empty() ? "." : located.physicalFolder;
    }
  }
  return platform_.FreeSpace(physical);
}

std::string VaultFileAccess::ErrorMessage(FileError error) { return platform_.ErrorMessage(error); }

}  // namespace folvane
