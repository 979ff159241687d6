#include "vault/sealed_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "system/crypto.h"
#include "vault/sealed_writer.h"

namespace folvane {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'F', 'V', 'S', '1'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kFileIdSize = 16;
using FileId = std::array<std::uint8_t, kFileIdSize>;

// Magic, version, three zero bytes, key id, file id, the name's nonce and its length:
// what the name's record authenticates along with the name.
constexpr std::size_t kFixedHeaderSize = 4 + 1 + 3 + kKeyIdSize + kFileIdSize + kGcmNonceSize + 2;
constexpr std::size_t kKeyIdOffset = 8;
constexpr std::size_t kFileIdOffset = kKeyIdOffset + kKeyIdSize;
constexpr std::size_t kNameNonceOffset = kFileIdOffset + kFileIdSize;
constexpr std::size_t kNameLengthOffset = kNameNonceOffset + kGcmNonceSize;
constexpr std::size_t kLongestName = 0xFFFF;

constexpr std::size_t kChunkOverhead = kGcmNonceSize + kGcmTagSize;
constexpr std::uint64_t kFullChunkSize = kSealedChunkSize + kChunkOverhead;

// Magic, file id, the chunk's index (u64) and whether it is the last (u8).
constexpr std::size_t kChunkAdditionalSize = 4 + kFileIdSize + 8 + 1;
using ChunkAdditional = std::array<std::uint8_t, kChunkAdditionalSize>;

FileError NotSupportedError() {
#ifdef _WIN32
  return FileError{50};  // ERROR_NOT_SUPPORTED
#else
  return FileError{ENOTSUP};
#endif
}

std::uint64_t HeaderSizeOf(std::size_t nameSize) { return kFixedHeaderSize + nameSize + kGcmTagSize; }

ChunkAdditional ChunkAdditionalOf(const FileId& fileId, std::uint64_t index, bool last) {
  ChunkAdditional additional{};
  std::copy(kMagic.begin(), kMagic.end(), additional.begin());
  std::copy(fileId.begin(), fileId.end(), additional.begin() + 4);
  for (int i = 0; i < 8; ++i) additional[4 + kFileIdSize + i] = static_cast<std::uint8_t>(index >> (8 * i));
  additional[kChunkAdditionalSize - 1] = last ? 1 : 0;
  return additional;
}

// How the bytes after the header divide into chunks: every chunk but the last is full,
// the last holds 1 to 64 KiB, and only an empty file has an empty (single) chunk. Any
// other size is not one the writer makes.
struct Layout {
  std::uint64_t chunks = 0;
  std::uint64_t plainSize = 0;
};

std::optional<Layout> LayoutOf(std::uint64_t bodySize) {
  if (bodySize < kChunkOverhead) return std::nullopt;
  const std::uint64_t fullChunks = (bodySize - kChunkOverhead) / kFullChunkSize;
  const std::uint64_t lastSize = (bodySize - kChunkOverhead) % kFullChunkSize;
  if (lastSize > kSealedChunkSize || (lastSize == 0 && fullChunks > 0)) return std::nullopt;
  return Layout{fullChunks + 1, fullChunks * kSealedChunkSize + lastSize};
}

// Reads all size bytes at offset; a file that ends before them is damaged.
FileStatus ReadExactly(File& file, std::uint64_t offset, std::uint8_t* buffer, std::size_t size) {
  while (size > 0) {
    FileResult<std::size_t> read = file.Read(offset, buffer, size);
    if (!read.ok()) return read.error();
    if (read.value() == 0 || read.value() > size) return SealedDamageError();
    offset += read.value();
    buffer += read.value();
    size -= read.value();
  }
  return {};
}

struct ParsedHeader {
  SealedHeader header;
  FileId fileId{};
  std::uint64_t headerSize = 0;
  Layout layout;
};

FileResult<ParsedHeader> ParseHeader(File& physical, const DataKeys& keys, AesGcm& gcm) {
  std::array<std::uint8_t, kFixedHeaderSize> fixed{};
  if (FileStatus read = ReadExactly(physical, 0, fixed.data(), fixed.size()); !read.ok()) return read.error();
  const bool known = std::equal(kMagic.begin(), kMagic.end(), fixed.begin()) && fixed[4] == kVersion && fixed[5] == 0 &&
                     fixed[6] == 0 && fixed[7] == 0;
  ParsedHeader parsed;
  std::copy_n(fixed.begin() + kKeyIdOffset, kKeyIdSize, parsed.header.keyId.begin());
  if (!known || parsed.header.keyId != keys.id) return SealedDamageError();
  std::copy_n(fixed.begin() + kFileIdOffset, kFileIdSize, parsed.fileId.begin());
  GcmNonce nonce{};
  std::copy_n(fixed.begin() + kNameNonceOffset, kGcmNonceSize, nonce.begin());
  const std::size_t nameSize = fixed[kNameLengthOffset] | (std::size_t{fixed[kNameLengthOffset + 1]} << 8);

  FileResult<std::uint64_t> size = physical.Size();
  if (!size.ok()) return size.error();
  parsed.headerSize = HeaderSizeOf(nameSize);
  if (size.value() < parsed.headerSize) return SealedDamageError();
  std::optional<Layout> layout = LayoutOf(size.value() - parsed.headerSize);
  if (!layout) return SealedDamageError();
  parsed.layout = *layout;

  std::vector<std::uint8_t> record(nameSize + kGcmTagSize);
  if (FileStatus read = ReadExactly(physical, kFixedHeaderSize, record.data(), record.size()); !read.ok()) {
    return read.error();
  }
  GcmTag tag{};
  std::copy(record.end() - kGcmTagSize, record.end(), tag.begin());
  std::vector<std::uint8_t> name(nameSize);
  const bool opened = gcm.Open(nonce, fixed, std::span<const std::uint8_t>(record.data(), nameSize), tag,
                               std::span<std::uint8_t>(name));
  if (!opened) return SealedDamageError();
  parsed.header.name.assign(name.begin(), name.end());
  parsed.header.plainSize = parsed.layout.plainSize;
  WipeMemory(name.data(), name.size());
  return parsed;
}

// Reads plain bytes at plain offsets, decrypting only the chunks a read touches. A chunk
// read in part stays decrypted, so that small reads walking through a file decrypt each
// chunk once.
class SealedReader final : public File {
 public:
  SealedReader(std::unique_ptr<File> physical, const AesKey& key)
      : physical_(std::move(physical)), gcm_(key), sealed_(kFullChunkSize), plain_(kSealedChunkSize) {}
  // The header, with the key object the chunks use.
  FileStatus Begin(const DataKeys& keys) {
    if (!gcm_.ok()) return NotSupportedError();
    FileResult<ParsedHeader> parsed = ParseHeader(*physical_, keys, gcm_);
    if (!parsed.ok()) return parsed.error();
    WipeString(parsed.value().header.name);
    fileId_ = parsed.value().fileId;
    headerSize_ = parsed.value().headerSize;
    layout_ = parsed.value().layout;
    return {};
  }
  ~SealedReader() override { WipeMemory(plain_.data(), plain_.size()); }

  FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
    // At the end, the last chunk still proves that the file ends there: a file cut back
    // to fewer chunks, or to none, does not read as a shorter whole one.
    if (size == 0) return std::size_t{0};
    if (offset >= layout_.plainSize) {
      if (FileStatus loaded = Load(layout_.chunks - 1); !loaded.ok()) return loaded.error();
      return std::size_t{0};
    }
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(size, layout_.plainSize - offset));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t done = 0; done < count;) {
      const std::uint64_t position = offset + done;
      const std::uint64_t index = position / kSealedChunkSize;
      const std::size_t inChunk = static_cast<std::size_t>(position % kSealedChunkSize);
      if (inChunk == 0 && loaded_ != index) {
        if (const std::size_t whole = WholeChunksWithin(index, count - done); whole > 0) {
          FileResult<std::size_t> read = ReadWholeChunks(index, whole, out + done);
          if (!read.ok()) return read.error();
          done += read.value();
          continue;
        }
      }
      if (FileStatus loaded = Load(index); !loaded.ok()) return loaded.error();
      const std::size_t step = std::min(count - done, loadedSize_ - inChunk);
      std::memcpy(out + done, plain_.data() + inChunk, step);
      done += step;
    }
    return count;
  }
  FileStatus Write(const void*, std::size_t) override { return NotSupportedError(); }
  FileStatus Flush() override { return {}; }
  FileStatus Close() override { return physical_->Close(); }
  FileResult<std::uint64_t> Size() override { return layout_.plainSize; }
  FileResult<FileTime> LastWriteTime() override { return physical_->LastWriteTime(); }
  FileResult<FileIdentity> Identity() override { return physical_->Identity(); }

 private:
  std::size_t ChunkSize(std::uint64_t index) const {
    return index + 1 == layout_.chunks ? static_cast<std::size_t>(layout_.plainSize - index * kSealedChunkSize)
                                       : kSealedChunkSize;
  }

  // Decrypts one chunk from its sealed bytes into plain; on a wrong tag plain is wiped.
  bool OpenChunk(std::uint64_t index, const std::uint8_t* sealed, std::uint8_t* plain) {
    const std::size_t size = ChunkSize(index);
    GcmNonce nonce{};
    std::copy_n(sealed, kGcmNonceSize, nonce.begin());
    GcmTag tag{};
    std::copy_n(sealed + kGcmNonceSize + size, kGcmTagSize, tag.begin());
    const ChunkAdditional additional = ChunkAdditionalOf(fileId_, index, index + 1 == layout_.chunks);
    return gcm_.Open(nonce, additional, std::span<const std::uint8_t>(sealed + kGcmNonceSize, size), tag,
                     std::span<std::uint8_t>(plain, size));
  }

  FileStatus Load(std::uint64_t index) {
    if (loaded_ == index) return {};
    loaded_.reset();
    const std::size_t size = ChunkSize(index);
    if (FileStatus read =
            ReadExactly(*physical_, headerSize_ + index * kFullChunkSize, sealed_.data(), size + kChunkOverhead);
        !read.ok()) {
      return read;
    }
    if (!OpenChunk(index, sealed_.data(), plain_.data())) return SealedDamageError();
    loaded_ = index;
    loadedSize_ = size;
    return {};
  }

  // A read that covers whole chunks takes them from the disk in one physical read and
  // decrypts them straight into the caller's buffer: no copy, and few calls for a large
  // read.
  static constexpr std::size_t kChunksAtOnce = 16;

  std::size_t WholeChunksWithin(std::uint64_t index, std::size_t room) const {
    std::size_t chunks = 0;
    for (std::size_t covered = 0; chunks < kChunksAtOnce && index + chunks < layout_.chunks; ++chunks) {
      covered += ChunkSize(index + chunks);
      if (covered > room) break;
    }
    return chunks;
  }

  FileResult<std::size_t> ReadWholeChunks(std::uint64_t index, std::size_t chunks, std::uint8_t* out) {
    std::size_t sealedSize = 0;
    for (std::size_t i = 0; i < chunks; ++i) sealedSize += ChunkSize(index + i) + kChunkOverhead;
    bulk_.resize(sealedSize);
    if (FileStatus read = ReadExactly(*physical_, headerSize_ + index * kFullChunkSize, bulk_.data(), sealedSize);
        !read.ok()) {
      return read.error();
    }
    // Every chunk but perhaps the last is full, so chunk i starts at i full chunks. A
    // chunk that fails leaves its place wiped; the chunks before it hold plain bytes of a
    // file that does not authenticate, and are wiped too: none of the piece is given.
    std::size_t plainAt = 0;
    for (std::size_t i = 0; i < chunks; ++i) {
      if (!OpenChunk(index + i, bulk_.data() + i * kFullChunkSize, out + plainAt)) {
        WipeMemory(out, plainAt);
        return SealedDamageError();
      }
      plainAt += ChunkSize(index + i);
    }
    return plainAt;
  }

  std::unique_ptr<File> physical_;
  AesGcm gcm_;
  FileId fileId_{};
  std::uint64_t headerSize_ = 0;
  Layout layout_;
  std::vector<std::uint8_t> sealed_;
  std::vector<std::uint8_t> plain_;
  std::vector<std::uint8_t> bulk_;
  std::optional<std::uint64_t> loaded_;
  std::size_t loadedSize_ = 0;
};

