#include "addressbook/address_book_file.h"

#include <memory>
#include <optional>
#include <utility>

#include "addressbook/addressbook_texts.h"
#include "system/byte_codec.h"
#include "system/codepage.h"
#include "system/file_writer.h"
#include "system/program_folder.h"
#include "system/stamped_header.h"

namespace folvane {
namespace {

constexpr std::string_view kMagic(kAddressBookMagic, kMagicSize);

// A text too long for its count is cut at a character boundary. Shorter texts are
// written as they are, also one that ends in half a character, as it was read.
void AppendText(std::string& out, std::string_view text) {
  AppendLenString(out, text.size() > kLongestLenString ? Cp936Prefix(text, kLongestLenString) : text);
}

void AppendContact(std::string& out, const Contact& contact) {
  AppendText(out, contact.name);
  AppendLittleEndian(out, contact.fields.size(), 4);
  for (const ContactField& field : contact.fields) {
    AppendText(out, field.key);
    AppendText(out, field.value);
  }
}

// The first field with the key takes the value; a key of no field is dropped.
void SetField(Contact& contact, const std::string& key, std::string value) {
  for (ContactField& field : contact.fields) {
    if (field.key == key) {
      field.value = std::move(value);
      return;
    }
  }
}

// One contact record; false when it does not fit in the bytes left.
bool ReadContact(ByteReader& reader, Contact& contact) {
  std::string name;
  std::int32_t fieldCount = 0;
  if (!reader.ReadLenString(name) || !reader.ReadI32(fieldCount)) return false;
  contact = NewContact(std::move(name));
  // Each field record takes at least four bytes, so a count larger than the data ends
  // with the reader, not with memory.
  for (std::int32_t i = 0; i < fieldCount; ++i) {
    std::string key, value;
    if (!reader.ReadLenString(key) || !reader.ReadLenString(value)) return false;
    SetField(contact, key, std::move(value));
  }
  return true;
}

AddressBookRead ReadContacts(ByteReader& reader, std::vector<Contact>& contacts) {
  std::int32_t count = 0;
  if (!reader.ReadI32(count)) return AddressBookRead::Damaged;
  for (std::int32_t i = 0; i < count; ++i) {
    if (contacts.size() == kMostContacts) return AddressBookRead::Damaged;
    Contact contact;
    if (!ReadContact(reader, contact)) return AddressBookRead::Damaged;
    contacts.push_back(std::move(contact));
  }
  return reader.remaining() == 0 ? AddressBookRead::Whole : AddressBookRead::Damaged;
}

// The whole file; none when it is larger than any this program writes. An error is the
// system's: the file could not be read now, whatever it holds.
FileResult<std::optional<std::string>> ReadWholeFile(File& file) {
  FileResult<std::uint64_t> size = file.Size();
  if (!size.ok()) return size.error();
  if (size.value() > kLargestAddressBookFile) return std::optional<std::string>();
  std::string bytes(static_cast<std::size_t>(size.value()), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> read = file.Read(done, bytes.data() + done, bytes.size() - done);
    if (!read.ok()) return read.error();
    if (read.value() == 0) break;
    done += read.value();
  }
  bytes.resize(done);
  return std::optional<std::string>(std::move(bytes));
}

LoadedAddressBook Unavailable(FileAccess& files, UserInterface& ui, const FileError& error) {
  ui.Notice(Cp936(addressbook_texts::kCannotOpenNow) + "\r\n" + kAddressBookFile + "\r\n" + files.ErrorMessage(error));
  LoadedAddressBook loaded;
  loaded.unavailable = true;
  return loaded;
}

LoadedAddressBook Kept(std::vector<Contact> contacts = {}) { return {std::move(contacts), true}; }

FileStatus MoveKeptFileAside(FileAccess& files) {
  if (!files.Exists(kAddressBookFile)) return {};
  FileStatus moved;
  for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) {
    moved = files.Move(kAddressBookFile, KeptAddressBookName(attempt));
    if (moved.ok()) break;
  }
  return moved;
}

}  // namespace

std::string EncodeAddressBook(const std::vector<Contact>& contacts, const OwnerStamp& stamp) {
  std::string out = EncodeStampedHeader(kMagic, stamp);
  AppendLittleEndian(out, contacts.size(), 4);
  for (const Contact& contact : contacts) AppendContact(out, contact);
  return out;
}

