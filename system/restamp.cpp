/*
 * Gives a stamped data file a new owner stamp by streaming it into a copy beside it, then swapping
 * the copy in. RestampFile reads the first kStampedHeaderSize bytes to choose between NotStamped,
 * already stamped and a rewrite. A FileWriter writes the new header and copies the rest through
 * the caller's buffer. The old handle is released before Replace, and the copy gets the old
 * last-write time first. After any failure the copy is deleted if it was made.
 */
#include "system/restamp.h"

#include <algorithm>
#include <memory>

#include "system/file_writer.h"
#include "system/stamped_header.h"

namespace folvane {
namespace {

RestampResult Failure(FileError error) { return {RestampOutcome::Failed, error}; }

}  // namespace

std::string RestampCopyOf(const std::string& path) { return path + ".new"; }

RestampResult RestampFile(FileAccess& files, const std::string& path, std::string_view magic, const OwnerStamp& stamp,
                          std::vector<std::uint8_t>& buffer) {
  // An empty buffer gets 1 MiB; a buffer the caller sized is used as it is, even a small one.
  if (buffer.empty()) buffer.resize(1 << 20);
  // Another program that writes the file now would change it under the copy.
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersOnly);
  if (!opened.ok()) return Failure(opened.error());
  File& old = *opened.value();
  FileResult<std::uint64_t> size = old.Size();
  if (!size.ok()) return Failure(size.error());
  std::string header(kStampedHeaderSize, '\0');
  FileResult<std::size_t> read = old.Read(0, header.data(), header.size());
  if (!read.ok()) return Failure(read.error());
  // For example, a 100-byte file reads 100 of the 260 header bytes and is left alone as
  // NotStamped.
  if (read.value() < header.size() || header.compare(0, kMagicSize, magic) != 0 || size.value() < kStampedHeaderSize) {
    return {RestampOutcome::NotStamped, {}};
  }
  // If the stamp already matches, nothing is written, and the default result, Restamped, comes
  // back.
  if (std::equal(stamp.begin(), stamp.end(), header.begin() + kMagicSize,
                 [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); })) {
    return {};
  }
  // A failure here does not fail the restamp; the copy just keeps its own time.
  FileResult<FileTime> written = old.LastWriteTime();

  const std::string copy = RestampCopyOf(path);
  FileWriter out(files, copy);
  out.Write(EncodeStampedHeader(magic, stamp));
  // Copies size − 260 bytes from offset 260. Errors from Write, Copy and Flush are read once from
  // status() below.
  out.Copy(old, kStampedHeaderSize, size.value() - kStampedHeaderSize, buffer);
  out.Flush();
  out.Close();
  // The old file is closed before its place is taken: Windows does not replace a file
  // that is open.
  opened.value().reset();
  FileStatus status = out.status();
  if (status.ok() && written.ok() && written.value() != 0) status = files.SetLastWriteTime(copy, written.value());
  if (status.ok()) status = files.Replace(copy, path);
  if (!status.ok()) {
    if (out.Created()) files.Delete(copy);
    return Failure(status.error());
  }
  return {};
}

}  // namespace folvane
