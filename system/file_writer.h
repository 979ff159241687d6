#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "system/crypto.h"
#include "system/file_access.h"

// Writing a data file with one commit point: the new content is written whole beside the
// old file, flushed to the disk, and only then put in the old file's place in one step.
// Whatever fails before that step leaves the old file as it was, also after a power loss.
namespace folvane {

// Writes one new file. The first failure is kept and turns every later step into
// nothing, so callers check once at the end.
class FileWriter {
 public:
  FileWriter(FileAccess& files, std::string path);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // False when the file could not even be created: there is nothing of ours to remove.
  bool Created() const { return created_; }
  bool ok() const { return status_.ok(); }
  const FileStatus& status() const { return status_; }
  const std::string& path() const { return path_; }

  void Write(std::string_view bytes);
  // Copies count bytes at offset of `from`. The caller knows they are there, so a file
  // that ends earlier is a failure. The buffer's size sets the size of each step. The
  // bytes copied also go to `seen`, when there is one.
  void Copy(File& from, std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& buffer,
            Sha256* seen = nullptr);
  void Zeros(std::uint64_t count, std::vector<std::uint8_t>& buffer);
  void Flush();
  // Closes the file; also after a failure, when the close itself is not checked.
  void Close();

 private:
  std::string path_;
  std::unique_ptr<File> file_;
  bool created_ = false;
  FileStatus status_;
};

// The commit point. Flushes and closes out, then puts it in the place of target. When
// the new file is incomplete it is deleted (it is worth nothing, and a full disk needs
// its space back) and target is untouched. When only the last step fails, the complete
// new file stays beside target and the error is returned.
FileStatus CommitReplacing(FileAccess& files, FileWriter& out, const std::string& target);

// The whole of a small data file: bytes written to "<target>.new" and committed in the
// place of target. On any failure target is as it was and no ".new" file stays behind.
FileStatus WriteFileReplacing(FileAccess& files, const std::string& target, std::string_view bytes);

}  // namespace folvane
