/*
 * Writes one new file through FileAccess and commits it over a target. FileWriter keeps the first
 * failing status, so every later Write, Copy, Zeros and Flush does nothing. CommitReplacing
 * flushes, closes and then replaces, and WriteFileReplacing runs both for a whole file written to
 * target plus ".new".
 */
#include "system/file_writer.h"

#include <algorithm>
#include <utility>

namespace folvane {

FileWriter::FileWriter(FileAccess& files, std::string path) : path_(std::move(path)) {
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(path_);
  if (created.ok()) {
    file_ = std::move(created.value());
    created_ = true;
  } else {
    status_ = created.status();
  }
}

FileWriter::~FileWriter() { Close(); }

void FileWriter::Write(std::string_view bytes) {
  if (ok()) status_ = file_->Write(bytes.data(), bytes.size());
}

void FileWriter::Copy(File& from, std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& buffer,
                      Sha256* seen) {
  while (ok() && count > 0) {
    // The smaller of what is left and the buffer: 10000 bytes with a 4096-byte buffer go as 4096,
    // 4096 and 1808.
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
    FileResult<std::size_t> got = from.Read(offset, buffer.data(), chunk);
    if (!got.ok()) {
      status_ = got.status();
    } else if (got.value() < chunk) {
      status_ = EndOfFileError();
    } else {
      status_ = file_->Write(buffer.data(), chunk);
      if (seen) seen->Update(std::span<const std::uint8_t>(buffer.data(), chunk));
    }
    offset += chunk;
    count -= chunk;
  }
}

void FileWriter::Zeros(std::uint64_t count, std::vector<std::uint8_t>& buffer) {
  // Filled once: the buffer is only written from here, so it stays zero for every chunk.
  std::fill(buffer.begin(), buffer.end(), 0);
  while (ok() && count > 0) {
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
    status_ = file_->Write(buffer.data(), chunk);
    count -= chunk;
  }
}

void FileWriter::Flush() {
  if (ok()) status_ = file_->Flush();
}

void FileWriter::Close() {
  if (!file_) return;
  FileStatus closed = file_->Close();
  file_.reset();
  // A close error is kept only when nothing failed before, so status stays the first failure.
  if (ok()) status_ = closed;
}

FileStatus CommitReplacing(FileAccess& files, FileWriter& out, const std::string& target) {
  // The flush comes before the close so the bytes are on the disk before the replace; a failed
  // flush still lets the close run.
  out.Flush();
  out.Close();
  if (!out.ok()) {
    if (out.Created()) files.Delete(out.path());
    return out.status();
  }
  return files.Replace(out.path(), target);
}

FileStatus WriteFileReplacing(FileAccess& files, const std::string& target, std::string_view bytes) {
  FileWriter out(files, target + ".new");
  out.Write(bytes);
  FileStatus committed = CommitReplacing(files, out, target);
  // Unlike a bare CommitReplacing, a failed replace also removes the complete ".new" file here.
  if (!committed.ok() && out.Created()) files.Delete(out.path());
  return committed;
}

}  // namespace folvane
