// What sealing costs: 900 MiB written and read back through the platform's files in a
// folder of the working directory, once plain and once sealed, in the pieces a save and
// an open use. Every write is flushed to the disk before its time is taken; the reads
// come from the page cache alike. Prints MiB/s and the ratio to plain; judges nothing.
// Built natively (libcrypto) and, for the figures of the program's CNG under Wine, with
// mingw.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "system/file_access.h"
#include "vault/sealed_file.h"

namespace folvane {
namespace {

constexpr std::uint64_t kTotal = 900ull << 20;
constexpr std::size_t kPiece = 1 << 20;

double SecondsOf(const std::function<bool()>& work) {
  const auto start = std::chrono::steady_clock::now();
  if (!work()) {
    std::fprintf(stderr, "the benchmark's file operation failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Writes kTotal bytes, pieces of random bytes that differ from one another.
bool WriteAll(File& file, std::vector<char>& piece) {
  for (std::uint64_t done = 0; done < kTotal; done += piece.size()) {
    piece[0] = static_cast<char>(done >> 20);
    if (!file.Write(piece.data(), piece.size()).ok()) return false;
  }
  return file.Flush().ok() && file.Close().ok();
}

bool ReadAll(File& file) {
  std::vector<char> buffer(kPiece);
  std::uint64_t done = 0;
  for (;;) {
    FileResult<std::size_t> read = file.Read(done, buffer.data(), buffer.size());
    if (!read.ok()) return false;
    if (read.value() == 0) return done == kTotal;
    done += read.value();
  }
}

DataKeys BenchKeys() {
  DataKeys keys;
  if (!MakeDataKeys(keys)) std::exit(1);
  return keys;
}

void Report(const char* label, double seconds, double plainSeconds) {
  std::printf("%-34s %8.2f s %9.1f MiB/s %7.2fx plain\n", label, seconds, (kTotal >> 20) / seconds,
              seconds / plainSeconds);
}

}  // namespace
}  // namespace folvane

int main() {
  using namespace folvane;
  FileAccess& files = SystemFileAccess();
  const std::string folder = "sealed-bench";
  files.RemoveTree(folder);
  if (!files.CreateFolder(folder)) return 1;
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";
#endif
  const std::string plainPath = folder + separator + "plain.bin";
  const std::string sealedPath = folder + separator + "sealed.fvs";
  std::vector<char> piece(kPiece);
  std::mt19937_64 random(1);
  for (char& c : piece) c = static_cast<char>(random());
  const DataKeys keys = BenchKeys();

  const double plainWrite = SecondsOf([&] {
    FileResult<std::unique_ptr<File>> file = files.CreateForWriting(plainPath);
    return file.ok() && WriteAll(*file.value(), piece);
  });
  const double sealedWrite = SecondsOf([&] {
    FileResult<std::unique_ptr<File>> file = files.CreateForWriting(sealedPath);
    if (!file.ok()) return false;
    std::unique_ptr<File> sealed = SealForWriting(std::move(file.value()), keys, "Data\\bench\\sealed.bin");
    return WriteAll(*sealed, piece);
  });
  const double plainRead = SecondsOf([&] {
    FileResult<std::unique_ptr<File>> file = files.OpenForReading(plainPath, ReadSharing::ReadersOnly);
    return file.ok() && ReadAll(*file.value());
  });
  const double sealedRead = SecondsOf([&] {
    FileResult<std::unique_ptr<File>> file = files.OpenForReading(sealedPath, ReadSharing::ReadersOnly);
    if (!file.ok()) return false;
    FileResult<std::unique_ptr<File>> opened = OpenSealed(std::move(file.value()), keys);
    return opened.ok() && ReadAll(*opened.value());
  });
  files.RemoveTree(folder);

  std::printf("900 MiB in 1 MiB pieces, one file\n");
  Report("write, plain", plainWrite, plainWrite);
  Report("write, sealed", sealedWrite, plainWrite);
  Report("read, plain", plainRead, plainRead);
  Report("read, sealed", sealedRead, plainRead);
  return 0;
}
