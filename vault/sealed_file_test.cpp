#include "vault/sealed_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "system/crypto.h"
#include "tests/support/byte_file.h"
#include "tests/support/memory_files.h"
#include "vault/sealed_writer.h"

namespace folvane {
namespace {

constexpr std::size_t kChunk = kSealedChunkSize;
// Nonce and tag around each chunk's cipher text.
constexpr std::size_t kFullChunk = kChunk + 12 + 16;

DataKeys TestKeys(std::uint8_t seed) {
  DataKeys keys;
  for (std::size_t i = 0; i < keys.id.size(); ++i) keys.id[i] = static_cast<std::uint8_t>(seed + i);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(seed * 3 + i);
  for (std::size_t i = 0; i < keys.names.size(); ++i) keys.names[i] = static_cast<std::uint8_t>(seed * 5 + i);
  return keys;
}

std::string Contents(std::size_t size, std::uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Seals plain into a file in memory, in writes of the given size, and gives its bytes.
std::string Seal(const DataKeys& keys, std::string_view name, const std::string& plain, std::size_t piece = 10000) {
  MemoryFiles files;
  FileResult<std::unique_ptr<File>> physical = files.CreateForWriting("f");
  std::unique_ptr<File> sealed = SealForWriting(std::move(physical.value()), keys, name);
  for (std::size_t at = 0; at < plain.size(); at += piece) {
    const std::string_view part = std::string_view(plain).substr(at, piece);
    EXPECT_TRUE(sealed->Write(part.data(), part.size()).ok());
  }
  EXPECT_TRUE(sealed->Close().ok());
  return files.files["f"];
}

FileResult<std::unique_ptr<File>> Open(const std::string& bytes, const DataKeys& keys) {
  return OpenSealed(std::make_unique<ByteFile>(bytes), keys);
}

// The whole plain contents, read in pieces of the given size.
FileResult<std::string> ReadAll(File& file, std::size_t piece) {
  std::string all;
  std::vector<char> buffer(piece);
  for (;;) {
    FileResult<std::size_t> read = file.Read(all.size(), buffer.data(), buffer.size());
    if (!read.ok()) return read.error();
    if (read.value() == 0) return all;
    all.append(buffer.data(), read.value());
  }
}

FileResult<std::string> ReadAt(File& file, std::uint64_t offset, std::size_t size) {
  std::string bytes(size, '\0');
  FileResult<std::size_t> read = file.Read(offset, bytes.data(), size);
  if (!read.ok()) return read.error();
  bytes.resize(read.value());
  return bytes;
}

TEST(SealedFile, GivesBackWhatWasSealedForEverySizeAroundTheChunks) {
  const DataKeys keys = TestKeys(1);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk + 5}) {
    const std::string plain = Contents(size);
    for (std::size_t piece : {std::size_t{1}, std::size_t{4096}, kChunk, 3 * kChunk + 7}) {
      if (piece == 1 && size > kChunk + 1) continue;  // byte by byte only where it is quick
      const std::string sealed = Seal(keys, "Data\\条目\\a.txt", plain, piece);
      EXPECT_EQ(sealed.size(), SealedSizeOf("Data\\条目\\a.txt", size)) << size;
      if (size >= 64) {
        EXPECT_EQ(sealed.find(plain.substr(0, 64)), std::string::npos) << size;
      }

      ByteFile physical(sealed);
      FileResult<SealedHeader> header = ReadSealedHeader(physical, keys);
      ASSERT_TRUE(header.ok()) << size;
      EXPECT_EQ(header.value().name, "Data\\条目\\a.txt");
      EXPECT_EQ(header.value().keyId, keys.id);
      EXPECT_EQ(header.value().plainSize, size);

      FileResult<std::unique_ptr<File>> opened = Open(sealed, keys);
      ASSERT_TRUE(opened.ok()) << size;
      EXPECT_EQ(opened.value()->Size().value(), size);
      for (std::size_t readPiece : {std::size_t{7}, kChunk, 2 * kChunk + 3}) {
        FileResult<std::string> read = ReadAll(*opened.value(), readPiece);
        ASSERT_TRUE(read.ok()) << size << " " << piece << " " << readPiece;
        EXPECT_TRUE(read.value() == plain) << size << " " << piece << " " << readPiece;
      }
    }
  }
}

TEST(SealedFile, ReadsAnyRangeAtPlainOffsets) {
  const DataKeys keys = TestKeys(2);
  const std::string plain = Contents(3 * kChunk + 5);
  const std::string sealed = Seal(keys, "n", plain);
  FileResult<std::unique_ptr<File>> opened = Open(sealed, keys);
  ASSERT_TRUE(opened.ok());
  File& file = *opened.value();
  struct Range {
    std::uint64_t offset;
    std::size_t size;
  };
  std::vector<Range> ranges = {{0, 1},
                               {kChunk - 1, 2},
                               {kChunk, 1},
                               {kChunk - 10, 20},
                               {2 * kChunk - 1, kChunk + 2},
                               {0, plain.size()},
                               {3 * kChunk, 5},
                               {3 * kChunk + 4, 1},
                               {3 * kChunk + 2, 100},
                               {kChunk + 5, 0}};
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    ranges.push_back({random() % plain.size(), static_cast<std::size_t>(random() % (2 * kChunk))});
  }
  for (const Range& range : ranges) {
    FileResult<std::string> read = ReadAt(file, range.offset, range.size);
    ASSERT_TRUE(read.ok()) << range.offset << " " << range.size;
    EXPECT_TRUE(read.value() == plain.substr(range.offset, range.size)) << range.offset << " " << range.size;
  }
  for (std::uint64_t beyond : {plain.size(), plain.size() + 1, std::uint64_t{1} << 40}) {
    FileResult<std::string> read = ReadAt(file, beyond, 10);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), "");
  }
}

