#include "system/stamped_header.h"

#include <algorithm>

namespace folvane {

std::string EncodeStampedHeader(std::string_view magic, const OwnerStamp& stamp) {
  std::string out(magic);
  out.append(stamp.begin(), stamp.end());
  return out;
}

StampedHeader ClassifyStampedHeader(std::string_view header, std::string_view magic, const OwnerStamp& localStamp) {
  if (header.size() < kStampedHeaderSize) return StampedHeader::Short;
  if (header.substr(0, kMagicSize) != magic) return StampedHeader::WrongMagic;
  std::string_view stamp = header.substr(kMagicSize, kOwnerStampSize);
  auto same = [&stamp](const OwnerStamp& other) {
    return std::equal(other.begin(), other.end(), stamp.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
  };
  if (same(localStamp)) return StampedHeader::LocalStamp;
  if (same(kZeroStamp)) return StampedHeader::ZeroStamp;
  return StampedHeader::ForeignStamp;
}

StampedHeader ReadStampedHeader(File& file, std::string_view magic, const OwnerStamp& localStamp) {
  std::string header(kStampedHeaderSize, '\0');
  FileResult<std::size_t> read = file.Read(0, header.data(), header.size());
  if (!read.ok()) return StampedHeader::Short;
  header.resize(read.value());
  return ClassifyStampedHeader(header, magic, localStamp);
}

}  // namespace folvane
