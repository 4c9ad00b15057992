/*
 * Reads the tags of the libtiff handle's current directory and decides how its pixels are
 * presented and decoded. TiffDirectorySummary takes the few tags needed to tell whether a
 * directory can be used or counted; TiffLayout::read takes the full set, then derives sample
 * counts, colour kind, decoding path and strip or tile geometry, each step building on the one
 * before. The handle's current directory is shared state: both readers depend on it, and
 * countedDirectories moves it.
 */
#include "tessa/codecs/tiff/tiff_layout.h"

#include <limits>

#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/model/data_type.h"

namespace Tessa {

namespace {

// Picks the smallest type that holds the bits: 12 gives the 16-bit type, 48 the 64-bit one. Larger
// sums also end at 64.
int32_t dataTypeBySize(int64_t bits) {
  if (bits <= 8) return kDataType8Bit;
  if (bits <= 16) return kDataType16Bit;
  if (bits <= 32) return kDataType32Bit;
  return kDataType64Bit;
}

bool isGrayColourMap(const TiffLayout& l) {
  if (l.red.size() != 256) return false;
  for (uint32_t i = 0; i < 256; ++i) {
    uint16_t r = l.red[i];
    if (r != l.green[i] || r != l.blue[i]) return false;
    // Accepts a ramp stored either in the low byte or scaled to 16 bits: entry 128 may be 128 or
    // anything from 32768 to 33023.
    if (r != i && (r >> 8) != i) return false;
  }
  return true;
}

void readColourMap(TIFF* tif, TiffLayout& l) {
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  // The limit of 8 bits keeps the map at 256 entries or fewer; a 4-bit image has 16.
  if (l.bitsPerSample > 8 || !tiff().getField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
    return;
  size_t n = size_t(1) << l.bitsPerSample;  // what libtiff read and holds
  l.red.assign(r, r + n);
  l.green.assign(g, g + n);
  l.blue.assign(b, b + n);
}

// Sets the colour kind, data type and decoding path from the photometric tag. It needs the sample
// counts, bit sums and colour map already in place. Kind and path are separate decisions: a layout
// can get a kind and still have no path set here.
void chooseKind(TiffLayout& l) {
  const int32_t bits = l.rawBitsPerPixel;
  const bool intSamples = l.sampleFormat == SAMPLEFORMAT_UINT || l.sampleFormat == SAMPLEFORMAT_INT;
  switch (l.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      l.minIsWhite = l.photometric == PHOTOMETRIC_MINISWHITE;
      if (bits == 1) {
        l.colourKind = kColourBitonal;
        l.dataType = kDataType1Bit;
      } else if (bits == 2 || bits == 4 || bits == 8) {
        l.colourKind = kColourGray;
        l.dataType = kDataType8Bit;
      } else {
        // Other depths have no colour kind, but may still decode: one 12-bit sample becomes 16-bit
        // data and is read directly.
        l.colourKind = kColourNone;
        l.dataType = dataTypeBySize(bits);
      }
      if (l.colourSamples == 1 && ((intSamples && l.bitsPerSample <= 16) ||
                                   (l.isFloat() && l.bitsPerSample == 32)))
        l.decode = TiffLayout::kDirect;
      break;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: {
      const int32_t colours = l.photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
      // Four 8-bit inks add up to 32 bits; lowering the figure to 24 makes the test below treat
      // the image as RGB without alpha.
      if (l.photometric == PHOTOMETRIC_SEPARATED && bits == 32 && l.alphaSample < 0) {
        // CMYK: delivered as RGB through the RGBA interface.
        l.bitsPerPixel = 24;
      }
      if (l.bitsPerPixel == 24 || l.bitsPerPixel == 32) {
        l.colourKind = kColourRgb;
        l.dataType = kDataType32Bit;
      } else {
        // For example, three 16-bit samples make 48 bits, which gives no colour kind and the
        // 64-bit type.
        l.colourKind = kColourNone;
        l.dataType = bits == 1 ? kDataType1Bit : dataTypeBySize(bits);
      }
      // The bit sum alone is not enough: two 12-bit samples also make 24 bits, but do not decode
      // as RGB.
      if (l.colourKind != kColourRgb || l.bitsPerSample != 8 || l.colourSamples != colours ||
          !intSamples)
        break;
      // Direct reading needs interleaved samples that come out as RGB. RGB in separate planes,
      // other YCbCr, CMYK and Lab go through libtiff's RGBA conversion; the two Log forms get no
      // path.
      if (l.photometric == PHOTOMETRIC_RGB && l.planar == PLANARCONFIG_CONTIG)
        l.decode = TiffLayout::kDirect;
      else if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG &&
               l.planar == PLANARCONFIG_CONTIG)
        l.decode = TiffLayout::kDirect;  // libtiff converts to RGB (JPEGCOLORMODE)
      else if (l.photometric != PHOTOMETRIC_LOGL && l.photometric != PHOTOMETRIC_LOGLUV)
        l.decode = TiffLayout::kRgbaInterface;
      break;
    }
    case PHOTOMETRIC_PALETTE:
      if (bits <= 8) {
        l.colourKind = kColourPalette;
        l.dataType = kDataType8Bit;
        // Without a colour map the kind stays palette, but no count and no decoding path are set.
        if (!l.red.empty()) {
          l.paletteCount = static_cast<int32_t>(l.red.size());
          if (isGrayColourMap(l)) l.colourKind = kColourGray;
          if (l.colourSamples == 1 && intSamples) l.decode = TiffLayout::kDirect;
        }
      } else {
        l.colourKind = kColourNone;
        l.dataType = dataTypeBySize(bits);
      }
      break;
    default:
      break;
  }
}

}  // namespace

TiffDirectorySummary TiffDirectorySummary::read(TIFF* tif) {
  TiffDirectorySummary s;
  tiff().getField(tif, TIFFTAG_COMPRESSION, &s.compression);
  tiff().getField(tif, TIFFTAG_SUBFILETYPE, &s.subfileType);
  // Absent sample tags take the format's defaults (one sample of one bit,
  // unsigned), as every reader of the file sees them.
  tiff().getFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &s.bitsPerSample);
  tiff().getFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &s.samplesPerPixel);
  tiff().getField(tif, TIFFTAG_PHOTOMETRIC, &s.photometric);
  tiff().getFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &s.sampleFormat);
  return s;
}

