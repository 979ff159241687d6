// Draws the program's icons and start-up picture from simple geometry, so the
// repository holds no binary artwork. Run as: make_pictures OUTDIR
//
// Writes OUTDIR/folvane.ico (16, 32 and 48 px), OUTDIR/tray.ico (16 px) and
// OUTDIR/splash.bmp (640 x 300, 24-bit). The output is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "resources/product_identity.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- colour

struct Color {
  double r = 0, g = 0, b = 0, a = 0;  // straight (not premultiplied) alpha, 0..1
};

constexpr Color hex(std::uint32_t rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color mix(Color p, Color q, double t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
}

// A colour that may vary linearly along the direction from (x0, y0) to (x1, y1).
struct Paint {
  Color from, to;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 1;

  static Paint solid(Color c) { return {c, c}; }
  static Paint vertical(Color top, Color bottom, double yTop, double yBottom) {
    return {top, bottom, 0, yTop, 0, yBottom};
  }

  Color at(double x, double y) const {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
    return mix(from, to, std::clamp(t, 0.0, 1.0));
  }
};

// ---------------------------------------------------------------- geometry

struct Point {
  double x = 0, y = 0;
};

using Polyline = std::vector<Point>;

double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double polylineDistance(Point p, const Polyline& line) {
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  double best = 1e30;
  for (std::size_t i = 1; i < line.size(); ++i) best = std::min(best, segmentDistance(p, line[i - 1], line[i]));
  return best;
}

// ---------------------------------------------------------------- canvas

class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  Color pixel(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  // Source-over compositing of colour c, weighted by how much of the pixel it covers.
  void blend(int x, int y, Color c, double coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const double sa = c.a * std::clamp(coverage, 0.0, 1.0);
    if (sa <= 0) return;
    Color& d = pixels_[std::size_t(y) * width_ + x];
    const double da = d.a * (1 - sa);
    const double a = sa + da;
    d = {(c.r * sa + d.r * da) / a, (c.g * sa + d.g * da) / a, (c.b * sa + d.b * da) / a, a};
  }

  void fill(const Paint& paint) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) blend(x, y, paint.at(x + 0.5, y + 0.5), 1);
  }

  // feather widens the anti-aliased edge; 1 gives a crisp edge, larger values a soft glow or shadow.
  void fillCircle(double cx, double cy, double radius, const Paint& paint, double feather = 1) {
    fillShape(cx - radius, cy - radius, cx + radius, cy + radius, feather, paint,
              [&](Point p) { return std::hypot(p.x - cx, p.y - cy) - radius; });
  }

  void fillRoundedRect(double x0, double y0, double x1, double y1, double radius, const Paint& paint,
                       double feather = 1) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    fillShape(x0, y0, x1, y1, feather, paint, [&](Point p) {
      const double qx = std::abs(p.x - cx) - hx, qy = std::abs(p.y - cy) - hy;
      return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
    });
  }

  // Strokes the lines as one shape with round caps, so overlapping joints are not painted twice.
  void strokeLines(const std::vector<Polyline>& lines, double strokeWidth, const Paint& paint) {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const Polyline& line : lines)
      for (Point p : line) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
    const double half = strokeWidth / 2;
    fillShape(x0 - half, y0 - half, x1 + half, y1 + half, 1, paint, [&](Point p) {
      double best = 1e30;
      for (const Polyline& line : lines) best = std::min(best, polylineDistance(p, line));
      return best - half;
    });
  }

 private:
  // Coverage of each pixel comes from the signed distance of its centre to the shape's edge.
  template <typename Distance>
  void fillShape(double x0, double y0, double x1, double y1, double feather, const Paint& paint, Distance distance) {
    const int left = std::max(0, int(std::floor(x0 - feather)));
    const int top = std::max(0, int(std::floor(y0 - feather)));
    const int right = std::min(width_, int(std::ceil(x1 + feather)) + 1);
    const int bottom = std::min(height_, int(std::ceil(y1 + feather)) + 1);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const Point centre{x + 0.5, y + 0.5};
        const double coverage = 0.5 - distance(centre) / feather;
        if (coverage > 0) blend(x, y, paint.at(centre.x, centre.y), coverage);
      }
  }

  int width_, height_;
  std::vector<Color> pixels_;
};

