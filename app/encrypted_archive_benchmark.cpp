// What the encryption costs where the user waits: opening and saving an entry of about
// 900 MiB through the vault against the plain archive, in the same run on the same
// files, and changing the password of a 1 GiB encrypted archive with the real key
// derivation. The entry's files come from the folder given (scripts/run-benchmarks.sh
// makes them). Prints figures; judges none.
// Usage: encrypted_archive_benchmark FILES_FOLDER
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "password/archive_keys.h"
#include "system/crypto.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/silent_user_interface.h"
#include "tests/support/slash_file_access.h"
#include "vault/data_keys.h"
#include "vault/key_header.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

constexpr int kRuns = 3;
constexpr char kPassword[] = "old password";
constexpr char kNewPassword[] = "new password";
constexpr char kRecoveryCode[] = "7K3MQX9D7K3MQX9D7K3MQX9D7K3M";

using Clock = std::chrono::steady_clock;

// The program names files "Data\\x.dpg" as Windows does; natively each backslash becomes
// a "/", so that Data is a folder here too.
FileAccess& Platform() {
  static SlashFileAccess slashes;
  return slashes;
}

double SecondsOf(const std::function<void()>& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "encrypted_archive_benchmark: %s\n", what.c_str());
  exit(1);
}

// A program folder of its own with an empty Data, made afresh, as the working directory.
void EnterFreshFolder(const std::string& path) {
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "/Data'";
  if (system(command.c_str()) != 0 || chdir(path.c_str()) != 0) Fail("cannot make " + path);
  SetProgramFolder(SystemFileAccess().WorkingDirectory());
  SetNativeDiskSerial("BENCH-DISK");
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return paths;
  while (dirent* item = readdir(directory)) {
    if (item->d_name[0] != '.') paths.push_back(folder + "/" + item->d_name);
  }
  closedir(directory);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Fixed keys: the figures do not depend on which keys they are.
DataKeys BenchKeys() {
  DataKeys keys;
  for (std::size_t i = 0; i < keys.id.size(); ++i) keys.id[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(0x40 + i);
  for (std::size_t i = 0; i < keys.names.size(); ++i) keys.names[i] = static_cast<std::uint8_t>(0x80 + i);
  return keys;
}

// Writes the key headers for keys under kPassword, and unlocks the vault with them.
void MakeEncrypted(VaultFileAccess& vault, const DataKeys& keys, std::uint32_t iterations) {
  KeyHeader header;
  if (!WrapKeys(keys, kPassword, kRecoveryCode, header, iterations)) Fail("the keys cannot be wrapped");
  if (!WriteKeyHeaders(vault.platform(), "Data", header).ok()) Fail("the key headers cannot be written");
  NoProgress progress;
  if (!vault.Unlock(keys, progress).ok()) Fail("the vault does not unlock");
}

// One archive of the comparison: a program folder with its Data, plain or encrypted.
struct Archive {
  std::string name;
  std::string folder;
  FileAccess* files = nullptr;
};

// Queues every file and closes the entry: the container is written, flushed and put in
// place. The bytes stored.
std::uint64_t SaveEntry(FileAccess& files, const std::vector<std::string>& paths) {
  SilentUserInterface ui;
  files.Delete("Data\\e.dpg");
  EntryPackage entry("e", files, ui);
  for (const std::string& path : paths) entry.AddFile(path);
  std::uint64_t bytes = 0;
  for (int i = 0; i < entry.FileCount(); ++i) bytes += entry.FileSize(i);
  if (!entry.CloseEntry().written) Fail("the entry was not saved");
  return bytes;
}

// Reads the container's records, as a click on the entry does.
int OpenEntry(FileAccess& files) {
  SilentUserInterface ui;
  EntryPackage entry("e", files, ui, EntryPackage::WhenMissing::Leave);
  if (!entry.Readable()) Fail("the entry cannot be read");
  return entry.FileCount();
}

// The records, then every stored file's bytes, as exporting or opening each one reads
// them.
std::uint64_t ReadEveryFile(FileAccess& files) {
  SilentUserInterface ui;
  EntryPackage entry("e", files, ui, EntryPackage::WhenMissing::Leave);
  std::uint64_t bytes = 0;
  for (int i = 0; i < entry.FileCount(); ++i) {
    auto data = entry.ReadStoredFile(entry.FileName(i));
    if (!data || data->size() != entry.FileSize(i)) Fail("a stored file cannot be read: " + entry.FileName(i));
    bytes += data->size();
  }
  return bytes;
}

void PrintRow(const char* label, double plain, double sealed) {
  std::printf("%-34s %9.1f ms %9.1f ms %8.2fx\n", label, plain * 1000, sealed * 1000, sealed / plain);
}

void EntryOf900MiB(const std::string& work, const std::vector<std::string>& paths) {
  const std::string home = work;
  DataKeys keys = BenchKeys();
  VaultFileAccess vault(Platform(), "Data");
  const std::string plainFolder = home + "/plain";
  const std::string sealedFolder = home + "/sealed";
  EnterFreshFolder(plainFolder);
  EnterFreshFolder(sealedFolder);
  // A low count: the derivation is not what this part measures.
  MakeEncrypted(vault, keys, 1000);
  const std::vector<Archive> archives{{"plain", plainFolder, &Platform()}, {"encrypted", sealedFolder, &vault}};

  std::map<std::string, std::vector<double>> save, open, read;
  std::uint64_t bytes = 0;
  int count = 0;
  // Plain and encrypted in turn, so that what the machine does meanwhile falls on both.
  for (int run = 0; run < kRuns; ++run) {
    for (const Archive& archive : archives) {
      if (chdir(archive.folder.c_str()) != 0) Fail("cannot enter " + archive.folder);
      SetProgramFolder(SystemFileAccess().WorkingDirectory());
      save[archive.name].push_back(SecondsOf([&] { bytes = SaveEntry(*archive.files, paths); }));
      open[archive.name].push_back(SecondsOf([&] { count = OpenEntry(*archive.files); }));
      std::uint64_t read_bytes = 0;
      read[archive.name].push_back(SecondsOf([&] { read_bytes = ReadEveryFile(*archive.files); }));
      if (read_bytes != bytes) Fail("the bytes read are not the bytes saved");
    }
  }
  std::printf("Entry: %d files, %.1f MiB; median of %d runs each\n", count, static_cast<double>(bytes) / (1 << 20),
              kRuns);
  std::printf("%-34s %12s %12s %9s\n", "", "plain", "encrypted", "ratio");
  PrintRow("save (write, flush, put in place)", Median(save["plain"]), Median(save["encrypted"]));
  PrintRow("open (read the records)", Median(open["plain"]), Median(open["encrypted"]));
  PrintRow("open and read every file", Median(read["plain"]), Median(read["encrypted"]));
  std::printf("%-34s target: at most 1.30x for the save and for the opening\n", "");
  vault.Lock();
  if (chdir(home.c_str()) != 0) Fail("cannot go back");
  std::string command = "rm -rf '" + plainFolder + "' '" + sealedFolder + "'";
  if (system(command.c_str()) != 0) Fail("cannot clean up");
}

// Every sealed file of Data and its bytes.
std::map<std::string, std::string> SealedFiles() {
  std::map<std::string, std::string> files;
  for (const std::string& path : FilesIn("Data")) {
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".fvs") != 0) continue;
    auto file = Platform().OpenForReading(path, ReadSharing::ReadersAndWriters);
    if (!file.ok()) Fail("cannot read " + path);
    auto size = file.value()->Size();
    std::string bytes(size.ok() ? size.value() : 0, '\0');
    auto read = file.value()->Read(0, bytes.data(), bytes.size());
    if (!read.ok() || read.value() != bytes.size()) Fail("cannot read " + path);
    files[path] = std::move(bytes);
  }
  return files;
}