// Seals what is written, one chunk at a time. A chunk is sealed only when a byte after
// it arrives (or at Close, as the last), so that the last flag is always right. The
// first failure sticks: later calls give it again, and the file stays unfinished.
class SealingWriter final : public File {
 public:
  SealingWriter(std::unique_ptr<File> physical, const DataKeys& keys, std::string_view name, SealingRandom random)
      : physical_(std::move(physical)), gcm_(keys.content), keyId_(keys.id), name_(name), random_(std::move(random)) {
    plain_.reserve(kSealedChunkSize);
  }
  ~SealingWriter() override {
    WipeMemory(plain_.data(), plain_.capacity());
    WipeString(name_);
  }

  FileResult<std::size_t> Read(std::uint64_t, void*, std::size_t) override { return NotSupportedError(); }
  FileStatus Write(const void* data, std::size_t size) override {
    if (closed_) return NotSupportedError();
    if (!Begin()) return status_;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      if (plain_.size() == kSealedChunkSize && !SealHeldChunk(false)) return status_;
      // A whole chunk with a byte after it goes from the caller's bytes, not copied.
      if (plain_.empty() && size > kSealedChunkSize) {
        if (!SealChunk(std::span<const std::uint8_t>(bytes, kSealedChunkSize), false)) return status_;
        written_ += kSealedChunkSize;
        bytes += kSealedChunkSize;
        size -= kSealedChunkSize;
        continue;
      }
      const std::size_t step = std::min(size, kSealedChunkSize - plain_.size());
      plain_.insert(plain_.end(), bytes, bytes + step);
      written_ += step;
      bytes += step;
      size -= step;
    }
    return {};
  }
  FileStatus Flush() override {
    if (!status_.ok() || !WritePending()) return status_;
    return physical_->Flush();
  }
  FileStatus Close() override {
    if (closed_) return status_;
    closed_ = true;
    if (Begin() && SealHeldChunk(true) && WritePending()) status_ = physical_->Close();
    return status_;
  }
  FileResult<std::uint64_t> Size() override { return written_; }
  FileResult<FileTime> LastWriteTime() override { return physical_->LastWriteTime(); }
  FileResult<FileIdentity> Identity() override { return physical_->Identity(); }

 private:
  bool Fail(FileError error) {
    status_ = error;
    return false;
  }
  // Sealed bytes go to the disk in pieces of about 1 MiB, as a plain writer's do, not one
  // write per chunk: the calls, not the copy, are what a small write costs.
  static constexpr std::size_t kPendingLimit = 16 * kFullChunkSize;
  bool Put(const std::vector<std::uint8_t>& bytes) {
    pending_.reserve(kPendingLimit + kFullChunkSize);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    return pending_.size() < kPendingLimit || WritePending();
  }
  bool WritePending() {
    if (pending_.empty()) return true;
    FileStatus written = physical_->Write(pending_.data(), pending_.size());
    pending_.clear();
    return written.ok() || Fail(written.error());
  }

  // The header, before the first byte of the contents.
  bool Begin() {
    if (!status_.ok()) return false;
    if (begun_) return true;
    begun_ = true;
    if (!gcm_.ok()) return Fail(NotSupportedError());
    if (name_.size() > kLongestName) return Fail(NotSupportedError());
    GcmNonce nonce{};
    if (!random_(fileId_) || !random_(nonce)) return Fail(NotSupportedError());
    std::vector<std::uint8_t> header(kFixedHeaderSize);
    std::copy(kMagic.begin(), kMagic.end(), header.begin());
    header[4] = kVersion;
    std::copy(keyId_.begin(), keyId_.end(), header.begin() + kKeyIdOffset);
    std::copy(fileId_.begin(), fileId_.end(), header.begin() + kFileIdOffset);
    std::copy(nonce.begin(), nonce.end(), header.begin() + kNameNonceOffset);
    header[kNameLengthOffset] = static_cast<std::uint8_t>(name_.size());
    header[kNameLengthOffset + 1] = static_cast<std::uint8_t>(name_.size() >> 8);
    const std::vector<std::uint8_t> name(name_.begin(), name_.end());
    std::vector<std::uint8_t> cipher(name.size());
    GcmTag tag{};
    if (!gcm_.Seal(nonce, header, name, cipher, tag)) return Fail(NotSupportedError());
    header.insert(header.end(), cipher.begin(), cipher.end());
    header.insert(header.end(), tag.begin(), tag.end());
    return Put(header);
  }

  bool SealChunk(std::span<const std::uint8_t> plain, bool last) {
    GcmNonce nonce{};
    if (!random_(nonce)) return Fail(NotSupportedError());
    // Sealed in its place among the bytes waiting for the disk.
    const std::size_t at = pending_.size();
    pending_.resize(at + kGcmNonceSize + plain.size() + kGcmTagSize);
    std::uint8_t* sealed = pending_.data() + at;
    std::copy(nonce.begin(), nonce.end(), sealed);
    GcmTag tag{};
    const ChunkAdditional additional = ChunkAdditionalOf(fileId_, index_, last);
    if (!gcm_.Seal(nonce, additional, plain, std::span<std::uint8_t>(sealed + kGcmNonceSize, plain.size()), tag)) {
      pending_.resize(at);
      return Fail(NotSupportedError());
    }
    std::copy(tag.begin(), tag.end(), sealed + kGcmNonceSize + plain.size());
    ++index_;
    return pending_.size() < kPendingLimit || WritePending();
  }

  bool SealHeldChunk(bool last) {
    const bool sealed = SealChunk(plain_, last);
    WipeMemory(plain_.data(), plain_.size());
    plain_.clear();
    return sealed;
  }

  std::unique_ptr<File> physical_;
  AesGcm gcm_;
  KeyId keyId_;
  std::string name_;
  SealingRandom random_;
  FileId fileId_{};
  std::vector<std::uint8_t> plain_;
  std::vector<std::uint8_t> pending_;
  std::uint64_t index_ = 0;
  std::uint64_t written_ = 0;
  FileStatus status_;
  bool begun_ = false;
  bool closed_ = false;
};

}  // namespace