// The physical file as the writer holds it between calls: a chunk is sealed only once a
// byte after it has come, the last one at Close; sealed bytes reach the disk at a flush,
// at Close, or once about 1 MiB of them wait.
TEST(SealedFile, WritesAChunkOnlyOnceTheNextByteArrives) {
  const DataKeys keys = TestKeys(3);
  MemoryFiles files;
  std::unique_ptr<File> sealed = SealForWriting(std::move(files.CreateForWriting("f").value()), keys, "name");
  const std::string& physical = files.files["f"];
  const std::uint64_t header = SealedSizeOf("name", 0) - 28;

  const std::string plain = Contents(17 * kChunk + 1);
  ASSERT_TRUE(sealed->Write(plain.data(), kChunk).ok());
  ASSERT_TRUE(sealed->Flush().ok());
  EXPECT_EQ(physical.size(), header);
  EXPECT_EQ(sealed->Size().value(), kChunk);
  ASSERT_TRUE(sealed->Write(plain.data() + kChunk, 1).ok());
  EXPECT_EQ(physical.size(), header) << "sealed, but waiting for more";
  ASSERT_TRUE(sealed->Flush().ok());
  EXPECT_EQ(physical.size(), header + kFullChunk);
  ASSERT_TRUE(sealed->Write(plain.data() + kChunk + 1, 16 * kChunk - 1).ok());
  EXPECT_EQ(physical.size(), header + kFullChunk) << "15 chunks wait";
  ASSERT_TRUE(sealed->Write(plain.data() + 17 * kChunk, 1).ok());
  EXPECT_EQ(physical.size(), header + 17 * kFullChunk) << "16 chunks waiting go out together";
  EXPECT_FALSE(sealed->WriteAt(0, "x", 1).ok());
  ASSERT_TRUE(sealed->Close().ok());
  EXPECT_EQ(physical.size(), SealedSizeOf("name", plain.size()));
  EXPECT_FALSE(sealed->Write("x", 1).ok());

  FileResult<std::unique_ptr<File>> opened = Open(physical, keys);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(ReadAll(*opened.value(), 1000).value() == plain);
}

TEST(SealedFile, AFailedPhysicalWriteSticksAndLeavesNoWholeFile) {
  const DataKeys keys = TestKeys(4);
  MemoryFiles files;
  files.failWrite.push_back("f");
  std::unique_ptr<File> sealed = SealForWriting(std::move(files.CreateForWriting("f").value()), keys, "name");
  const std::string plain = Contents(2 * kChunk);
  ASSERT_TRUE(sealed->Write(plain.data(), plain.size()).ok()) << "nothing has gone to the disk yet";
  EXPECT_EQ(sealed->Flush().error().code, MemoryFiles::kInjectedError.code);
  EXPECT_FALSE(sealed->Write(plain.data(), 1).ok());
  EXPECT_FALSE(sealed->Flush().ok());
  EXPECT_FALSE(sealed->Close().ok());
  // Whatever of it reached the disk does not read as a whole file.
  FileResult<std::unique_ptr<File>> opened = Open(files.files["f"], keys);
  EXPECT_TRUE(!opened.ok() || !ReadAll(*opened.value(), 1000).ok());

  // A failure of the write that 1 MiB waiting sets off comes back from that Write.
  MemoryFiles more;
  more.failWrite.push_back("f");
  std::unique_ptr<File> large = SealForWriting(std::move(more.CreateForWriting("f").value()), keys, "name");
  const std::string many = Contents(17 * kChunk + 1);
  EXPECT_EQ(large->Write(many.data(), many.size()).error().code, MemoryFiles::kInjectedError.code);
  EXPECT_FALSE(large->Close().ok());
}

