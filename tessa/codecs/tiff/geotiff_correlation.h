#pragma once
// GeoTIFF georeferencing as a correlation. Reading takes the placement
// from libgeotiff (tie point and pixel scale, or the model
// transformation; corners by GTIFImageToPCS) and keeps every GeoTIFF tag
// as stored, so that writing gives the keys back unchanged. Kind 3: tie
// point and pixel scale; kind 6: model transformation.

#include <tiffio.h>

#include <string>
#include <vector>

#include "tessa/correlation/correlation.h"

namespace Tessa {

class GeoTiffCorrelation : public FormatCodecCorrelation {
 public:
  enum Kind : int32_t { kTiePointAndScale = 3, kTransformation = 6 };

  // The georeferencing of the current directory, or null without one.
  static GeoTiffCorrelation* read(TIFF* tif, uint32_t width, uint32_t height);
  FormatCodecPropertyInterface* clone() const override;

  // Writes the kept GeoTIFF tags; false when libtiff refused one.
  bool writeTags(TIFF* tif) const;
  // Orientation code from the axes' directions (0 upright).
  int32_t orientation() const;

 private:
  GeoTiffCorrelation();
  std::vector<uint16_t> keys_;
  std::vector<double> doubles_, scale_, tiePoints_, transformation_;
  std::string ascii_;
  bool pixelIsArea_ = true;
};

}  // namespace Tessa