DecodedAddressBook DecodeAddressBook(std::string_view bytes, const OwnerStamp& localStamp) {
  MachineStamps machine;
  machine.state = MachineStamps::State::Known;
  machine.local = {localStamp};
  return DecodeAddressBook(bytes, machine);
}

DecodedAddressBook DecodeAddressBook(std::string_view bytes, const MachineStamps& machine) {
  DecodedAddressBook decoded;
  if (bytes.substr(0, kMagicSize) != kMagic) {
    decoded.outcome = AddressBookRead::WrongMagic;
    return decoded;
  }
  switch (ClassifyStampedHeader(bytes, kMagic, machine)) {
    case StampedHeader::LocalStamp:
    case StampedHeader::UnsettledStamp: break;
    case StampedHeader::ZeroStamp:
    case StampedHeader::ForeignStamp: decoded.outcome = AddressBookRead::ForeignStamp; return decoded;
    case StampedHeader::WrongMagic: decoded.outcome = AddressBookRead::WrongMagic; return decoded;
    case StampedHeader::Short: decoded.outcome = AddressBookRead::Damaged; return decoded;
  }
  ByteReader reader(bytes.substr(kStampedHeaderSize));
  decoded.outcome = ReadContacts(reader, decoded.contacts);
  return decoded;
}

// A file that exists but cannot be opened or read is no verdict on its contents: a sync
// or backup tool may hold it for a moment. It is reported with the system's reason and
// left exactly as it is.
LoadedAddressBook LoadAddressBook(FileAccess& files, UserInterface& ui) {
  RestoreProgramFolder(files, ui);
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(kAddressBookFile, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) {
    if (!files.Exists(kAddressBookFile)) return {};
    return Unavailable(files, ui, opened.error());
  }
  FileResult<std::optional<std::string>> read = ReadWholeFile(*opened.value());
  opened.value().reset();
  if (!read.ok()) return Unavailable(files, ui, read.error());
  if (!read.value()) {
    ui.Notice(Cp936(addressbook_texts::kUnavailable));
    return Kept();
  }
  DecodedAddressBook decoded = DecodeAddressBook(*read.value(), MachineForFiles());
  switch (decoded.outcome) {
    case AddressBookRead::Whole: return {std::move(decoded.contacts), false};
    case AddressBookRead::ForeignStamp: ui.Notice(Cp936(addressbook_texts::kForeignOwner)); return Kept();
    case AddressBookRead::WrongMagic: ui.Notice(Cp936(addressbook_texts::kUnavailable)); return Kept();
    case AddressBookRead::Damaged: ui.Notice(Cp936(addressbook_texts::kUnavailable)); break;
  }
  return Kept(std::move(decoded.contacts));
}

std::string KeptAddressBookName(int attempt) {
  std::string name = std::string(kAddressBookFile) + ".refused";
  return attempt == 1 ? name : name + std::to_string(attempt);
}

AddressBookWrite WriteAddressBook(FileAccess& files, const std::vector<Contact>& contacts, bool fileKept) {
  if (fileKept && contacts.empty()) return {AddressBookSave::Untouched, {}};
  FileStatus status = fileKept ? MoveKeptFileAside(files) : FileStatus();
  if (status.ok()) {
    const OwnerStamp stamp = StampForReplacing(files, kAddressBookFile, kMagic);
    status = WriteFileReplacing(files, kAddressBookFile, EncodeAddressBook(contacts, stamp));
  }
  if (status.ok()) return {AddressBookSave::Written, {}};
  return {AddressBookSave::Failed, status.error()};
}

AddressBookSave SaveAddressBook(FileAccess& files, UserInterface& ui, const std::vector<Contact>& contacts,
                                bool fileKept) {
  RestoreProgramFolder(files, ui);
  AddressBookWrite written = WriteAddressBook(files, contacts, fileKept);
  if (written.outcome == AddressBookSave::Failed) {
    ui.ShowFileError(std::string(kAddressBookFile) + "\r\n" + files.ErrorMessage(written.error));
  }
  return written.outcome;
}

}  // namespace folvane