TEST(SealedFile, RefusesANameLongerThanItsLengthField) {
  MemoryFiles files;
  std::unique_ptr<File> sealed =
      SealForWriting(std::move(files.CreateForWriting("f").value()), TestKeys(5), std::string(0x10000, 'n'));
  EXPECT_FALSE(sealed->Write("abc", 3).ok());
  EXPECT_FALSE(sealed->Close().ok());
  // The longest that fits is kept whole.
  const std::string longest(0xFFFF, 'n');
  const std::string bytes = Seal(TestKeys(5), longest, "abc");
  ByteFile physical(bytes);
  EXPECT_EQ(ReadSealedHeader(physical, TestKeys(5)).value().name, longest);
}

// Two seals of the same bytes under the same name share nothing but the key id: file id
// and nonces are new each time.
TEST(SealedFile, SealsTheSameBytesDifferentlyEachTime) {
  const DataKeys keys = TestKeys(6);
  const std::string plain = Contents(kChunk + 100);
  const std::string first = Seal(keys, "same", plain);
  const std::string second = Seal(keys, "same", plain);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.substr(0, 24), second.substr(0, 24));  // magic, version and key id
  std::size_t equal = 0;
  for (std::size_t i = 24; i < first.size(); ++i) equal += first[i] == second[i];
  EXPECT_LT(equal, first.size() / 100);
}

TEST(SealedFile, PassesThePhysicalFilesReadErrorOn) {
  const DataKeys keys = TestKeys(7);
  MemoryFiles files;
  files.files["f"] = Seal(keys, "n", Contents(100));
  files.failRead.push_back("f");
  FileResult<std::unique_ptr<File>> opened = OpenSealed(std::move(files.OpenForReading("f", {}).value()), keys);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().code, MemoryFiles::kInjectedError.code);
  EXPECT_FALSE(IsSealedDamage(opened.error()));
}

// Tampering. The victim has four chunks (three full ones and five bytes); a second file
// under the same keys gives chunks to swap in. Every change must either fail the header
// or fail the read of the chunk it touched with the damage error; no read ever gives
// bytes that were not sealed there.
struct Tampering {
  std::string what;
  std::function<void(std::string& victim, const std::string& other)> change;
  // Which chunk fails first; none: the header (OpenSealed) fails.
  std::optional<std::size_t> failingChunk;
};

std::size_t HeaderSize(std::string_view name) { return SealedSizeOf(name, 0) - 28; }

