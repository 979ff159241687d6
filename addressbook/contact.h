#pragma once

#include <array>
#include <string>
#include <vector>

// One person of the address book. Texts are code page 936 bytes.
namespace folvane {

struct ContactField {
  std::string key;
  std::string value;  // empty when not filled in
};

struct Contact {
  std::string name;
  // Always the ten fields of DefaultContactKeys(), in that order.
  std::vector<ContactField> fields;
};

inline constexpr std::size_t kContactFieldCount = 10;

// The keys every contact has, in the order of display and of writing.
const std::array<std::string, kContactFieldCount>& DefaultContactKeys();

// A contact with this name and the ten keys, all values empty.
Contact NewContact(std::string name);

// The texts the dialogs take from their fields: at most this many bytes.
inline constexpr std::size_t kLongestContactText = 255;

}  // namespace folvane
