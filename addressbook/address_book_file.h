#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"
#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/owner_stamp.h"
#include "system/user_interface.h"

// The address book on disk, Data/AddresList.dat: magic, owner stamp, contact count and
// the contacts. The byte diagram is in docs/formats/addresslist.md.
namespace folvane {

inline constexpr char kAddressBookFile[] = "Data/AddresList.dat";
inline constexpr char kAddressBookMagic[] = "ADR_";

// Bounds of what a reader takes from a file. This program writes texts of at most 255
// bytes, so ten thousand contacts stay below 30 MiB; a larger file, or one with more
// contacts, was not written by it and is not read into memory whole.
inline constexpr std::uint64_t kLargestAddressBookFile = 64u << 20;
inline constexpr std::size_t kMostContacts = 100000;

enum class AddressBookRead {
  Whole,         // every record read, and nothing after them
  WrongMagic,    // not an address book, or one damaged at its start
  ForeignStamp,  // written on another machine (an empty stamp counts as another machine)
  Damaged,       // cut inside a record or its header, bytes after the last record, or too many contacts
};

struct DecodedAddressBook {
  AddressBookRead outcome = AddressBookRead::Whole;
  // The records read whole, in file order; also those before the damage of a damaged file.
  std::vector<Contact> contacts;
};

std::string EncodeAddressBook(const std::vector<Contact>& contacts, const OwnerStamp& stamp);
// Never reads beyond the bytes given; allocates only for records that are there. The
// stamp of any disk of the machine is accepted, and every stamp while its disks are not
// known yet; the zero stamp only when the machine has no serial.
DecodedAddressBook DecodeAddressBook(std::string_view bytes, const MachineStamps& machine);
// The same on a machine with one disk, whose stamp is localStamp.
DecodedAddressBook DecodeAddressBook(std::string_view bytes, const OwnerStamp& localStamp);

// What the address book dialog holds while it is open.
struct LoadedAddressBook {
  std::vector<Contact> contacts;
  // The file on disk holds more than the contacts show (it was refused or damaged), so
  // the save must not simply replace it.
  bool fileKept = false;
  // The file is there but could not be read now (another program holds it, or access is
  // denied): it may well be the user's whole book, so the book does not open, and
  // nothing is written over the file or moves it.
  bool unavailable = false;
};

// Reads Data/AddresList.dat after RestoreProgramFolder. An absent file is an empty
// address book, silently. A refused or damaged file is reported here, once, and so is a
// file that cannot be read now, with the system's reason.
LoadedAddressBook LoadAddressBook(FileAccess& files, UserInterface& ui);

// The name under which a kept file is put aside; the first free one of these is taken.
std::string KeptAddressBookName(int attempt);
inline constexpr int kKeptNameAttempts = 100;

enum class AddressBookSave {
  Written,    // the file holds the contacts
  Untouched,  // a kept file and no contacts: there was nothing to write
  Failed,     // the file on disk is as it was, and the user has been told why
};

struct AddressBookWrite {
  AddressBookSave outcome = AddressBookSave::Written;
  FileError error;  // why it failed
};

// The save without a word and without RestoreProgramFolder, for the end of a session,
// where no box may hold the log-off up: the caller has set the working directory and
// reports the outcome itself. Otherwise as SaveAddressBook.
AddressBookWrite WriteAddressBook(FileAccess& files, const std::vector<Contact>& contacts, bool fileKept);

// Replaces Data/AddresList.dat with the contacts through a new file beside it, after
// RestoreProgramFolder. When loading kept the file, it is first moved aside under
// KeptAddressBookName(); with no contacts to write, nothing is written at all and the
// kept file stays in its place. On failure the file on disk is as it was and the user is
// told once, with the system's reason; a later call may try again.
AddressBookSave SaveAddressBook(FileAccess& files, UserInterface& ui, const std::vector<Contact>& contacts,
                                bool fileKept);

}  // namespace folvane
