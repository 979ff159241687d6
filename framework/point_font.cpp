/*
 * Makes a font whose pixel height matches the given points at the screen's vertical DPI.
 */
#include "framework/point_font.h"

namespace folvane {

HFONT CreatePointFont(const wchar_t* face, int points) {
  HDC screen = GetDC(nullptr);
  // A negative height asks for the character height, not the cell height; 10 points at 96 DPI
  // gives -13.
  int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

}  // namespace folvane