std::uint8_t channel(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

// ---------------------------------------------------------------- palette

constexpr Color kOutline = hex(0x173E5F);
constexpr Color kLidLight = hex(0x4A8CBC);
constexpr Color kLidDark = hex(0x2B6494);
constexpr Color kBodyLight = hex(0x5CC0D0);
constexpr Color kBodyDark = hex(0x2E86AB);
constexpr Color kPlate = hex(0xF3F9FB);
constexpr Color kSlot = hex(0x245A85);
constexpr Color kInk = hex(0x1C3D5A);
constexpr Color kSoftInk = hex(0x557891);
constexpr Color kAccent = hex(0x2AA6A0);

// ---------------------------------------------------------------- emblem

// A rounded archive box: a lid over a body, with a label plate and handle slot on the front.
// The geometry sits on a 16-unit grid so that at 16, 32 and 48 px the edges fall on whole pixels.
void drawEmblem(Canvas& c, double left, double top, double size, bool simplified) {
  const double u = size / 16;
  const double edge = std::max(1.0, size / 32);
  auto X = [&](double v) { return left + v * u; };
  auto Y = [&](double v) { return top + v * u; };

  auto outlined = [&](double x0, double y0, double x1, double y1, double r, const Paint& inside) {
    c.fillRoundedRect(X(x0), Y(y0), X(x1), Y(y1), r * u, Paint::solid(kOutline));
    c.fillRoundedRect(X(x0) + edge, Y(y0) + edge, X(x1) - edge, Y(y1) - edge, std::max(0.0, r * u - edge), inside);
  };
  // Flat colours at tray size, with the lid darker and the body lighter so the two parts stay apart.
  auto shaded = [&](Color light, Color dark, double y0, double y1, double flat) {
    return simplified ? Paint::solid(mix(light, dark, flat)) : Paint::vertical(light, dark, Y(y0), Y(y1));
  };

  outlined(2, 5, 14, 14, 1.5, shaded(kBodyLight, kBodyDark, 6, 14, 0.3));

  // A faint shadow of the lid on the body gives depth once there are enough pixels to show it.
  if (!simplified && size >= 32)
    c.fillRoundedRect(X(2.5), Y(5.6), X(13.5), Y(6.6), 0.4 * u, Paint::solid(hex(0x0E2A40, 0.35)), 0.5 * u);

  outlined(1, 2, 15, 6, 1.2, shaded(kLidLight, kLidDark, 2, 6, 0.8));
  if (!simplified && size >= 32)
    c.fillRoundedRect(X(1) + edge + u / 2, Y(2) + edge + u / 4, X(15) - edge - u / 2, Y(2) + edge + u * 0.75, u / 4,
                      Paint::solid(hex(0xFFFFFF, 0.28)));

  // At tray size a plain label reads better than a label with a handle slot in it.
  if (simplified) {
    c.fillRoundedRect(X(6), Y(8), X(10), Y(10), 0.5 * u, Paint::solid(kPlate));
    return;
  }
  c.fillRoundedRect(X(6), Y(8), X(10), Y(11), 0.5 * u, Paint::solid(kPlate));
  c.fillRoundedRect(X(7), Y(9), X(9), Y(10), 0.5 * u, Paint::solid(kSlot));
}

// ---------------------------------------------------------------- stroke font

// Glyphs are centre lines in font units: cap height 1, baseline at y = 0, y pointing up.
struct Glyph {
  double width = 0;  // extent of the centre lines; the stroke adds half its width on each side
  std::vector<Polyline> strokes;
};

constexpr double kXHeight = 0.68;
constexpr double kPi = 3.14159265358979323846;

// Elliptical arc from angle a0 to a1 in degrees, counter-clockwise for a1 > a0.
Polyline arc(double cx, double cy, double rx, double ry, double a0, double a1) {
  const int steps = std::max(4, int(std::abs(a1 - a0) / 6));
  Polyline line;
  for (int i = 0; i <= steps; ++i) {
    const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180;
    line.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
  return line;
}

Glyph glyphFor(char ch) {
  const double x = kXHeight, r = kXHeight / 2;
  const Polyline bowl = arc(r, r, r, r, 0, 360);
  const Polyline arch = arc(0.28, x - 0.28, 0.28, 0.28, 180, 0);
  switch (ch) {
    case 'V': return {0.72, {{{0, 1}, {0.36, 0}, {0.72, 1}}}};
    case 'a': return {x, {bowl, {{x, 0}, {x, x}}}};
    case 'c': return {x, {arc(r, r, r, r, 45, 315)}};
    case 'e': return {x, {arc(r, r, r, r, 0, 320), {{0, r}, {x, r}}}};
    case 'h': return {0.56, {{{0, 0}, {0, 1}}, arch, {{0.56, x - 0.28}, {0.56, 0}}}};
    case 'i': return {0, {{{0, 0}, {0, x}}, {{0, 0.93}}}};
    case 'l': return {0, {{{0, 0}, {0, 1}}}};
    case 'n': return {0.56, {{{0, 0}, {0, x}}, arch, {{0.56, x - 0.28}, {0.56, 0}}}};
    case 'o': return {x, {bowl}};
    case 'p': return {x, {{{0, x}, {0, -0.3}}, bowl}};
    case 'r': return {0.37, {{{0, 0}, {0, x}}, arc(0.28, x - 0.28, 0.28, 0.28, 180, 70)}};
    case 's': return {0.5, {arc(0.25, 0.51, 0.23, 0.17, 25, 270), arc(0.25, 0.17, 0.25, 0.17, 90, -150)}};
    case 't':
      return {0.36,
              {{{0.12, 0.92}, {0.12, 0.16}},
               arc(0.28, 0.16, 0.16, 0.16, 180, 270),
               {{0.28, 0}, {0.36, 0}},
               {{0, x}, {0.34, x}}}};
    case 'v': return {0.64, {{{0, x}, {0.32, 0}, {0.64, x}}}};
    default: return {0.3, {}};  // space, and anything the font does not draw
  }
}

struct TextStyle {
  double capHeight;    // pixels
  double strokeWidth;  // font units
  double gap;          // font units between the strokes of neighbouring glyphs
};

// The open side of a V leaves a visible hole before a round letter.
double kerning(char left, char right) {
  return left == 'V' && (right == 'a' || right == 'e' || right == 'o') ? -0.12 : 0;
}

// Distance in font units from the start of one glyph to the start of the next.
double advance(std::string_view text, std::size_t i, const TextStyle& style) {
  const double next = i + 1 < text.size() ? style.gap + kerning(text[i], text[i + 1]) : 0;
  return glyphFor(text[i]).width + style.strokeWidth + next;
}

double textWidth(std::string_view text, const TextStyle& style) {
  double units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) units += advance(text, i, style);
  return units * style.capHeight;
}

void drawText(Canvas& c, std::string_view text, double left, double baseline, const TextStyle& style,
              const Paint& paint) {
  const double s = style.capHeight;
  double pen = left + style.strokeWidth * s / 2;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph glyph = glyphFor(text[i]);
    std::vector<Polyline> lines;
    for (const Polyline& stroke : glyph.strokes) {
      Polyline placed;
      for (Point p : stroke) placed.push_back({pen + p.x * s, baseline - p.y * s});
      lines.push_back(placed);
    }
    if (!lines.empty()) c.strokeLines(lines, style.strokeWidth * s, paint);
    pen += advance(text, i, style) * s;
  }
}

