/*
 * Checks the names index encoding. Round trips through EncodeNamesIndex and DecodeNamesIndex must
 * keep each entry's kind, spelling and order, and a golden byte string pins the layout. The
 * decoder must refuse bytes no writer produces, whether they are cut inside an entry or hold a bad
 * entry.
 */
#include "vault/names_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "system/codepage.h"

namespace folvane {
namespace {

using Kind = NamesIndexEntry::Kind;

NamesIndex Sample() {
  // The third name goes through Cp936, so the index also carries non-ASCII bytes that must come
  // back unchanged.
  return {0x0102030405060708, {{Kind::File, "Alpha.dpg"}, {Kind::Folder, "History"}, {Kind::File, Cp936("日记.dpg")}}};
}

TEST(NamesIndex, RoundTripsAndKeepsSpellingAndOrder) {
  const NamesIndex index = Sample();
  EXPECT_EQ(DecodeNamesIndex(EncodeNamesIndex(index)), index);
  const NamesIndex empty{7, {}};
  EXPECT_EQ(DecodeNamesIndex(EncodeNamesIndex(empty)), empty);
}

TEST(NamesIndex, GoldenBytes) {
  const NamesIndex index{2, {{Kind::File, "a.dpg"}, {Kind::Folder, "H"}}};
  // The expected layout is the first field as eight little-endian bytes. Each entry then takes a
  // kind byte (0 for File, 1 for Folder), a two-byte little-endian length and the name's bytes.
  const std::string expected = std::string("\x02\0\0\0\0\0\0\0", 8) + std::string("\x00\x05\x00", 3) + "a.dpg" +
                               std::string("\x01\x01\x00", 3) + "H";
  EXPECT_EQ(EncodeNamesIndex(index), expected);
}

// Every cut of a whole index that does not fall between two entries is refused.
TEST(NamesIndex, RefusesEveryCutInsideAnEntry) {
  const std::string bytes = EncodeNamesIndex(Sample());
  // These are where the first field ends and where each of the first two entries ends: three bytes
  // of kind and length, then 9 bytes for "Alpha.dpg" and 7 for "History". A cut at one of them
  // decodes as a shorter index.
  const std::size_t boundaries[] = {8, 8 + 3 + 9, 8 + 3 + 9 + 3 + 7};
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const bool atBoundary = std::find(std::begin(boundaries), std::end(boundaries), size) != std::end(boundaries);
    EXPECT_EQ(DecodeNamesIndex(bytes.substr(0, size)).has_value(), atBoundary) << size;
  }
}

TEST(NamesIndex, RefusesEntriesNoWriterMakes) {
  // Eight zero bytes fill the leading field, so each case differs only in its single entry.
  const std::string sequence(8, '\0');
  const std::string cases[] = {
      sequence + std::string("\x02\x01\x00", 3) + "a",                     // unknown kind
      sequence + std::string("\x00\x00\x00", 3),                           // empty name
      sequence + std::string("\x00\x03\x00", 3) + std::string("a\0b", 3),  // zero byte
      sequence + std::string("\x00\xff\xff", 3) + "short",                 // longer than the bytes
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(DecodeNamesIndex(bytes).has_value());
}

}  // namespace
}  // namespace folvane
