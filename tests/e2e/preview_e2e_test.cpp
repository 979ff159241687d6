#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

namespace folvane::e2e {
namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// The pictures that the Windows tests' build makes with ImageMagick: four quadrants, red
// and green above, blue and white below.
std::filesystem::path Fixture(const wchar_t* name) { return BuildFolder() / L"imaging" / L"picture-fixtures" / name; }

// What the screen shows of a window of the program, rows from the top, 0x00RRGGBB.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; }
  int RedPixels() const {
    int count = 0;
    for (std::uint32_t pixel : pixels) {
      if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60) ++count;
    }
    return count;
  }
};

// Read from the screen, as a person sees it: the window belongs to another process.
Screenshot CaptureScreen(HWND window) {
  Screenshot shot;
  RECT client;
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  shot.width = client.right;
  shot.height = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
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
  BitBlt(memory, 0, 0, shot.width, shot.height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const auto* begin = static_cast<const std::uint32_t*>(bits);
  shot.pixels.assign(begin, begin + static_cast<std::size_t>(shot.width) * shot.height);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return shot;
}

bool ShowsPattern(const Screenshot& frame) {
  const int w = frame.width;
  const int h = frame.height;
  return w > 8 && frame.At(0, 0) == kRed && frame.At(w / 4, h / 4) == kRed && frame.At(3 * w / 4, h / 4) == kGreen &&
         frame.At(w / 4, 3 * h / 4) == kBlue && frame.At(3 * w / 4, 3 * h / 4) == kWhite &&
         frame.At(w - 1, h - 1) == kWhite;
}

bool ShowsNoPreview(const Screenshot& frame) {
  return frame.width > 8 && frame.At(0, 0) == kBlack && frame.At(frame.width - 1, frame.height - 1) == kBlack &&
         frame.RedPixels() > 20;
}

int RowNamed(const Rows& rows, const std::wstring& name) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].empty() && rows[i][0] == name) return static_cast<int>(i);
  }
  return -1;
}

// Imported pictures are shown in the frame as the user moves through the file list; a
// file that is no picture shows "无预览".
TEST(Preview, ImportedPicturesFillTheFrameAndOtherFilesShowNoPreview) {
  ScratchProgramFolder folder(L"preview");
  const std::filesystem::path sources = folder.Path() / L"to import";
  std::filesystem::create_directories(sources);
  std::filesystem::copy_file(Fixture(L"pattern.png"), sources / L"photo.png");
  std::filesystem::copy_file(Fixture(L"pattern-rle.tga"), sources / L"photo.tga");
  WriteBytes(sources / L"notes.txt", "no picture\r\n");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.CreateEntry(L"pictures"));
  ASSERT_TRUE(session.ImportFiles(sources, {L"photo.png", L"photo.tga", L"notes.txt"}))
      << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(WaitUntil([&] { return session.FileRows().size() == 3; })) << ShownMessageBoxes(session.Id());
  SetForegroundWindow(session.Main());
  HWND frame = GetDlgItem(session.Main(), IDF_PREVIEW);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return ShowsNoPreview(CaptureScreen(frame)); })) << "before any row";

  const Rows rows = session.FileRows();
  for (const wchar_t* name : {L"photo.png", L"notes.txt", L"photo.tga"}) {
    SCOPED_TRACE(testing::Message() << Cp936(name));
    int row = RowNamed(rows, name);
    ASSERT_GE(row, 0);
    SelectListViewRow(session.FileList(), row);
    ASSERT_TRUE(session.Settle());
    if (std::wstring(name) == L"notes.txt") {
      EXPECT_TRUE(WaitUntil([&] { return ShowsNoPreview(CaptureScreen(frame)); }, 5s));
    } else {
      EXPECT_TRUE(WaitUntil([&] { return ShowsPattern(CaptureScreen(frame)); }, 5s));
    }
  }
}

}  // namespace
}  // namespace folvane::e2e
