/*
 * Builds and reads the header shared by the stamped data files: magic, then owner stamp.
 * StampOfHeader extracts the stamp, and ClassifyStampedHeader checks length, magic, local, settled
 * and zero in that order. The ReadStampedHeader overloads feed it a file's first bytes. The
 * OwnerStamp overloads wrap one stamp in a Known MachineStamps. StampForReplacing picks the stamp
 * for a rewrite from ThisMachine().
 */
#include "system/stamped_header.h"

#include <algorithm>

namespace folvane {

std::string EncodeStampedHeader(std::string_view magic, const OwnerStamp& stamp) {
  std::string out(magic);
  out.append(stamp.begin(), stamp.end());
  return out;
}

std::optional<OwnerStamp> StampOfHeader(std::string_view header, std::string_view magic) {
  // The magic is compared byte for byte, so letter case counts.
  if (header.size() < kStampedHeaderSize || header.substr(0, kMagicSize) != magic) return std::nullopt;
  OwnerStamp stamp;
  std::string_view bytes = header.substr(kMagicSize, kOwnerStampSize);
  std::transform(bytes.begin(), bytes.end(), stamp.begin(), [](char b) { return static_cast<std::uint8_t>(b); });
  return stamp;
}

StampedHeader ClassifyStampedHeader(std::string_view header, std::string_view magic, const MachineStamps& machine) {
  // Length comes first, so a short file is Short even if its magic is wrong.
  if (header.size() < kStampedHeaderSize) return StampedHeader::Short;
  std::optional<OwnerStamp> stamp = StampOfHeader(header, magic);
  if (!stamp) return StampedHeader::WrongMagic;
  // Local is tested before Settled, so a stamp known to be this machine's is accepted even while
  // Pending.
  if (machine.IsLocal(*stamp)) return StampedHeader::LocalStamp;
  if (!machine.Settled()) return StampedHeader::UnsettledStamp;
  // Only reached once settled; while Pending, even an exported file is UnsettledStamp.
  if (*stamp == kZeroStamp) return StampedHeader::ZeroStamp;
  return StampedHeader::ForeignStamp;
}

StampedHeader ClassifyStampedHeader(std::string_view header, std::string_view magic, const OwnerStamp& localStamp) {
  MachineStamps machine;
  // With one Known local stamp, any other stamp ends up as zero or foreign, never unsettled.
  machine.state = MachineStamps::State::Known;
  machine.local = {localStamp};
  return ClassifyStampedHeader(header, magic, machine);
}

namespace {

std::string ReadHeader(File& file) {
  std::string header(kStampedHeaderSize, '\0');
  FileResult<std::size_t> read = file.Read(0, header.data(), header.size());
  // A failed read gives an empty header, which classifies as Short.
  if (!read.ok()) return {};
  // A file under 260 bytes keeps only what was read.
  header.resize(read.value());
  return header;
}

}  // namespace

StampedHeader ReadStampedHeader(File& file, std::string_view magic, const OwnerStamp& localStamp) {
  return ClassifyStampedHeader(ReadHeader(file), magic, localStamp);
}

StampedHeader ReadStampedHeader(File& file, std::string_view magic, const MachineStamps& machine) {
  return ClassifyStampedHeader(ReadHeader(file), magic, machine);
}

OwnerStamp StampForReplacing(FileAccess& files, const std::string& path, std::string_view magic) {
  std::optional<OwnerStamp> previous;
  // Once the disks are known the old stamp does not count, and the file is not read.
  if (!ThisMachine().Settled()) {
    FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
    // A missing file, or one with another magic, leaves previous empty.
    if (opened.ok()) previous = StampOfHeader(ReadHeader(*opened.value()), magic);
  }
  return StampForWriting(previous);
}

}  // namespace folvane
