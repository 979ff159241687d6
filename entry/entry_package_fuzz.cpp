#include <cstddef>
#include <cstdint>
#include <string_view>

#include "entry/entry_format.h"
#include "system/file_names.h"
#include "tests/support/byte_file.h"

namespace folvane {
namespace {

// The stamp that the seed corpus uses for "this machine".
const OwnerStamp kLocalStamp = StampOfSerial("FUZZ-DISK");

// A sink that takes what a save or an export would write.
class CountingFile final : public File {
 public:
  std::uint64_t written = 0;
  FileResult<std::size_t> Read(std::uint64_t, void*, std::size_t) override { return std::size_t{0}; }
  FileStatus Write(const void*, std::size_t size) override {
    written += size;
    return {};
  }
  FileStatus Flush() override { return {}; }
  FileStatus Close() override { return {}; }
  FileResult<std::uint64_t> Size() override { return written; }
  FileResult<FileTime> LastWriteTime() override { return FileTime{0}; }
  FileResult<FileIdentity> Identity() override { return FileIdentity{0, reinterpret_cast<std::uintptr_t>(this)}; }
};

}  // namespace
}  // namespace folvane

// Reads the container as an entry's open does, then reads every record's data as a save
// does, only as far as the file holds it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ByteFile container(bytes);
  ContainerIndex index = ReadContainerIndex(container, kLocalStamp);
  if (index.verdict != ContainerVerdict::Readable && !index.records.empty()) __builtin_trap();
  if (index.verdict == ContainerVerdict::Readable && !index.stamp) __builtin_trap();
  // While the machine's disks are not known, no container is refused for its stamp,
  // and what is read is the same.
  ContainerIndex pending = ReadContainerIndex(container, MachineStamps{});
  if (pending.verdict == ContainerVerdict::ForeignOwner) __builtin_trap();
  if (index.verdict == ContainerVerdict::Readable &&
      (pending.verdict != ContainerVerdict::Readable || pending.records.size() != index.records.size())) {
    __builtin_trap();
  }

  CountingFile sink;
  std::uint8_t buffer[4096];
  for (const StoredRecord& record : index.records) {
    std::uint64_t available = AvailableData(record, size);
    if (record.dataOffset + available > size) __builtin_trap();
    for (std::uint64_t done = 0; done < available;) {
      std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, available - done));
      FileResult<std::size_t> got = container.Read(record.dataOffset + done, buffer, chunk);
      if (!got.ok() || got.value() != chunk) __builtin_trap();
      sink.Write(buffer, chunk);
      done += chunk;
    }
    std::string head = EncodeRecordHead(record.head);
    sink.Write(head.data(), head.size());
    // Names that reach a folder join are checked; the check must hold for any bytes.
    IsPlainFileName(record.head.name);
    TypeOfName(record.head.name);
  }
  return 0;
}
