// Writes the seed corpus of backup_check_fuzz and backup_manifest_fuzz into the folder
// given: backups as the program writes them (stored, UTF-8 names, the manifest last),
// one deflated as other tools write, and the faulty shapes the check meets.
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "backup/backup_manifest.h"
#include "system/codepage.h"
#include "system/crypto.h"

namespace {

// One member of a seed ZIP: the name as handed to minizip, its bytes, and the ZIP compression
// method, where 0 stores and 8 deflates.
struct Item {
  std::string name;
  std::string bytes;
  int method = 0;
};

bool WriteZip(const std::string& path, const std::vector<Item>& items) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  for (const Item& item : items) {
    zip_fileinfo info{};
    // Level 6 only when deflating; negative MAX_WBITS asks for raw deflate as ZIP holds it, and
    // flag base 1 << 11 sets the ZIP flag that marks the names as UTF-8.
    if (zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, item.method,
                                item.method ? 6 : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 63,
                                1 << 11, 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, item.bytes.data(), static_cast<unsigned>(item.bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      // On any failure the archive is still closed, and false ends main's chain of writes.
      zipClose(zip, nullptr);
      return false;
    }
  }
  return zipClose(zip, nullptr) == ZIP_OK;
}

std::string ManifestOf(const std::vector<Item>& items) {
  folvane::Manifest manifest;
  manifest.date = {2026, 12, 18, 1, 2, 3};
  manifest.programVersion = "1.0.0";
  manifest.contacts = 1;
  for (const Item& item : items) {
    // Each listed name is the Cp936 form of the UTF-8 ZIP name, so the check must map one to the
    // other; size and SHA-256 come from the very bytes, so the unaltered seeds pass.
    manifest.files.push_back({folvane::Cp936(item.name), item.bytes.size(), *folvane::Sha256Of(item.bytes), 1});
  }
  return folvane::EncodeManifest(manifest);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  // A plain entry, a non-ASCII name with 300 bytes, the address book and an empty file two folders
  // deep.
  std::vector<Item> data = {{"a.dpg", "DPG2 an entry"},
                            {"\xE6\x97\x85\xE8\xA1\x8C.dpg", std::string(300, 'x')},
                            {"AddresList.dat", "ADR_"},
                            {"store/ab/cd", ""}};
  std::string manifest = ManifestOf(data);
  std::vector<Item> whole = data;
  whole.push_back({folvane::kManifestName, manifest});
  std::vector<Item> deflated = whole;
  for (Item& item : deflated) item.method = 8;
  // Drops the first data file but keeps the manifest that lists it.
  std::vector<Item> missing(whole.begin() + 1, whole.end());
  std::vector<Item> extra = whole;
  // An unlisted file placed first, before every listed one.
  extra.insert(extra.begin(), {"extra.dpg", "?"});
  // The manifest lists the same name that leaves the folder, so the name itself is the only fault.
  std::vector<Item> hostile = {{"../evil.dpg", "evil"},
                               {folvane::kManifestName, ManifestOf({{"../evil.dpg", "evil"}})}};
  // The && chain stops at the first failed write, so the later seeds go unwritten and main returns
  // 1.
  bool ok = WriteZip(folder + "/whole.zip", whole) && WriteZip(folder + "/deflated.zip", deflated) &&
            WriteZip(folder + "/missing.zip", missing) && WriteZip(folder + "/extra.zip", extra) &&
            WriteZip(folder + "/hostile.zip", hostile);
  // The bare manifest text, for the manifest fuzzer; whether this write succeeds does not change
  // the exit code.
  std::ofstream(folder + "/manifest.txt", std::ios::binary) << manifest;
  return ok ? 0 : 1;
}