std::vector<Tampering> Tamperings(std::size_t header) {
  auto flip = [](std::size_t at) { return [at](std::string& bytes, const std::string&) { bytes[at] ^= 0x01; }; };
  auto chunkAt = [header](std::size_t index) { return header + index * kFullChunk; };
  auto cut = [](std::size_t size) { return [size](std::string& bytes, const std::string&) { bytes.resize(size); }; };
  auto chunkOf = [chunkAt](const std::string& bytes, std::size_t index) {
    return bytes.substr(chunkAt(index), index == 3 ? std::string::npos : kFullChunk);
  };
  std::vector<Tampering> cases = {
      {"magic", flip(0), {}},
      {"version", flip(4), {}},
      {"reserved byte", flip(6), {}},
      {"key id", flip(8), {}},
      {"file id", flip(24), {}},
      {"name nonce", flip(40), {}},
      {"name length", flip(52), {}},
      {"name length, high byte", flip(53), {}},
      {"name cipher", flip(54), {}},
      {"name tag", flip(header - 1), {}},
      {"nonce of chunk 0", flip(chunkAt(0)), 0},
      {"cipher of chunk 0, first byte", flip(chunkAt(0) + 12), 0},
      {"cipher of chunk 0, last byte", flip(chunkAt(0) + 12 + kChunk - 1), 0},
      {"tag of chunk 0", flip(chunkAt(1) - 1), 0},
      {"nonce of chunk 1", flip(chunkAt(1) + 11), 1},
      {"cipher of chunk 1", flip(chunkAt(1) + 12 + 30000), 1},
      {"tag of chunk 1", flip(chunkAt(2) - 16), 1},
      {"cipher of the last chunk", flip(chunkAt(3) + 12 + 4), 3},
      {"tag of the last chunk", flip(chunkAt(3) + 12 + 5 + 15), 3},
      {"cut after the header", cut(header), {}},
      {"cut inside the header", cut(header - 1), {}},
      {"cut to nothing", cut(0), {}},
      {"cut after chunk 0", cut(chunkAt(1)), 0},
      {"cut after chunk 1", cut(chunkAt(2)), 1},
      {"cut after chunk 2", cut(chunkAt(3)), 2},
      {"cut one byte off the end", cut(chunkAt(3) + 12 + 5 + 15), 3},
      {"cut inside chunk 1's cipher", cut(chunkAt(1) + 12 + 1000), 1},
      {"cut inside chunk 1's nonce", cut(chunkAt(1) + 5), {}},
      {"drop chunk 1", [=](std::string& bytes, const std::string&) { bytes.erase(chunkAt(1), kFullChunk); }, 1},
      {"drop the last chunk", [=](std::string& bytes, const std::string&) { bytes.resize(chunkAt(3)); }, 2},
      {"swap chunks 0 and 1",
       [=](std::string& bytes, const std::string&) {
         const std::string first = chunkOf(bytes, 0), second = chunkOf(bytes, 1);
         bytes.replace(chunkAt(0), kFullChunk, second);
         bytes.replace(chunkAt(1), kFullChunk, first);
       },
       0},
      {"chunk 0 moved behind chunk 2",
       [=](std::string& bytes, const std::string&) {
         const std::string moved = chunkOf(bytes, 0);
         bytes.erase(chunkAt(0), kFullChunk);
         bytes.insert(chunkAt(2), moved);
       },
       0},
      {"chunk 1 of another file",
       [=](std::string& bytes, const std::string& other) { bytes.replace(chunkAt(1), kFullChunk, chunkOf(other, 1)); },
       1},
      {"the last chunk of another file",
       [=](std::string& bytes, const std::string& other) {
         bytes.resize(chunkAt(3));
         bytes += chunkOf(other, 3);
       },
       3},
      {"the header of another file",
       [=](std::string& bytes, const std::string& other) { bytes.replace(0, header, other.substr(0, header)); }, 0},
      {"a full chunk appended", [=](std::string& bytes, const std::string&) { bytes += chunkOf(bytes, 1); }, 3},
      {"the last chunk appended again", [=](std::string& bytes, const std::string&) { bytes += chunkOf(bytes, 3); }, 3},
      {"an empty chunk appended", [=](std::string& bytes, const std::string&) { bytes += std::string(28, '\0'); }, 3},
      // Full chunks followed by an empty one: a layout the writer never makes.
      {"cut inside the last chunk, leaving 28 bytes", cut(chunkAt(3) + 28), {}},
  };
  return cases;
}

TEST(SealedFile, RefusesEveryTamperingAtTheChunkItTouches) {
  const DataKeys keys = TestKeys(8);
  const std::string name = "Data\\条目.fvc";
  const std::string plain = Contents(3 * kChunk + 5, 1);
  const std::string victim = Seal(keys, name, plain);
  const std::string other = Seal(keys, name, Contents(3 * kChunk + 5, 2));
  for (const Tampering& tampering : Tamperings(HeaderSize(name))) {
    SCOPED_TRACE(tampering.what);
    std::string bytes = victim;
    tampering.change(bytes, other);
    ASSERT_NE(bytes, victim);

    ByteFile physical(bytes);
    FileResult<SealedHeader> header = ReadSealedHeader(physical, keys);
    FileResult<std::unique_ptr<File>> opened = Open(bytes, keys);
    if (!tampering.failingChunk) {
      ASSERT_FALSE(opened.ok());
      EXPECT_TRUE(IsSealedDamage(opened.error())) << opened.error().code;
      ASSERT_FALSE(header.ok());
      EXPECT_TRUE(IsSealedDamage(header.error()));
      continue;
    }
    ASSERT_TRUE(opened.ok());
    File& file = *opened.value();
    const std::uint64_t size = file.Size().value();
    const std::size_t chunks = size == 0 ? 1 : static_cast<std::size_t>((size + kChunk - 1) / kChunk);
    for (std::size_t index = 0; index < chunks; ++index) {
      FileResult<std::string> read = ReadAt(file, index * kChunk, kChunk);
      if (index == *tampering.failingChunk) {
        ASSERT_FALSE(read.ok()) << index;
        EXPECT_TRUE(IsSealedDamage(read.error())) << index;
      } else if (read.ok()) {
        EXPECT_TRUE(read.value() == plain.substr(index * kChunk, kChunk)) << "chunk " << index;
      } else {
        EXPECT_TRUE(IsSealedDamage(read.error())) << index;
      }
    }
    // A reader of the whole file meets the damage wherever it starts reading.
    FileResult<std::string> all = ReadAll(file, 4096);
    ASSERT_FALSE(all.ok());
    EXPECT_TRUE(IsSealedDamage(all.error()));
    // A read that starts inside a good chunk and runs into the bad one gives nothing.
    if (*tampering.failingChunk > 0) {
      FileResult<std::string> across = ReadAt(file, *tampering.failingChunk * kChunk - 3, 10);
      EXPECT_FALSE(across.ok());
    }
  }
}

