/*
 * Builds the ten keys once as code page 936 bytes, and makes new contacts that carry every key in
 * that order with empty values.
 */
#include "addressbook/contact.h"

#include <utility>

#include "addressbook/addressbook_texts.h"
#include "system/codepage.h"

namespace folvane {

const std::array<std::string, kContactFieldCount>& DefaultContactKeys() {
  using namespace addressbook_texts;
  // Converted on the first call and shared by every later call.
  static const std::array<std::string, kContactFieldCount> keys{
      Cp936(kMobile), Cp936(kHomePhone), Cp936(kOffice),  Cp936(kFax),      Cp936(kQq),
      Cp936(kEmail),  Cp936(kAddress),   Cp936(kRemarks), Cp936(kPosition), Cp936(kOccupation)};
  return keys;
}

Contact NewContact(std::string name) {
  Contact contact{std::move(name), {}};
  contact.fields.reserve(kContactFieldCount);
  for (const std::string& key : DefaultContactKeys()) contact.fields.push_back({key, {}});
  return contact;
}

}  // namespace folvane
