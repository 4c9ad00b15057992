// Tab files: control points "(x, y) (column, row)" between lines that are
// comments, type lines or anything else.

#include <cctype>
#include <cmath>
#include <vector>

#include "tessa/correlation/c_locale.h"
#include "tessa/correlation/correlation.h"

namespace Tessa {

FormatCodecTabCorrelation::FormatCodecTabCorrelation(const FileSpecifier& image)
    : FormatCodecExternalCorrelation(image, "TAB", "Tab file") {}

FormatCodecPropertyInterface* FormatCodecTabCorrelation::clone() const {
  return new FormatCodecTabCorrelation(*this);
}

std::string FormatCodecTabCorrelation::writeName(const std::string& imagePath) const {
  return companionCandidates(imagePath, "TAB").front();
}

bool FormatCodecTabCorrelation::read() {
  setValid(false);
  std::string text;
  if (!companionFile().isUsableLocalPath() ||
      !readSmallFile(companionFile().path(), (int64_t(1) << 20) - 1, text))
    return false;
  struct Point {
    double x, y;
    long column, row;
  };
  std::vector<Point> points;
  size_t at = 0;
  int lines = 0;
  // The limit of 100 counts only lines tried as control points; blank, '!' and type lines are
  // free. A CR LF pair yields one empty line, which is skipped.
  while (at < text.size() && lines < 100) {
    size_t end = text.find_first_of("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    // Lower case lets "Type" and "TYPE" match the test below.
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line[0] == '!' || line.compare(0, 4, "type") == 0) continue;
    ++lines;
    Point p;
    if (scanInCLocale(line.c_str(), "( %lf , %lf ) ( %ld , %ld )", &p.x, &p.y, &p.column, &p.row) == 4 &&
        std::isfinite(p.x) && std::isfinite(p.y))
      points.push_back(p);
  }
  if (points.size() < 2 || height_ <= 0 || width_ <= 0) return false;
  const Point& a = points.front();
  const Point& b = points.back();
  // Equal columns, rows or ground positions give no scale.
  if (a.column == b.column || a.row == b.row || a.x == b.x || a.y == b.y) return false;
  // Columns and rows per ground unit, from the first and last point only. Points (1000, 2000) at
  // (0, 0) and (1200, 1900) at (100, 50) give px = 0.5 and py = -0.5.
  const double px = double(b.column - a.column) / (b.x - a.x);
  const double py = double(b.row - a.row) / (b.y - a.y);
  // Extrapolates to column 0 and row 0; the loops below prefer the ground value of the first point
  // that lies there.
  double x0 = a.x - a.column / px, y0 = a.y - a.row / py;
  for (const Point& p : points)
    if (p.column == 0) {
      x0 = p.x;
      break;
    }
  for (const Point& p : points)
    if (p.row == 0) {
      y0 = p.y;
      break;
    }
  // Points refer to pixel centres, so the lower left outer corner is half a pixel left of column 0
  // and at row height - 0.5. With the points above and a height of 50 this gives 1000 - 1 = 999
  // and 2000 - 99 = 1901.
  setOrigin(x0 - 0.5 / px, y0 + (height_ - 0.5) / py, 0.0);
  setPixelSizes(1.0 / std::fabs(px), 1.0 / std::fabs(py));
  setRotation(0.0);
  setUnitFactors(1.0, 1.0);
  setKind(0);
  setValid(true);
  return true;
}

}  // namespace Tessa
