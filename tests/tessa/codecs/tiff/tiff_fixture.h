/*
 * Turns a plain description of one or more TIFF directories into a file on disk. writeTiff takes
 * the list in order, sets the tags of a directory, writes its pixels as strips or as tiles cut
 * from the same rows, and finishes that directory before the next begins. Tags come before pixels
 * because libtiff derives sizes and layout from them.
 */
#pragma once
// Builds small TIFF files for the codec tests through libtiff.

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TiffTest {

struct Directory {
  uint32_t width = 4, height = 2;
  uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
  uint16_t compression = COMPRESSION_NONE;
  uint32_t subfile = 0;
  uint32_t rowsPerStrip = 0;  // 0: one strip
  uint32_t tile = 0;          // square tiles when non-zero
  std::vector<uint16_t> extra;
  std::vector<uint16_t> colourMap;  // red, green, blue arrays one after another
  // Packed as in the file, so 16 one-bit pixels take 2 bytes. There must be height rows, each at
  // least a full scan line long.
  std::vector<std::vector<uint8_t>> rows;  // stored bytes per row
  std::function<void(TIFF*)> more;         // further tags
};

// Writes the directories and answers the path.
inline std::string writeTiff(const std::string& path, const std::vector<Directory>& dirs) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  for (const Directory& d : dirs) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, d.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, d.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, d.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, d.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, d.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, d.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (d.subfile) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, d.subfile);
    if (!d.extra.empty()) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(d.extra.size()), d.extra.data());
    if (!d.colourMap.empty()) {
      size_t n = d.colourMap.size() / 3;
      // libtiff copies 2 to the power of bits entries from each array, so the map needs three
      // times that many values and the bit depth must already be set.
      TIFFSetField(tif, TIFFTAG_COLORMAP, d.colourMap.data(), d.colourMap.data() + n,
                   d.colourMap.data() + 2 * n);
    }
    if (d.more) d.more(tif);
    if (d.tile) {
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, d.tile);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, d.tile);
      tmsize_t size = TIFFTileSize(tif);
      tmsize_t rowSize = TIFFTileRowSize(tif);
      for (uint32_t ty = 0; ty < d.height; ty += d.tile)
        for (uint32_t tx = 0; tx < d.width; tx += d.tile) {
          // Tiles at the right and bottom edges keep their full size; the part outside the image
          // stays zero.
          std::vector<uint8_t> t(size_t(size), 0);
          tmsize_t scan = TIFFScanlineSize(tif);
          for (uint32_t k = 0; k < d.tile && ty + k < d.height; ++k) {
            tmsize_t from = tmsize_t(tx) * rowSize / d.tile;
            // With 40 bytes per row and tiles of 16, the third tile starts at byte 32 and takes
            // the 8 bytes left.
            tmsize_t n = std::min(rowSize, scan - from);
            std::copy(d.rows[ty + k].begin() + from, d.rows[ty + k].begin() + from + n,
                      t.begin() + k * rowSize);
          }
          TIFFWriteTile(tif, t.data(), tx, ty, 0, 0);
        }
    } else {
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, d.rowsPerStrip ? d.rowsPerStrip : d.height);
      for (uint32_t y = 0; y < d.height; ++y) {
        std::vector<uint8_t> row = d.rows.at(y);
        TIFFWriteScanline(tif, row.data(), y, 0);
      }
    }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  return path;
}

}  // namespace TiffTest