// ---------------------------------------------------------------- pictures

Canvas iconImage(int size, bool simplified) {
  Canvas c(size, size);
  drawEmblem(c, 0, 0, size, simplified);
  return c;
}

Canvas splashImage() {
  // The start-up window is about 616 by 302 pixels on Windows and a little larger
  // under other font metrics; the picture is tiled from the top-left corner, so all
  // that matters stays well inside 590 by 280 and the edges carry only the gradient.
  Canvas c(640, 300);
  c.fill({hex(0xF7FBFD), hex(0xD3E6EE), 0, 0, 640, 300});
  c.fillCircle(130, 148, 125, Paint::solid(hex(0xFFFFFF, 0.55)), 90);  // soft light behind the emblem

  c.fillRoundedRect(64, 207, 196, 221, 7, Paint::solid(hex(0x0E2A40, 0.30)), 14);  // shadow under the box
  drawEmblem(c, 40, 58, 180, false);

  const TextStyle title{50, 0.115, 0.17};
  const TextStyle tagline{15, 0.13, 0.24};
  const std::string_view word = FOLVANE_DISPLAY_NAME;
  const double left = 246;
  const double right = left + textWidth(word, title);
  drawText(c, word, left, 150, title, Paint::solid(kInk));

  c.fillRoundedRect(left, 175, right, 178, 1.5, {kAccent, hex(0x2AA6A0, 0), left, 0, right + 40, 0});

  drawText(c, "personal archive", left + 1, 206, tagline, Paint::solid(kSoftInk));
  return c;
}