// Decides whether a directory can be read as an image. Single samples may have up to 16 unsigned
// bits or be 32-bit floats; several samples may have at most 8 bits each.
bool TiffDirectorySummary::usable(int32_t lzwMode) const {
  if (lzwMode == 0 && compression == COMPRESSION_LZW) return false;
  bool samplesOk = false;
  if (samplesPerPixel == 1)
    samplesOk = (bitsPerSample <= 16 && sampleFormat == SAMPLEFORMAT_UINT) ||
                (bitsPerSample == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP);
  else if (samplesPerPixel > 1)
    samplesOk = bitsPerSample <= 8 && sampleFormat == SAMPLEFORMAT_UINT;
  if (!samplesOk) return false;
  // A subfile type of 0 or one with the page bit passes: 2 and 3 do, a plain reduced image (1)
  // does not.
  if (subfileType != 0 && !(subfileType & FILETYPE_PAGE)) return false;
  // Values 0 to 3 are white-is-zero, black-is-zero, RGB and palette.
  if (photometric > 3 && photometric != PHOTOMETRIC_YCBCR) return false;
  if (compression == COMPRESSION_OJPEG) return false;
  if (compression == COMPRESSION_LZW &&
      (bitsPerSample == 16 || (bitsPerSample == 32 && sampleFormat == SAMPLEFORMAT_IEEEFP)))
    return false;
  return true;
}

// Wider than usable(): reduced images count too, and sample formats are not looked at. A directory
// marked only as a mask (4) is left out.
bool TiffDirectorySummary::counted(int32_t lzwMode) const {
  if (lzwMode == 0 && compression == COMPRESSION_LZW) return false;
  return subfileType == 0 || (subfileType & (FILETYPE_REDUCEDIMAGE | FILETYPE_PAGE)) != 0;
}

// Walks the directory chain from the start and leaves the handle where the walk ended, so a caller
// must select a directory again before reading its tags.
std::vector<tdir_t> countedDirectories(TIFF* tif, int32_t lzwMode) {
  std::vector<tdir_t> out;
  if (!tiff().setDirectory(tif, 0)) return out;
  for (tdir_t index = 0; index < tdir_t(kTiffMaxDirectories); ++index) {
    if (TiffDirectorySummary::read(tif).counted(lzwMode)) out.push_back(index);
    if (!tiff().readDirectory(tif)) break;
  }
  return out;
}

