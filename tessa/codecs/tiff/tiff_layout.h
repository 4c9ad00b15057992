#pragma once
// What one TIFF directory holds and how its pixels reach the library's
// row layouts: colour kind, data type, bits used and the decoding path.

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace Tessa {

// The tags identification and frame counting look at.
struct TiffDirectorySummary {
  uint16_t compression = 1;
  uint32_t subfileType = 0;
  uint16_t bitsPerSample = 0;
  uint16_t samplesPerPixel = 0;
  uint16_t photometric = 0;
  uint16_t sampleFormat = 1;

  static TiffDirectorySummary read(TIFF* tif);
  // A directory that identification accepts as readable.
  bool usable(int32_t lzwMode) const;
  // A directory counted as a frame (pages and reduced-resolution images).
  bool counted(int32_t lzwMode) const;
};

// The directory numbers of the frames of an open file, in order; walks the
// directories once from the first, at most kTiffMaxDirectories of them.
std::vector<tdir_t> countedDirectories(TIFF* tif, int32_t lzwMode);

struct TiffLayout {
  enum Decode : int32_t {
    kNoDecode = 0,  // no row iterator for this directory
    kDirect,        // libtiff's decoded scanlines, strips or tiles
    kRgbaInterface  // libtiff's RGBA interface (YCbCr, CMYK, Lab, planar RGB)
  };

  bool valid = false;  // width and height usable
  uint32_t width = 0, height = 0;
  uint16_t samplesPerPixel = 1, bitsPerSample = 1, sampleFormat = 1;
  uint16_t photometric = 0, compression = 1, planar = 1;
  uint16_t extraCount = 0;
  std::vector<uint16_t> extraTypes;
  // Samples per pixel as rows are decoded (1 for planes read one by one).
  int32_t storedSamples = 1;
  int32_t colourSamples = 1;
  int32_t bitsPerPixel = 0;     // bits used, after the alpha and sample-range steps
  int32_t rawBitsPerPixel = 0;  // colour samples x bits per sample
  int32_t alphaSample = -1;     // sample index of unassociated or unspecified alpha
  bool unassociatedAlpha = false;
  int32_t colourKind = 0, dataType = 0;
  bool minIsWhite = false;
  bool tiled = false;
  uint32_t tileWidth = 0, tileLength = 0;
  uint32_t tilesAcross = 0, tilesDown = 0;
  uint32_t rowsPerStrip = 0;  // limited to the height
  // Colour map as libtiff holds it: 1 << BitsPerSample entries.
  std::vector<uint16_t> red, green, blue;
  int32_t paletteCount = 0;
  Decode decode = kNoDecode;

  // Reads the current directory of `tif`.
  static TiffLayout read(TIFF* tif);
  bool isFloat() const { return sampleFormat == SAMPLEFORMAT_IEEEFP; }
};

}  // namespace Tessa
