#pragma once

#include <string>
#include <vector>

#include "system/file_access.h"
#include "system/progress.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"

// Turning a whole archive from plain to encrypted, back, or to new keys. The new archive
// is written whole beside the old one, in "<folder>-converting", flushed, and only then
// swapped in by two renames; the old one is removed last. Whatever ends the program on
// the way, the next start finds either the old archive or the new one, whole:
// FinishInterruptedConversion rolls a conversion back while the new folder may be
// incomplete and completes it once the swap has begun.
//
// What stays readable on the disk: a folder is removed as the file system removes it,
// so the sectors of the plain files it held keep their bytes until the disk writes over
// them. After encrypting, those are the plain files of the old archive (removed with
// "<folder>-unconverted"); after a decryption that was rolled back, the plain copies in
// "<folder>-converting". Nothing here overwrites them: on a flash disk overwriting a file
// does not reach its old sectors anyway.
namespace folvane {

struct ConversionTarget {
  enum class Kind { Plain, Encrypted } kind = Kind::Plain;
  // For Encrypted: the keys to seal with and the header that wraps them.
  DataKeys keys;
  KeyHeader header;
};

struct ConversionResult {
  FileStatus status;
  // The plain path that failed, for the message.
  std::string failedPath;
  bool cancelled = false;
};

// The working directory is the program folder; folder is "Data". source reads the
// archive as it is now (the platform for a plain one, an unlocked VaultFileAccess for
// an encrypted one); platform writes. Every file (with its last-write time) and every
// folder is taken along, through no link, but the stored password "Pass" (an encrypted
// archive has none, and a decrypted one has just lost its password). Nothing is written
// while the free space is less than the new archive needs (the platform's "disk full").
// A cancel is heard between files and leaves the old archive as it was; status says
// nothing then. Once the swap is done, what source knew of folder is out of date: a
// vault is unlocked again with the new keys, or made plain, before it is used again.
ConversionResult ConvertArchive(FileAccess& source, FileAccess& platform, const std::string& folder,
                                const ConversionTarget& target, Progress& progress);

// The two folders beside the archive's while it is converted: the new archive as it is
// written, and the old one between the two renames of the swap and its removal.
std::string ConvertingFolderOf(const std::string& folder);
std::string UnconvertedFolderOf(const std::string& folder);

// Which of the three folders are there, and what the start does about them. While the
// archive's folder exists it is whole (the old one before the swap, the new one after
// it), so the others are leftovers. Without it the swap was cut off between its renames:
// the new folder was whole before the first rename, so it goes in; with only the old one
// left, the old one goes back. A lone new folder without either is nothing this program
// left, and stays for its owner.
struct ConversionFolders {
  bool archive = false;
  bool converting = false;
  bool unconverted = false;
};
struct ConversionRepair {
  bool moveConvertingIn = false;
  bool moveUnconvertedBack = false;
  bool removeConverting = false;
  bool removeUnconverted = false;
  friend bool operator==(const ConversionRepair&, const ConversionRepair&) = default;
};
ConversionRepair RepairOfConversion(const ConversionFolders& present);

// At start, before anything reads folder: the repair above. A step that fails leaves the
// rest for the next start.
void FinishInterruptedConversion(FileAccess& platform, const std::string& folder);

// The plain containers (*.dpg in any letter case) that someone put into an encrypted
// archive's folder by hand (an exported entry copied back): each is sealed in under its
// own name, or "<name> (2).dpg", "(3)" ... when the archive holds that name already, and
// its plain file removed once the sealed one is flushed. vault is unlocked. The names
// they are kept under now, for the log; a container that failed stays as it was.
std::vector<std::string> TakeInPlainFiles(FileAccess& vault, FileAccess& platform, const std::string& folder);

}  // namespace folvane
