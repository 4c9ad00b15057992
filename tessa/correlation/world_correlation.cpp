// World files: six numbers, one per line (A, D, B, E, C, F), mapping a
// pixel centre (i, j) to (C + A i + B j, F + D i + E j).

#include <cmath>
#include <cstdlib>

#include "tessa/correlation/c_locale.h"
#include "tessa/correlation/correlation.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

FormatCodecWorldCorrelation::FormatCodecWorldCorrelation(const FileSpecifier& image)
    : FormatCodecExternalCorrelation(image, "WLD", "World file") {}

FormatCodecPropertyInterface* FormatCodecWorldCorrelation::clone() const {
  return new FormatCodecWorldCorrelation(*this);
}

std::string FormatCodecWorldCorrelation::writeName(const std::string& imagePath) const {
  return companionCandidates(imagePath, "WLD").front();
}

bool FormatCodecWorldCorrelation::read() {
  setValid(false);
  std::string text;
  if (!companionFile().isUsableLocalPath() || !readSmallFile(companionFile().path(), 1023, text) ||
      text.empty())
    return false;
  double v[6];
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    if (at >= text.size()) return false;
    size_t end = text.find_first_of("\r\n", at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (scanInCLocale(line.c_str(), "%lf", &v[i]) != 1 || !std::isfinite(v[i])) return false;
    if (end == std::string::npos) {
      at = text.size();
    } else {
      // Skips the rest of a CR LF pair and blank lines between numbers. Text after the sixth
      // number is not looked at.
      at = text.find_first_not_of("\r\n", end);
      if (at == std::string::npos) at = text.size();
    }
  }
  double a = v[0], d = v[1], b = v[2], e = v[3], c = v[4], f = v[5];
  // Brings opposite signs of B and D into agreement, as text() derives both from the same sine.
  if ((b < 0) != (d < 0) && b != 0 && d != 0) b = -b;
  const double h = height_, w = width_;
  const double bottom = std::hypot(a, d), left = std::hypot(b, e);
  if (h <= 0 || w <= 0 || bottom == 0 || left == 0) return false;
  // Evaluates the mapping at i = -0.5, j = h - 0.5, the outer corner of the last row. A = 2, E =
  // -2, C = 1000, F = 2000 and 50 rows, without rotation, give (999, 1901).
  setOrigin(c - 0.5 * a + (h - 0.5) * b, f - 0.5 * d + (h - 0.5) * e, 0.0);
  setPixelSizes(bottom, left);
  // The clamp keeps a rounded quotient just above 1 from turning into NaN. acos covers only 0 to
  // pi, so the sign of D picks the other half turn: A = 0, D = -2 gives 3 pi / 2.
  double angle = std::acos(std::max(-1.0, std::min(1.0, a / bottom)));
  setRotation(d < 0 ? 2 * M_PI - angle : angle);
  setValid(true);
  return true;
}

// Inverts read(): the stored corner is moved back to the centre of the first pixel, so (999, 1901)
// from the example there becomes C = 1000, F = 2000. Pixel sizes are multiplied by the unit
// factors first.
std::string FormatCodecWorldCorrelation::text() const {
  double ux, uy, fx, fy, x, y, z;
  getPixelSizes(ux, uy);
  getUnitFactors(fx, fy);
  getOrigin(x, y, z);
  const double c = ux * fx, e = uy * fy, h = height_ - 0.5, r = rotation();
  const double A = std::cos(r) * c, D = std::sin(r) * c, B = std::sin(r) * e, E = -std::cos(r) * e;
  const double C = x + 0.5 * A - h * B, F = y + 0.5 * D - h * E;
  std::string out;
  for (double value : {A, D, B, E, C, F}) out += formatInCLocale("%37.14lf\n", value);
  return out;
}

void FormatCodecWorldCorrelation::write() {
  const FileSpecifier& target = companionFile();
  if (!target.isUsableLocalPath()) throw new FileIOException(5, "File Create Error");
  bool created = false;
  if (!writeFileAtomically(target.path(), text(), created))
    throw new FileIOException(5, created ? "Unknown Error" : "File Create Error");
}

}  // namespace Tessa
