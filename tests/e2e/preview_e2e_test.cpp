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
#include "tests/support/window_pixels.h"

namespace folvane::e2e {
namespace {

// The pictures that the Windows tests' build makes with ImageMagick: four quadrants, red
// and green above, blue and white below.
std::filesystem::path Fixture(const wchar_t* name) { return BuildFolder() / L"imaging" / L"picture-fixtures" / name; }

// Read from the screen, as a person sees it: the window belongs to another process.
Screenshot CaptureScreen(HWND window) { return CaptureClient(window, PixelSource::Screen); }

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