// ---------------------------------------------------------------- file formats

void put16(Bytes& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putInfoHeader(Bytes& out, int width, int height, int bitCount, std::uint32_t imageSize) {
  put32(out, 40);
  put32(out, std::uint32_t(width));
  put32(out, std::uint32_t(height));
  put16(out, 1);  // planes
  put16(out, std::uint32_t(bitCount));
  put32(out, 0);  // BI_RGB
  put32(out, imageSize);
  put32(out, 2835);  // 72 dpi, in pixels per metre
  put32(out, 2835);
  put32(out, 0);  // colours used
  put32(out, 0);  // important colours
}

Bytes bmpFile(const Canvas& c) {
  const std::uint32_t stride = (std::uint32_t(c.width()) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * std::uint32_t(c.height());
  Bytes out;
  out.push_back('B');
  out.push_back('M');
  put32(out, 14 + 40 + imageSize);
  put32(out, 0);  // reserved
  put32(out, 14 + 40);
  putInfoHeader(out, c.width(), c.height(), 24, imageSize);
  for (int y = c.height() - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < c.width(); ++x) {
      const Color p = c.pixel(x, y);
      out.push_back(channel(p.b));
      out.push_back(channel(p.g));
      out.push_back(channel(p.r));
    }
    out.resize(rowStart + stride, 0);
  }
  return out;
}

// One icon image: the header declares twice the height because the colour rows are followed by the mask rows.
Bytes iconDib(const Canvas& c) {
  const int w = c.width(), h = c.height();
  const std::uint32_t maskStride = ((std::uint32_t(w) + 31) / 32) * 4;
  const std::uint32_t imageSize = std::uint32_t(w * h * 4) + maskStride * std::uint32_t(h);
  Bytes out;
  putInfoHeader(out, w, 2 * h, 32, imageSize);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const Color p = c.pixel(x, y);
      out.push_back(channel(p.b));
      out.push_back(channel(p.g));
      out.push_back(channel(p.r));
      out.push_back(channel(p.a));
    }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    for (int x = 0; x < w; ++x)
      if (channel(c.pixel(x, y).a) == 0) row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

Bytes icoFile(const std::vector<Canvas>& images) {
  std::vector<Bytes> dibs;
  for (const Canvas& image : images) dibs.push_back(iconDib(image));

  Bytes out;
  put16(out, 0);  // reserved
  put16(out, 1);  // icon, not cursor
  put16(out, std::uint32_t(images.size()));
  std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(std::uint8_t(images[i].width() % 256));  // 0 stands for 256
    out.push_back(std::uint8_t(images[i].height() % 256));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16(out, 1);     // planes
    put16(out, 32);    // bits per pixel
    put32(out, std::uint32_t(dibs[i].size()));
    put32(out, offset);
    offset += std::uint32_t(dibs[i].size());
  }
  for (const Bytes& dib : dibs) out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

bool writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  file.close();
  return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_pictures OUTDIR\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ignored;  // a directory that cannot be made shows up as a file that cannot be written
  std::filesystem::create_directories(dir, ignored);

  struct Output {
    const char* name;
    Bytes bytes;
  };
  const Output outputs[] = {
      {"folvane.ico", icoFile({iconImage(16, false), iconImage(32, false), iconImage(48, false)})},
      {"tray.ico", icoFile({iconImage(16, true)})},
      {"splash.bmp", bmpFile(splashImage())},
  };
  for (const Output& output : outputs) {
    const std::filesystem::path path = dir / output.name;
    if (!writeFile(path, output.bytes)) {
      std::cerr << "make_pictures: cannot write " << path.string() << "\n";
      return 1;
    }
  }
  return 0;
}