// Random bytes, so that nothing about them is cheaper to seal than real files.
void WriteSealed(VaultFileAccess& vault, const std::string& path, std::size_t size, std::mt19937_64& random) {
  auto file = vault.CreateForWriting(path);
  if (!file.ok()) Fail("cannot create " + path);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::size_t written = 0; written < size;) {
    for (std::uint64_t& word : block) word = random();
    const std::size_t step = std::min(size - written, block.size() * sizeof(std::uint64_t));
    if (!file.value()->Write(block.data(), step).ok()) Fail("cannot write " + path);
    written += step;
  }
  if (!file.value()->Close().ok()) Fail("cannot close " + path);
}

// The change of password as the dialog runs it, on an archive of entries of the given
// sizes (MiB): the seconds, and whether any sealed file changed.
std::pair<double, bool> ChangePassword(const std::string& folder, const std::vector<std::size_t>& sizesInMiB) {
  EnterFreshFolder(folder);
  DataKeys keys = BenchKeys();
  {
    VaultFileAccess vault(Platform(), "Data");
    MakeEncrypted(vault, keys, kKeyIterations);
    std::mt19937_64 random(34);
    for (std::size_t i = 0; i < sizesInMiB.size(); ++i) {
      WriteSealed(vault, "Data\\entry-" + std::to_string(i) + ".dpg", sizesInMiB[i] << 20, random);
    }
    vault.Lock();
  }
  const std::map<std::string, std::string> before = SealedFiles();
  if (before.size() < sizesInMiB.size()) Fail("the entries are not sealed files");
  SilentUserInterface ui;
  bool changed = false;
  const double seconds =
      SecondsOf([&] { changed = ChangeArchivePassword(Platform(), ui, kPassword, kNewPassword, kNewPassword); });
  if (!changed) Fail("the password was not changed");
  StoredKeyHeader header = ReadKeyHeaders(Platform(), "Data");
  if (header.state != StoredKeyHeader::State::Whole || !UnwrapWithPassword(header.header, kNewPassword)) {
    Fail("the new password does not open the archive");
  }
  return {seconds, SealedFiles() != before};
}

