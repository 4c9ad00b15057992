#pragma once
// Makes small JPEG files in memory with libjpeg, for the codec's tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace JfifTest {

enum class Kind { kGray, kRgb, kCmyk, kTwoComponents };

struct JpegSpec {
  Kind kind = Kind::kRgb;
  int width = 8;
  int height = 8;
  int quality = 90;
  bool progressive = false;
  bool jfifMarker = true;
  bool adobeMarker = true;  // CMYK only
  int densityUnit = 0;
  int xDensity = 1;
  int yDensity = 1;
  std::vector<std::string> comments;
  // Sample c of pixel (x, y); the default is a gradient.
  std::function<uint8_t(int x, int y, int c)> sample;
};

std::string makeJpeg(const JpegSpec& layout);

// Decodes with plain libjpeg (float transform, given scale), as bytes per
// pixel: 1 gray, 3 RGB.
std::vector<uint8_t> referenceDecode(const std::string& jpeg, int denominator, int& width,
                                     int& height, int& components);

// The luminance quantisation table of a JPEG file.
std::vector<unsigned> lumaTable(const std::string& jpeg);
bool isProgressive(const std::string& jpeg);

}  // namespace JfifTest
