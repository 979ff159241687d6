// Writes the seed corpus of jpeg_metadata_fuzz into the folder given: JPEG heads with and
// without EXIF orientation in both byte orders, and bare EXIF TIFF structures.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/jpeg_test_bytes.h"

int main(int argc, char** argv) {
  using namespace folvane;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const TiffEntry make{0x010F, 2, 0};
  const std::pair<const char*, std::vector<std::uint8_t>> seeds[] = {
      {"baseline", JpegHead(0xC0, 640, 480, {})},
      {"progressive", JpegHead(0xC2, 6000, 4000, {})},
      {"exif-ii-6", JpegHead(0xC0, 48, 32, ExifTiff(false, {make, {0x0112, 3, 6}}))},
      {"exif-mm-8", JpegHead(0xC2, 48, 32, ExifTiff(true, {{0x0112, 3, 8}, make}))},
      {"exif-long-3", JpegHead(0xC1, 300, 300, ExifTiff(true, {{0x0112, 4, 3}}))},
      {"exif-no-tag", JpegHead(0xC0, 1, 1, ExifTiff(false, {make}))},
      {"tiff-ii-5", ExifTiff(false, {{0x0112, 3, 5}})},
      {"tiff-mm-7", ExifTiff(true, {make, make, {0x0112, 3, 7}})},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) return 1;
  }
  return 0;
}
