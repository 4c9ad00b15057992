// The properties a read frame hands out, built from its directory.

#include "tessa/codec/property.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_raw_directory.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/model/data_type.h"

namespace Tessa {

namespace {

struct TextTag {
  int32_t nameId;
  uint32_t tag;
};

// In the order the properties are listed.
constexpr TextTag kTextTags[] = {
    {14147, TIFFTAG_ARTIST},       {14149, TIFFTAG_COPYRIGHT},        {14151, TIFFTAG_HOSTCOMPUTER},
    {14153, TIFFTAG_IMAGEDESCRIPTION}, {14155, TIFFTAG_MAKE},         {14157, TIFFTAG_MODEL},
    {14159, TIFFTAG_SOFTWARE},     {14161, TIFFTAG_DATETIME},
};

// A null pointer becomes empty text, which lets callers pass tags that were absent. Longer text is
// cut at 4096 bytes.
StringBuffer textOf(const char* s) {
  std::string t = s ? s : "";
  if (t.size() > 4096) t.resize(4096);
  return StringBuffer::fromText(t);
}

}  // namespace

// Runs afresh for each properties() or property() call, using the frame's handle and stored
// layout. The order of the adopt calls is the order in which properties enter the set, with
// correlations last.
void TiffReadFileFrame::buildProperties(FormatCodecPropertySetIterator& set) const {
  TIFF* tif = handle_->get();
  const TiffLayout& l = layout_;

  float xres = 1.0f, yres = 1.0f;
  if (!tiff().getFieldDefaulted(tif, TIFFTAG_XRESOLUTION, &xres)) xres = 1.0f;
  if (!tiff().getFieldDefaulted(tif, TIFFTAG_YRESOLUTION, &yres)) yres = 1.0f;
  // A zero in either direction leaves no usable density, so the property is omitted. Units other
  // than none and centimetre count as inch.
  if (xres != 0.0f && yres != 0.0f) {
    uint16_t unit = RESUNIT_INCH;
    tiff().getFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    int32_t code = unit == RESUNIT_NONE         ? FormatCodecDensity::kNoUnit
                   : unit == RESUNIT_CENTIMETER ? FormatCodecDensity::kPerCentimetre
                                                : FormatCodecDensity::kPerInch;
    set.adopt(new TiffDensity(xres, yres, code));
  }
  if (l.rawBitsPerPixel == 24 && l.alphaSample >= 0) set.adopt(new TiffTransparency());
  const bool grayPhotometric = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
  if (grayPhotometric)
    set.adopt(new TiffPhotometricInterpretation(l.photometric == PHOTOMETRIC_MINISWHITE ? 0 : 1));

  // JPEG is offered above 8 bits per pixel except at 16, and for gray of more than one bit. So
  // 24-bit colour and 8-bit gray qualify, while an 8-bit palette image does not.
  const bool gray = l.colourKind == kColourGray && l.bitsPerSample > 1;
  const bool jpeg = (l.bitsPerPixel > 8 && l.bitsPerPixel != 16) || gray;
  auto* compression = new TiffCompression(l.bitsPerPixel, jpeg, true, codec_->lzwMode() >= 1);
  // A compression missing from the offered choices falls back to code 0, so a choice is still
  // requested.
  if (!compression->selectCode(TiffCompression::codeOfTiffCompression(l.compression)))
    compression->selectCode(0);
  set.adopt(compression);

  uint32_t rps = 0;
  if (l.tiled)
    set.adopt(new TiffDataOrganization(TiffDataOrganization::kTiles, l.bitsPerPixel,
                                       int32_t(l.tileWidth), int32_t(l.tileLength), 0));
  else if (tiff().getField(tif, TIFFTAG_ROWSPERSTRIP, &rps) && rps != 0 && rps < l.height)
    set.adopt(new TiffDataOrganization(TiffDataOrganization::kStrips, l.bitsPerPixel, 0, 0,
                                       int32_t(rps)));
  else
    set.adopt(new TiffDataOrganization(TiffDataOrganization::kOneStrip, l.bitsPerPixel, 0, 0, 0));

  if (grayPhotometric && l.bitsPerSample == 1) set.adopt(new TiffFillOrder(0));
  for (const TextTag& t : kTextTags) {
    char* text = nullptr;
    if (tiff().getField(tif, t.tag, &text) && text) set.adopt(new TiffText(t.nameId, t.tag, textOf(text)));
  }

  // libtiff keeps no gray response curve: read it from the directory.
  std::vector<uint16_t> curve, unit;
  // A curve has at most one entry per gray level, so 8-bit samples allow 256 values; a longer one
  // is refused and no property is added.
  if (grayPhotometric && l.bitsPerSample != 1 && l.bitsPerSample <= 16 &&
      readRawShortTag(tif, specifier_.path(), TIFFTAG_GRAYRESPONSECURVE, 1u << l.bitsPerSample, curve)) {
    int32_t divisor = 100;  // the format's default unit, hundredths
    // Unit n means a divisor of 10 to the power n, so 3 gives 1000. A missing or out-of-range unit
    // leaves the default.
    if (readRawShortTag(tif, specifier_.path(), TIFFTAG_GRAYRESPONSEUNIT, 1, unit) && unit[0] >= 1 && unit[0] <= 5)
      divisor = unit[0] == 1 ? 10 : unit[0] == 2 ? 100 : unit[0] == 3 ? 1000 : unit[0] == 4 ? 10000 : 100000;
    set.adopt(new TiffGrayResponseCurve(std::move(curve), divisor));
  }

  uint16_t minValue = 0, maxValue = 0;
  if (tiff().getFieldDefaulted(tif, TIFFTAG_MINSAMPLEVALUE, &minValue) &&
      tiff().getFieldDefaulted(tif, TIFFTAG_MAXSAMPLEVALUE, &maxValue))
    set.adopt(new TiffSampleRange(minValue, maxValue));
  // TIFF numbers sample formats from 1: signed integer (2) maps to 1 and floating point (3) to 2,
  // while unsigned (1) and undefined (4) share 0.
  if (l.sampleFormat >= 1 && l.sampleFormat <= 4)
    set.adopt(new TiffSampleFormatProperty(l.sampleFormat == 2 ? 1 : l.sampleFormat == 3 ? 2 : 0));

  uint32_t subfile = 0;
  tiff().getField(tif, TIFFTAG_SUBFILETYPE, &subfile);
  // The bits can be combined and the first match wins: a reduced-resolution page (value 3) reports
  // 0. A missing tag leaves no bit set and gives 3.
  int32_t association = (subfile & FILETYPE_REDUCEDIMAGE) ? 0
                        : (subfile & FILETYPE_PAGE)       ? 1
                        : (subfile & FILETYPE_MASK)       ? 2
                                                          : 3;
  set.adopt(new TiffAssociation(association));

  uint16_t page = 0, pages = 0;
  const bool hasPage = tiff().getField(tif, TIFFTAG_PAGENUMBER, &page, &pages) != 0;
  char *document = nullptr, *pageName = nullptr;
  tiff().getField(tif, TIFFTAG_DOCUMENTNAME, &document);
  tiff().getField(tif, TIFFTAG_PAGENAME, &pageName);
  // Any one of the three tags is enough. Without a page number both numbers are -1; otherwise they
  // are capped, so 65535 becomes 32767.
  if (hasPage || document || pageName) {
    float x = 0.0f, y = 0.0f;
    tiff().getField(tif, TIFFTAG_XPOSITION, &x);
    tiff().getField(tif, TIFFTAG_YPOSITION, &y);
    set.adopt(new TiffPageInformation(textOf(document), textOf(pageName),
                                      hasPage ? std::min<int32_t>(page, 32767) : -1,
                                      hasPage ? std::min<int32_t>(pages, 32767) : -1, x, y));
  }

  set.adopt(new TiffText(14171, 0, tiffText(tiff().isByteSwapped(tif) ? 14173 : 14174)));
  addCorrelations(set);
}

}  // namespace Tessa
