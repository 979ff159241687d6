/*
 * Turns enhanced and Windows metafile bytes into Pictures. The bytes are loaded as a GDI enhanced
 * metafile, a pixel size is chosen, and the metafile is played into a top-down 32-bit DIB section
 * whose bits are copied out. EMF and headerless WMF take their size from the header's frame and
 * reference device, through PlayAtFrameSize. A placeable WMF takes its size from its bounding box
 * at 96 pixels per inch. EnhancedMetafile deletes the handle on every return path.
 */
#include "imaging/gdi_metafile_decoder.h"

#include <windows.h>

#include <climits>
#include <cstring>

#include "imaging/byte_order.h"

namespace folvane {
namespace {

// The first four bytes of a placeable WMF, read little-endian.
constexpr std::uint32_t kPlaceableMagic = 0x9AC6CDD7;
// The length of the placeable header, which is skipped before the records are handed to GDI.
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr int kPixelsPerInch = 96;
constexpr LONG kHundredthsOfMillimetrePerInch = 2540;

// Owns one metafile handle and deletes it on destruction. Copying is deleted so that the handle is
// freed exactly once.
class EnhancedMetafile {
 public:
  explicit EnhancedMetafile(HENHMETAFILE handle) : handle_(handle) {}
  ~EnhancedMetafile() {
    if (handle_ != nullptr) DeleteEnhMetaFile(handle_);
  }
  EnhancedMetafile(const EnhancedMetafile&) = delete;
  EnhancedMetafile& operator=(const EnhancedMetafile&) = delete;
  HENHMETAFILE get() const { return handle_; }

 private:
  HENHMETAFILE handle_;
};

// Plays the metafile stretched over a white picture of this size; the size is bounded
// before the bitmap is made.
std::optional<Picture> Play(HENHMETAFILE metafile, std::int64_t width, std::int64_t height) {
  // Sizes that FitsPictureBound rejects return none before any pixel buffer or DIB section is
  // allocated.
  if (width <= 0 || height <= 0 ||
      !FitsPictureBound(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
    return std::nullopt;
  }
  std::optional<Picture> picture = BlankPicture(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return std::nullopt;
  HDC surface = CreateCompatibleDC(nullptr);
  bool played = false;
  if (surface != nullptr) {
    HGDIOBJ previous = SelectObject(surface, bitmap);
    // The size in bytes, at four per pixel: 100 x 50 pixels gives 20000. The DIB section shares
    // this layout because it is also top-down and 32 bits deep.
    const std::size_t size = picture->pixels.size() * sizeof(std::uint32_t);
    // Every byte is set to 0xFF so that the metafile draws over white.
    std::memset(bits, 0xFF, size);
    const RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    played = PlayEnhMetaFile(surface, metafile, &area) != FALSE;
    // Flushes GDI's pending drawing so that the bits are complete before they are copied.
    GdiFlush();
    std::memcpy(picture->pixels.data(), bits, size);
    // The old bitmap is selected back before the DC and bitmap are deleted, since a bitmap still
    // selected into a DC cannot be deleted.
    SelectObject(surface, previous);
    DeleteDC(surface);
  }
  DeleteObject(bitmap);
  if (!played) return std::nullopt;
  // GDI draws no alpha; every pixel of a played metafile is opaque.
  for (std::uint32_t& pixel : picture->pixels) pixel |= 0xFF000000u;
  return picture;
}

// The picture frame of the header (hundredths of a millimetre) in pixels of the
// reference device it was recorded on.
std::optional<Picture> PlayAtFrameSize(HENHMETAFILE metafile) {
  ENHMETAHEADER header{};
  if (GetEnhMetaFileHeader(metafile, sizeof header, &header) == 0) return std::nullopt;
  if (header.szlMillimeters.cx <= 0 || header.szlMillimeters.cy <= 0) return std::nullopt;
  // The subtraction is done in 64 bits so that extreme frame edges cannot overflow LONG.
  const std::int64_t frameWidth = std::int64_t{header.rclFrame.right} - header.rclFrame.left;
  const std::int64_t frameHeight = std::int64_t{header.rclFrame.bottom} - header.rclFrame.top;
  // For example, a frame 21000 hundredths of a millimetre wide on a device of 1920 pixels over 508
  // mm gives 21000 * 1920 / 50800 = 793, with the remainder truncated.
  const std::int64_t width = frameWidth * header.szlDevice.cx / (std::int64_t{header.szlMillimeters.cx} * 100);
  const std::int64_t height = frameHeight * header.szlDevice.cy / (std::int64_t{header.szlMillimeters.cy} * 100);
  return Play(metafile, width, height);
}

}  // namespace

std::optional<Picture> DecodeEmf(std::span<const std::uint8_t> bytes) {
  // SetEnhMetaFileBits takes a UINT length, so larger inputs are refused here.
  if (bytes.empty() || bytes.size() > UINT_MAX) return std::nullopt;
  EnhancedMetafile metafile(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
  if (metafile.get() == nullptr) return std::nullopt;
  return PlayAtFrameSize(metafile.get());
}

std::optional<Picture> DecodeWmf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > UINT_MAX) return std::nullopt;
  // Input shorter than the header, or without the magic, is read as a plain WMF with no size
  // information.
  if (bytes.size() < kPlaceableHeaderSize || ReadLittle32(bytes.data()) != kPlaceableMagic) {
    if (bytes.empty()) return std::nullopt;
    EnhancedMetafile metafile(SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, nullptr));
    if (metafile.get() == nullptr) return std::nullopt;
    return PlayAtFrameSize(metafile.get());
  }
  // The bounding box is stored as signed 16-bit values at offsets 6 to 12, and units per inch at
  // offset 14.
  const auto left = static_cast<std::int16_t>(ReadLittle16(bytes.data() + 6));
  const auto top = static_cast<std::int16_t>(ReadLittle16(bytes.data() + 8));
  const auto right = static_cast<std::int16_t>(ReadLittle16(bytes.data() + 10));
  const auto bottom = static_cast<std::int16_t>(ReadLittle16(bytes.data() + 12));
  const std::uint16_t unitsPerInch = ReadLittle16(bytes.data() + 14);
  if (unitsPerInch == 0 || right <= left || bottom <= top) return std::nullopt;
  // For example, a box from 0 to 1440 at 1440 units per inch gives 1440 * 96 / 1440 = 96 pixels.
  const std::int64_t width = (std::int64_t{right} - left) * kPixelsPerInch / unitsPerInch;
  const std::int64_t height = (std::int64_t{bottom} - top) * kPixelsPerInch / unitsPerInch;
  const std::span<const std::uint8_t> records = bytes.subspan(kPlaceableHeaderSize);
  if (records.empty()) return std::nullopt;
  // The extents are in hundredths of a millimetre: 96 pixels become 96 * 2540 / 96 = 2540.
  METAFILEPICT size{MM_ANISOTROPIC, static_cast<LONG>(width * kHundredthsOfMillimetrePerInch / kPixelsPerInch),
                    static_cast<LONG>(height * kHundredthsOfMillimetrePerInch / kPixelsPerInch), nullptr};
  EnhancedMetafile metafile(SetWinMetaFileBits(static_cast<UINT>(records.size()), records.data(), nullptr, &size));
  if (metafile.get() == nullptr) return std::nullopt;
  return Play(metafile.get(), width, height);
}

}  // namespace folvane
