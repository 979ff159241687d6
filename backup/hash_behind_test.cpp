#include "backup/hash_behind.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace folvane {
namespace {

std::vector<std::uint8_t> Pattern(std::size_t size, int seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed * 7 + i / 251);
  return bytes;
}

// Two buffers turned through as the backup does: each is overwritten as soon as WaitFor
// says the hasher has taken it, so a ticket told early, or pieces taken out of order, give
// another digest than the bytes' own.
TEST(HashBehindTest, PiecesInReusedBuffersHashInOrderAfterWaitFor) {
  HashBehind hashing;
  for (std::size_t pieceSize : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20}) {
    std::array<std::vector<std::uint8_t>, 2> buffers;
    std::array<HashBehind::Ticket, 2> tickets{};
    std::string whole;
    for (int piece = 0; piece < 9; ++piece) {
      int turn = piece % 2;
      hashing.WaitFor(tickets[turn]);
      buffers[turn] = Pattern(pieceSize + piece, piece);
      whole.append(buffers[turn].begin(), buffers[turn].end());
      tickets[turn] = hashing.Add(buffers[turn]);
    }
    std::optional<Sha256Digest> digest = hashing.Finish();
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(HexOfDigest(*digest), HexOfDigest(*Sha256Of(whole))) << pieceSize;
  }
}

// Each Finish closes one file's digest: the next file starts empty, and a file of no
// pieces has the digest of no bytes.
TEST(HashBehindTest, FinishStartsTheNextDigestEmpty) {
  HashBehind hashing;
  std::vector<std::uint8_t> first = Pattern(70000, 1);
  std::vector<std::uint8_t> second = Pattern(33, 2);
  hashing.Add(first);
  std::optional<Sha256Digest> one = hashing.Finish();
  std::optional<Sha256Digest> empty = hashing.Finish();
  hashing.Add(second);
  std::optional<Sha256Digest> two = hashing.Finish();
  ASSERT_TRUE(one && empty && two);
  EXPECT_EQ(HexOfDigest(*one), HexOfDigest(*Sha256Of({reinterpret_cast<const char*>(first.data()), first.size()})));
  EXPECT_EQ(HexOfDigest(*empty), HexOfDigest(*Sha256Of("")));
  EXPECT_EQ(HexOfDigest(*two), HexOfDigest(*Sha256Of({reinterpret_cast<const char*>(second.data()), second.size()})));
}

}  // namespace
}  // namespace folvane