TiffLayout TiffLayout::read(TIFF* tif) {
  TiffLayout l;
  tiff().getField(tif, TIFFTAG_IMAGEWIDTH, &l.width);
  tiff().getField(tif, TIFFTAG_IMAGELENGTH, &l.height);
  const uint32_t maxSide = uint32_t(std::numeric_limits<int32_t>::max());
  // Both sides must fit int32_t.
  l.valid = l.width >= 1 && l.height >= 1 && l.width <= maxSide && l.height <= maxSide;
  tiff().getFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
  tiff().getFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
  tiff().getFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
  tiff().getFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  tiff().getFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
  uint16_t* types = nullptr;
  // The defaulted form also reports the unspecified extras that the plain
  // getter hides.
  if (tiff().getFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &l.extraCount, &types) && types)
    l.extraTypes.assign(types, types + l.extraCount);
  else
    l.extraCount = 0;
  if (!tiff().getField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) l.photometric = 0;
  // At least one sample must be left for colour. This also keeps the subtraction below from going
  // negative.
  if (l.samplesPerPixel == 0 || l.extraCount >= l.samplesPerPixel || l.bitsPerSample == 0 ||
      l.bitsPerSample > 64)
    l.valid = false;
  l.colourSamples = l.valid ? l.samplesPerPixel - l.extraCount : 0;
  // With separate planes, a strip or tile holds one sample per pixel.
  l.storedSamples = l.planar == PLANARCONFIG_SEPARATE ? 1 : l.samplesPerPixel;
  // The raw figure counts colour samples alone. 8-bit RGB with one unassociated alpha has 24 raw
  // bits, then 32 bits per pixel with alpha at sample 3.
  l.rawBitsPerPixel = l.colourSamples * l.bitsPerSample;
  l.bitsPerPixel = l.rawBitsPerPixel;
  if (l.bitsPerPixel == 24) {
    for (uint16_t i = 0; i < l.extraCount; ++i) {
      uint16_t t = l.extraTypes[i];
      // The first extra of either type is taken as alpha. Associated alpha is passed over, and the
      // figure stays 24.
      if (t == EXTRASAMPLE_UNSPECIFIED || t == EXTRASAMPLE_UNASSALPHA) {
        l.alphaSample = i + l.colourSamples;
        l.unassociatedAlpha = t == EXTRASAMPLE_UNASSALPHA;
        l.bitsPerPixel = 32;
        break;
      }
    }
  }
  readColourMap(tif, l);
  if (l.valid) chooseKind(l);

  // Bits used of plain integer samples from MaxSampleValue.
  uint16_t maxValue = 0;
  if (l.colourKind == kColourNone && l.bitsPerPixel > 8 && l.bitsPerPixel <= 16 &&
      l.colourSamples == 1 && l.extraCount == 0 && !l.isFloat() &&
      tiff().getFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &maxValue)) {
    // Finds the smallest n from 8 up with 2^n at least the maximum: 4095 gives 12. The data type,
    // chosen earlier from the raw bits, stays at 16 bits.
    int32_t n = 8;
    while (n < l.bitsPerPixel && (int64_t(1) << n) < maxValue) ++n;
    l.bitsPerPixel = n;
  }

  l.tiled = tiff().isTiled(tif) != 0;
  if (l.tiled) {
    tiff().getField(tif, TIFFTAG_TILEWIDTH, &l.tileWidth);
    tiff().getField(tif, TIFFTAG_TILELENGTH, &l.tileLength);
    // A missing or zero tile size ends decoding here, before it can be a divisor.
    if (l.tileWidth == 0 || l.tileLength == 0) {
      l.decode = kNoDecode;
    } else {
      // Rounds up so that a partial tile counts: 1000 pixels in tiles of 256 need 4. The 64-bit
      // sum cannot wrap.
      l.tilesAcross = uint32_t((uint64_t(l.width) + l.tileWidth - 1) / l.tileWidth);
      l.tilesDown = uint32_t((uint64_t(l.height) + l.tileLength - 1) / l.tileLength);
    }
  } else {
    uint32_t rps = 0;
    // A missing, zero or oversized value means one strip holding the whole image.
    if (!tiff().getField(tif, TIFFTAG_ROWSPERSTRIP, &rps) || rps == 0 || rps > l.height) rps = l.height;
    l.rowsPerStrip = rps;
  }
  if (!l.valid) l.decode = kNoDecode;
  return l;
}

}  // namespace Tessa