FileError SealedDamageError() {
#ifdef _WIN32
  return FileError{23};  // ERROR_CRC
#else
  return FileError{EBADMSG};
#endif
}

bool IsSealedDamage(const FileError& error) { return error.code == SealedDamageError().code; }

std::unique_ptr<File> SealForWritingWith(std::unique_ptr<File> physical, const DataKeys& keys, std::string_view name,
                                         SealingRandom random) {
  return std::make_unique<SealingWriter>(std::move(physical), keys, name, std::move(random));
}

std::unique_ptr<File> SealForWriting(std::unique_ptr<File> physical, const DataKeys& keys, std::string_view name) {
  return SealForWritingWith(std::move(physical), keys, name,
                            [](std::span<std::uint8_t> bytes) { return RandomBytes(bytes); });
}

FileResult<SealedHeader> ReadSealedHeader(File& physical, const DataKeys& keys) {
  AesGcm gcm(keys.content);
  if (!gcm.ok()) return NotSupportedError();
  FileResult<ParsedHeader> parsed = ParseHeader(physical, keys, gcm);
  if (!parsed.ok()) return parsed.error();
  return parsed.value().header;
}

FileResult<std::unique_ptr<File>> OpenSealed(std::unique_ptr<File> physical, const DataKeys& keys) {
  auto reader = std::make_unique<SealedReader>(std::move(physical), keys.content);
  if (FileStatus begun = reader->Begin(keys); !begun.ok()) return begun.error();
  std::unique_ptr<File> file = std::move(reader);
  return file;
}

std::uint64_t SealedSizeOf(std::string_view name, std::uint64_t plainSize) {
  const std::uint64_t chunks = plainSize == 0 ? 1 : (plainSize + kSealedChunkSize - 1) / kSealedChunkSize;
  return HeaderSizeOf(name.size()) + chunks * kChunkOverhead + plainSize;
}

}  // namespace folvane
