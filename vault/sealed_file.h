#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "system/file_access.h"
#include "vault/data_keys.h"

// One file of an encrypted archive on the disk: a header with a random file id and the
// file's own name (sealed), then its contents in chunks of at most 64 KiB, each sealed
// with AES-256-GCM under a random nonce and authenticating the file id, its index and
// whether it is the last. A chunk dropped, swapped in from another file, moved, or cut
// off with the rest of the file fails its tag. Byte by byte in docs/formats/vault.md.
//
// The readers of the data files never see this layer: they get a File whose bytes are
// the plain contents, at the plain offsets.
namespace folvane {

inline constexpr std::size_t kSealedChunkSize = 64 * 1024;

// The error of a sealed file whose bytes do not authenticate (damaged, cut, forged) or
// that was sealed under other keys: ERROR_CRC on Windows, so that the platform's message
// for it speaks of damaged data.
FileError SealedDamageError();
bool IsSealedDamage(const FileError& error);

// Wraps a new physical file, just created and empty: bytes written to the result are
// sealed into it. The header goes first; each chunk is written once the next byte after
// it arrives, the last one at Close, which also closes the physical file. Flush seals
// nothing early: it flushes what is written. WriteAt is refused (no writer of Data needs
// it). name is the plain path the file is known under, relative to the archive's folder.
std::unique_ptr<File> SealForWriting(std::unique_ptr<File> physical, const DataKeys& keys, std::string_view name);

// What the header of a physical file says, without reading its contents.
struct SealedHeader {
  KeyId keyId{};
  std::string name;
  std::uint64_t plainSize = 0;  // from the physical size; the chunks prove it when read
};
// The header of a sealed file under keys: the name's record authenticates. SealedDamage
// for a header that does not, or under other keys.
FileResult<SealedHeader> ReadSealedHeader(File& physical, const DataKeys& keys);

// Opens a physical sealed file for reading: Read gives plain bytes at plain offsets and
// decrypts only the chunks it touches (the last one read is kept); a chunk that fails
// its tag fails the Read with SealedDamageError and gives no byte of it. Size is the
// plain size; LastWriteTime and Identity are the physical file's.
FileResult<std::unique_ptr<File>> OpenSealed(std::unique_ptr<File> physical, const DataKeys& keys);

// The physical size of a sealed file with this name and plain size: what a check of
// free space before a conversion counts.
std::uint64_t SealedSizeOf(std::string_view name, std::uint64_t plainSize);

}  // namespace folvane
