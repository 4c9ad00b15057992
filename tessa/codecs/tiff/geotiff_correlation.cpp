/*
 * Turns the GeoTIFF tags of a TIFF directory into a placement (origin, pixel sizes, rotation) and
 * puts the same tags into a TIFF being written. read() first copies the tag arrays out of libtiff,
 * then has libgeotiff map three raster corners to model coordinates and derives the placement from
 * them. writeTags() and orientation() work from the copied arrays alone, so they need neither the
 * source handle nor libgeotiff.
 */
#include "tessa/codecs/tiff/geotiff_correlation.h"

#include <geo_tiffp.h>
#include <geokeys.h>
#include <geotiffio.h>

#include "tessa/codecs/tiff/geotiff_library.h"
#include <xtiffio.h>

#include <memory>

#include <cmath>

#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/codecs/tiff/tiff_properties.h"

namespace Tessa {

namespace {

// Reads an array tag with the count width libtiff declares for it.
template <class T>
bool getArray(TIFF* tif, uint32_t tag, std::vector<T>& out) {
  const TIFFField* field = tiff().fieldWithTag(tif, tag);
  if (!field) return false;
  T* data = nullptr;
  uint32_t count = 0;
  // The declared width decides whether libtiff stores the count through a 16-bit or a 32-bit
  // pointer, so the variable passed must match it. Tags with a fixed count are turned down.
  int width = tiff().fieldSetGetCountSize(field);
  if (width == 2) {
    uint16_t n = 0;
    if (!tiff().getField(tif, tag, &n, &data)) return false;
    count = n;
  } else if (width == 4) {
    if (!tiff().getField(tif, tag, &count, &data)) return false;
  } else {
    return false;
  }
  if (!data || count == 0 || count > 65535) return false;
  // The array belongs to libtiff, so it is copied before the directory can change.
  out.assign(data, data + count);
  return true;
}

template <class T>
bool setArray(TIFF* tif, uint32_t tag, const std::vector<T>& values) {
  if (values.empty()) return true;
  const TIFFField* field = tiff().fieldWithTag(tif, tag);
  if (!field) return false;
  // The count is a variadic argument and needs the exact declared type. The 16-bit cast loses
  // nothing, as getArray accepts at most 65535 values.
  if (tiff().fieldSetGetCountSize(field) == 2)
    return tiff().setField(tif, tag, uint16_t(values.size()), values.data()) == 1;
  return tiff().setField(tif, tag, uint32_t(values.size()), values.data()) == 1;
}

}  // namespace

GeoTiffCorrelation* GeoTiffCorrelation::read(TIFF* tif, uint32_t width, uint32_t height) {
  std::unique_ptr<GeoTiffCorrelation> g(new GeoTiffCorrelation);
  if (!getArray(tif, TIFFTAG_GEOKEYDIRECTORY, g->keys_) || g->keys_.size() < 4) return nullptr;
  getArray(tif, TIFFTAG_GEODOUBLEPARAMS, g->doubles_);
  char* ascii = nullptr;
  if (tiff().getField(tif, TIFFTAG_GEOASCIIPARAMS, &ascii) && ascii) g->ascii_ = ascii;
  getArray(tif, TIFFTAG_GEOPIXELSCALE, g->scale_);
  getArray(tif, TIFFTAG_GEOTIEPOINTS, g->tiePoints_);
  getArray(tif, TIFFTAG_GEOTRANSMATRIX, g->transformation_);
  // A tie point takes six numbers: raster x, y, z, then model x, y, z.
  const bool hasScale = g->scale_.size() >= 2 && g->tiePoints_.size() >= 6;
  const bool hasMatrix = g->transformation_.size() >= 16;
  if (!hasScale && !hasMatrix) return nullptr;

  const GeoTiffLibrary* geotiff = GeoTiffLibrary::get();
  if (!geotiff) return nullptr;
  GTIF* gt = geotiff->open(tif);
  if (!gt) return nullptr;
  unsigned short rasterType = RasterPixelIsArea;
  geotiff->keyGet(gt, GTRasterTypeGeoKey, &rasterType, 0, 1);
  g->pixelIsArea_ = rasterType != RasterPixelIsPoint;
  // Corners of the raster, in area terms: a point raster's tie points
  // name pixel centres.
  const double shift = g->pixelIsArea_ ? 0.0 : -0.5;
  // Bottom left, bottom right, top left. In a point raster 100 wide and 50 high, the bottom left
  // (0, 50) is asked for as (-0.5, 49.5).
  double corner[3][2] = {{0, double(height)}, {double(width), double(height)}, {0, 0}};
  bool ok = true;
  for (auto& c : corner) {
    c[0] += shift;
    c[1] += shift;
    ok = ok && geotiff->imageToModel(gt, &c[0], &c[1]);
  }
  geotiff->close(gt);
  if (!ok) return nullptr;
  const double bx = corner[1][0] - corner[0][0], by = corner[1][1] - corner[0][1];
  const double lx = corner[2][0] - corner[0][0], ly = corner[2][1] - corner[0][1];
  const double bottom = std::hypot(bx, by), left = std::hypot(lx, ly);
  // A zero width or height also shows up here as an edge of length zero, which keeps the divisions
  // below defined.
  if (!std::isfinite(bottom) || !std::isfinite(left) || bottom == 0 || left == 0) return nullptr;
  g->setOrigin(corner[0][0], corner[0][1], 0.0);
  g->setPixelSizes(bottom / width, left / height);
  // The angle of the bottom edge in radians: an edge running equally far along x and y gives pi/4.
  g->setRotation(std::atan2(by, bx));
  g->setKind(hasMatrix && !hasScale ? kTransformation : kTiePointAndScale);
  g->setValid(true);
  return g.release();
}

GeoTiffCorrelation::GeoTiffCorrelation() : FormatCodecCorrelation(tiffText(14220)) {}

FormatCodecPropertyInterface* GeoTiffCorrelation::clone() const { return new GeoTiffCorrelation(*this); }

int32_t GeoTiffCorrelation::orientation() const {
  bool h = false, v = false;
  if (scale_.size() >= 2 && tiePoints_.size() >= 6) {
    if (!pixelIsArea_) return 0;
    h = scale_[0] < 0;
    v = scale_[1] < 0;
  } else if (transformation_.size() >= 16) {
    // Element 5 of the row-major 4 by 4 matrix is the change of model y per raster row.
    v = transformation_[5] > 0;  // rows going up the ground's y axis
  }
  if (h && v) return 3;
  if (h) return 1;
  if (v) return 2;
  return 0;
}

// Stops at the first refused tag; those set before it stay in the directory. Empty arrays count as
// written.
bool GeoTiffCorrelation::writeTags(TIFF* tif) const {
  bool ok = setArray(tif, TIFFTAG_GEOKEYDIRECTORY, keys_) && setArray(tif, TIFFTAG_GEODOUBLEPARAMS, doubles_) &&
            setArray(tif, TIFFTAG_GEOPIXELSCALE, scale_) && setArray(tif, TIFFTAG_GEOTIEPOINTS, tiePoints_) &&
            setArray(tif, TIFFTAG_GEOTRANSMATRIX, transformation_);
  if (ok && !ascii_.empty()) ok = tiff().setField(tif, TIFFTAG_GEOASCIIPARAMS, ascii_.c_str()) == 1;
  return ok;
}

}  // namespace Tessa