void PasswordChange(const std::string& work) {
  // 1 GiB in 336 entries of 1 to 32 MiB, as the backup's benchmark has it.
  std::vector<std::size_t> sizes;
  sizes.insert(sizes.end(), 16, 32);
  sizes.insert(sizes.end(), 64, 4);
  sizes.insert(sizes.end(), 256, 1);
  std::size_t total = 0;
  for (std::size_t size : sizes) total += size;
  const auto [empty, emptyChanged] = ChangePassword(work + "/password-empty", {});
  const auto [large, largeChanged] = ChangePassword(work + "/password-1gib", sizes);
  std::printf("PBKDF2-HMAC-SHA-256, %u iterations, for the old password and again for the new one\n",
              static_cast<unsigned>(kKeyIterations));
  std::printf("%-34s %9.1f ms\n", "an empty encrypted archive", empty * 1000);
  std::printf("%-34s %9.1f ms   sealed files changed: %s\n",
              (std::to_string(sizes.size()) + " entries, " + std::to_string(total) + " MiB").c_str(), large * 1000,
              largeChanged || emptyChanged ? "yes" : "none");
  std::printf("%-34s target: under 1 s whatever the size, no sealed file rewritten\n", "");
  if (chdir(work.c_str()) != 0) Fail("cannot go back");
  std::string command = "rm -rf '" + work + "/password-empty' '" + work + "/password-1gib'";
  if (system(command.c_str()) != 0) Fail("cannot clean up");
}

}  // namespace
}  // namespace folvane

int main(int argc, char** argv) {
  if (argc != 2) folvane::Fail("usage: encrypted_archive_benchmark FILES_FOLDER");
  // The program folders are entered in turn: the files are named from the root.
  char* folder = realpath(argv[1], nullptr);
  if (!folder) folvane::Fail(std::string("no folder ") + argv[1]);
  const std::vector<std::string> paths = folvane::FilesIn(folder);
  free(folder);
  if (paths.empty()) folvane::Fail(std::string("no files in ") + argv[1]);
  const std::string work = folvane::SystemFileAccess().WorkingDirectory();
  std::printf("== An entry of about 900 MiB: the plain archive and the encrypted one, same run\n");
  folvane::EntryOf900MiB(work, paths);
  std::printf("\n== Changing the password of an encrypted archive\n");
  folvane::PasswordChange(work);
  return 0;
}
