#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// What a window shows, read back as pixels, for the tests of the picture preview. The
// preview fixtures show four quadrants: red and green above, blue and white below.
namespace folvane {

inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;
inline constexpr std::uint32_t kBlack = 0x000000;

// Rows from the top, each pixel 0x00RRGGBB.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
  // Pixels of the preview text's red: strong red, little green and blue.
  int RedPixels() const {
    int count = 0;
    for (std::uint32_t pixel : pixels) {
      if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60) ++count;
    }
    return count;
  }
};

// Where the pixels come from: the window's own device context (a window of this
// process), or the screen where the window lies, as a person sees it (any process).
enum class PixelSource { WindowDc, Screen };

// The window's client area.
inline Screenshot CaptureClient(HWND window, PixelSource source) {
  Screenshot shot;
  RECT client;
  GetClientRect(window, &client);
  shot.width = client.right;
  shot.height = client.bottom;
  POINT origin{0, 0};
  if (source == PixelSource::Screen) ClientToScreen(window, &origin);
  HWND owner = source == PixelSource::Screen ? nullptr : window;
  HDC device = GetDC(owner);
  HDC memory = CreateCompatibleDC(device);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shot.width;
  info.bmiHeader.biHeight = -shot.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, shot.width, shot.height, device, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* begin = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(begin, begin + static_cast<std::size_t>(shot.width) * shot.height);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(owner, device);
  return shot;
}

}  // namespace folvane
