/*
 * Finds report list-view text that its column cuts. Each heading and cell is read into a fixed
 * buffer through list-view messages, measured in the font of the header or list that draws it,
 * widened by margins and compared with the column's width. Every cut text yields one readable
 * line.
 */
#include "tests/support/list_columns.h"

#include <commctrl.h>

namespace folvane {
namespace {

// A cell's text is drawn inside margins of about six pixels on each side: the width
// LVM_GETSTRINGWIDTH gives is the text alone. The header's margins are wider still.
constexpr int kCellMargins = 12;
constexpr int kHeadingMargins = 12;

// The first call, with no buffer, returns the byte count; the second fills a string of exactly
// that size, and the explicit input length means no terminator is written.
std::string Utf8(const std::wstring& text) {
  int length =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), length, nullptr, nullptr);
  return bytes;
}

int TextWidth(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  // A fresh DC holds the default font, so the control's own font is selected before measuring and
  // the previous object restored before release.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return extent.cx;
}

std::string Describe(const std::string& where, const std::wstring& text, int needs, int has) {
  return where + ": " + Utf8(text) + " (needs " + std::to_string(needs) + ", has " + std::to_string(has) + " pixels)";
}

}  // namespace

std::wstring ListViewHeading(HWND list, int column) {
  // Longer headings are truncated at the buffer; the zeroed buffer keeps the result terminated,
  // and empty if the message fails.
  wchar_t buffer[128] = {};
  LVCOLUMNW heading{};
  heading.mask = LVCF_TEXT;
  heading.pszText = buffer;
  heading.cchTextMax = 128;
  SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&heading));
  return buffer;
}

std::wstring ListViewCell(HWND list, int row, int column) {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 512;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

std::vector<CutText> CutColumnTexts(HWND list) {
  std::vector<CutText> cut;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  // With no header control the column count is zero and nothing is checked.
  const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < columns; ++column) {
    const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
    const std::string where = "column " + std::to_string(column);
    if (std::wstring heading = ListViewHeading(list, column); !heading.empty()) {
      int needs = TextWidth(header, heading) + kHeadingMargins;
      // Row -1 marks a heading: one 80 pixels wide needs 92 with margins, so in a 90-pixel column
      // it is reported as needs 92, has 90.
      if (needs > width) cut.push_back({column, -1, Describe(where + " heading", heading, needs, width)});
    }
    for (int row = 0; row < rows; ++row) {
      std::wstring text = ListViewCell(list, row, column);
      if (text.empty()) continue;
      int needs = TextWidth(list, text) + kCellMargins;
      if (needs > width)
        cut.push_back({column, row, Describe(where + " row " + std::to_string(row), text, needs, width)});
    }
  }
  return cut;
}

std::string Describe(const std::vector<CutText>& cut) {
  std::string lines;
  for (const CutText& text : cut) lines += text.description + "\n";
  return lines;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace folvane
