/*
 * Draws 32-bit top-down pixel buffers onto a GDI device at (0, 0), either one to one or stretched.
 * Both paths first check that the buffer holds exactly width x height pixels, and both build the
 * same bitmap header with InfoOfRows.
 */
#include "imaging/frame_copy_win32.h"

namespace folvane {

namespace {

BITMAPINFO InfoOfRows(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height tells GDI that the buffer's first row is the top row.
  info.bmiHeader.biHeight = -height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

bool HoldsRows(const std::vector<std::uint32_t>& pixels, long long width, long long height) {
  // The product is taken in long long so width * height cannot overflow int. A zero or negative
  // size, or a buffer of the wrong length, makes the caller draw nothing.
  return width > 0 && height > 0 && static_cast<long long>(pixels.size()) == width * height;
}

}  // namespace

void CopyFrameToDevice(HDC device, const std::vector<std::uint32_t>& pixels, int width, int height) {
  if (!HoldsRows(pixels, width, height)) return;
  BITMAPINFO info = InfoOfRows(width, height);
  SetDIBitsToDevice(device, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
}

void StretchFrameToDevice(HDC device, const Picture& picture, int width, int height) {
  const int pictureWidth = static_cast<int>(picture.width);
  const int pictureHeight = static_cast<int>(picture.height);
  if (width <= 0 || height <= 0 || !HoldsRows(picture.pixels, pictureWidth, pictureHeight)) return;
  BITMAPINFO info = InfoOfRows(pictureWidth, pictureHeight);
  // COLORONCOLOR drops pixels instead of blending them. The old mode is restored afterwards, so
  // the device's setting is left as it was found.
  const int previousMode = SetStretchBltMode(device, COLORONCOLOR);
  StretchDIBits(device, 0, 0, width, height, 0, 0, pictureWidth, pictureHeight, picture.pixels.data(), &info,
                DIB_RGB_COLORS, SRCCOPY);
  SetStretchBltMode(device, previousMode);
}

}  // namespace folvane
