// LoadAddressBook against arbitrary file contents: it must never read or allocate beyond
// the bytes present, every contact it makes must have the ten fields, and what it keeps
// must write back and read again to the same contacts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "addressbook/address_book_file.h"
#include "system/machine_stamps.h"
#include "system/posix/native_disk_serial.h"
#include "tests/support/memory_files.h"
#include "tests/support/silent_user_interface.h"

namespace {

bool SameContacts(const std::vector<folvane::Contact>& a, const std::vector<folvane::Contact>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].fields.size() != b[i].fields.size()) return false;
    for (std::size_t j = 0; j < a[i].fields.size(); ++j) {
      if (a[i].fields[j].key != b[i].fields[j].key || a[i].fields[j].value != b[i].fields[j].value) return false;
    }
  }
  return true;
}

void LoadAndSave(const std::string& bytes) {
  folvane::MemoryFiles files;
  folvane::SilentUserInterface ui;
  files.files[folvane::kAddressBookFile] = bytes;
  folvane::LoadedAddressBook loaded = folvane::LoadAddressBook(files, ui);
  for (const folvane::Contact& contact : loaded.contacts) {
    if (contact.fields.size() != folvane::kContactFieldCount) std::abort();
  }
  folvane::SaveAddressBook(files, ui, loaded.contacts, loaded.fileKept);
  // A kept file is never lost: it is in its place or put aside whole.
  if (loaded.fileKept && files.files[folvane::kAddressBookFile] != bytes &&
      files.files[folvane::KeptAddressBookName(1)] != bytes) {
    std::abort();
  }
  folvane::LoadedAddressBook again = folvane::LoadAddressBook(files, ui);
  if (!loaded.contacts.empty() && (again.fileKept || !SameContacts(again.contacts, loaded.contacts))) std::abort();
  // While the disks are not known, no book is refused for its stamp.
  const folvane::MachineStamps machine = folvane::ThisMachine();
  if (!machine.Settled() &&
      folvane::DecodeAddressBook(bytes, machine).outcome == folvane::AddressBookRead::ForeignStamp) {
    std::abort();
  }
}

}  // namespace

// The same bytes on a machine of two disks, on one whose disks are not known yet, and
// on one without a serial.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  folvane::SetNativeMachine(folvane::StampsOfMedia({{"CARD", "1"}, {"FUZZ", "0"}}, "0"));
  LoadAndSave(bytes);
  folvane::SetNativeMachine(folvane::MachineStamps{});
  LoadAndSave(bytes);
  folvane::SetNativeMachine(folvane::StampsOfMedia({}, ""));
  LoadAndSave(bytes);
  return 0;
}