// An empty file has one empty chunk, and that chunk is still checked: cutting a file
// down to a header and any 28 bytes does not make it read as empty.
TEST(SealedFile, AnEmptyFileStillProvesItsOnlyChunk) {
  const DataKeys keys = TestKeys(9);
  const std::string empty = Seal(keys, "e", "");
  ASSERT_EQ(empty.size(), HeaderSize("e") + 28);
  FileResult<std::unique_ptr<File>> whole = Open(empty, keys);
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(ReadAll(*whole.value(), 10).value(), "");

  const std::string longer = Seal(keys, "e", Contents(kChunk * 2));
  std::string cut = longer.substr(0, HeaderSize("e") + 28);
  std::string flipped = empty;
  flipped.back() ^= 0x40;
  for (const std::string& bytes : {cut, flipped}) {
    FileResult<std::unique_ptr<File>> opened = Open(bytes, keys);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value()->Size().value(), 0u);
    FileResult<std::string> read = ReadAll(*opened.value(), 10);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(IsSealedDamage(read.error()));
  }
}

// A file of other keys (a backup from before the keys changed) is refused at its header,
// by its key id or, with a forged id, by the name's tag.
TEST(SealedFile, RefusesAFileOfOtherKeys) {
  const DataKeys keys = TestKeys(10);
  const std::string sealed = Seal(keys, "n", Contents(300));
  DataKeys otherId = keys;
  otherId.id[0] ^= 1;
  DataKeys otherContent = keys;
  otherContent.content[31] ^= 1;
  for (const DataKeys& other : {otherId, otherContent}) {
    FileResult<std::unique_ptr<File>> opened = Open(sealed, other);
    ASSERT_FALSE(opened.ok());
    EXPECT_TRUE(IsSealedDamage(opened.error()));
  }
  // The names key plays no part in the file itself.
  DataKeys otherNames = keys;
  otherNames.names[0] ^= 1;
  EXPECT_TRUE(Open(sealed, otherNames).ok());
}

// The format byte by byte, with the random source replaced by a counter: the expected
// bytes were computed apart from this code, with Python's cryptography package, from
// the layout written down in the format's documentation.
std::string SealCounting(std::string_view name, const std::string& plain) {
  DataKeys keys;
  for (std::size_t i = 0; i < keys.id.size(); ++i) keys.id[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(0x20 + i);
  std::uint8_t next = 0x10;
  MemoryFiles files;
  std::unique_ptr<File> sealed = SealForWritingWith(std::move(files.CreateForWriting("f").value()), keys, name,
                                                    [&next](std::span<std::uint8_t> bytes) {
                                                      for (std::uint8_t& byte : bytes) byte = next++;
                                                      return true;
                                                    });
  EXPECT_TRUE(sealed->Write(plain.data(), plain.size()).ok());
  EXPECT_TRUE(sealed->Close().ok());
  return files.files["f"];
}

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0F]);
  }
  return hex;
}

TEST(SealedFile, WritesTheDocumentedBytes) {
  EXPECT_EQ(HexOf(SealCounting("Data\\a.txt", "hello")),
            "4656533101000000"                  // magic, version, zero bytes
            "000102030405060708090a0b0c0d0e0f"  // key id
            "101112131415161718191a1b1c1d1e1f"  // file id
            "202122232425262728292a2b"          // name nonce
            "0a00"                              // name length
            "bf44eb317b9e3d30e95b"              // name
            "e719d9e96cc6af7b5388fcbc23cfa3fb"  // name tag
            "2c2d2e2f3031323334353637"          // nonce of chunk 0
            "4083320c2e"                        // its cipher text
            "3c63f66aeb867635175f0a786fc63d7b"  // its tag
  );
  std::string plain(kChunk + 3, '\0');
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);
  const std::string twoChunks = SealCounting("x", plain);
  EXPECT_EQ(twoChunks.size(), 65666u);
  std::optional<Sha256Digest> digest = Sha256Of(twoChunks);
  ASSERT_TRUE(digest);
  EXPECT_EQ(HexOfDigest(*digest), "cae054df60e142f271d2c136661a4817d0f171fad97f39480080d8dcce39ce0d");
}

}  // namespace
}  // namespace folvane
