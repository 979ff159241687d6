#pragma once

#include <string>
#include <string_view>

#include "password/stored_password.h"
#include "system/crypto.h"

// Data/Pass contents for the tests of the password subsystem.
namespace folvane {

inline std::string PlainRecord(std::string_view text) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((text.size() >> (8 * i)) & 0xFF));
  return bytes.append(text);
}

// A hashed record with few rounds, so that tests stay fast; readers take the count
// stored in the file.
inline std::string HashedRecord(std::string_view password, std::uint32_t iterations = 2) {
  StoredPassword hashed;
  hashed.kind = StoredPassword::Kind::Hashed;
  hashed.iterations = iterations;
  for (std::size_t i = 0; i < hashed.salt.size(); ++i) hashed.salt[i] = static_cast<std::uint8_t>(0xA0 + i);
  Pbkdf2HmacSha256(password, hashed.salt, iterations, hashed.key);
  return EncodeHashedPassword(hashed);
}

}  // namespace folvane
