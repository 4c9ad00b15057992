/*
 * Implements the TIFF versions of the codec's image properties and translates them into tags.
 * Constructors fill the generic base classes with names loaded by text id, and writeTags() sends
 * the current value to an open handle, with false meaning it was not written. Compression works
 * with small codes of its own, mapped to and from TIFF's numbers by two static functions. The data
 * organization reads the compression back from the handle, so the compression property has to be
 * written first.
 */
#include "tessa/codecs/tiff/tiff_properties.h"

#include "tessa/codec/codec_texts.h"
#include "tessa/codecs/tiff/tiff_library.h"

namespace Tessa {

namespace {
// TIFF text tags are written as UTF-8 whatever the text's encoding tag.
std::string narrow(const StringBuffer& text) {
  // Text that is not wide is passed on byte for byte.
  if (text.encoding() != StringBuffer::kWide) return text.text();
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  // Wide text is read as little-endian 16-bit units, with length() counted in bytes; an odd last
  // byte is ignored, and a zero unit ends the text.
  for (int32_t i = 0; i + 1 < text.length(); i += 2) {
    uint32_t c = uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < text.length()) {
      uint32_t d = uint32_t(p[i + 2]) | (uint32_t(p[i + 3]) << 8);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra
        // step of i skips the second unit.
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        i += 2;
      }
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three-byte form, for example U+20AC becomes E2 82 AC.
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
}  // namespace

TiffProperty::~TiffProperty() = default;

StringBuffer tiffText(int32_t id) {
  StringBuffer out;
  loadCodecText(id, out);
  return out;
}

TiffDensity::TiffDensity(double x, double y, int32_t unit)
    : FormatCodecDensity(tiffText(14127), StringBuffer(), x, y, unit) {}
FormatCodecPropertyInterface* TiffDensity::clone() const { return new TiffDensity(*this); }
// Units other than centimetre and inch are written as "none", which leaves the two resolutions
// meaningful only as an aspect ratio. The chain stops at the first refused tag, and tags set
// before it remain on the handle.
bool TiffDensity::writeTags(TIFF* tif) const {
  uint16_t unitTag = unit() == kPerCentimetre ? RESUNIT_CENTIMETER
                     : unit() == kPerInch     ? RESUNIT_INCH
                                              : RESUNIT_NONE;
  return tiff().setField(tif, TIFFTAG_XRESOLUTION, float(xResolution())) &&
         tiff().setField(tif, TIFFTAG_YRESOLUTION, float(yResolution())) &&
         tiff().setField(tif, TIFFTAG_RESOLUTIONUNIT, unitTag);
}

TiffTransparency::TiffTransparency() : FormatCodecTransparency(tiffText(14131), StringBuffer()) {}
FormatCodecPropertyInterface* TiffTransparency::clone() const { return new TiffTransparency(*this); }
// Describes red, green and blue plus one alpha sample that colours are not multiplied by.
// SamplesPerPixel goes first because libtiff checks the number of extra samples against it.
bool TiffTransparency::writeTags(TIFF* tif) const {
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  return tiff().setField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4)) &&
         tiff().setField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
}

TiffCompressionType::TiffCompressionType(int32_t code, int32_t textId)
    : FormatCodecChoiceProperty(kPropertyCompression, tiffText(textId), StringBuffer(), code) {}
FormatCodecPropertyInterface* TiffCompressionType::clone() const {
  return new TiffCompressionType(*this);
}

// The choices offered depend on the depth, so a member's index is not its code. With 16 bits, no
// JPEG and LZW allowed, the members are codes 0 and 5, and LZW sits at index 1; with 8 bits index
// 1 is code 9. Use selectCode() and selectedCode() instead of fixed indexes.
TiffCompression::TiffCompression(int32_t bits, bool withJpeg, bool withOldJpeg, bool withLzw)
    : FormatCodecExclusivePropertySetInterface(kPropertyCompression, tiffText(14105), StringBuffer()) {
  setIntegers(3, 1);
  addMember(TiffCompressionType(0, 14107));
  if (bits != 16) addMember(TiffCompressionType(9, 14182));
  if (bits == 1) {
    addMember(TiffCompressionType(1, 14109));
    addMember(TiffCompressionType(2, 14111));
    addMember(TiffCompressionType(3, 14113));
    addMember(TiffCompressionType(4, 14115));
  } else {
    if (bits < 16) addMember(TiffCompressionType(6, 14119));
    if (withJpeg) {
      addMember(TiffCompressionType(8, 14123));
      // Code 7 is offered only together with code 8, so withOldJpeg has no effect when withJpeg is
      // false.
      if (withOldJpeg) addMember(TiffCompressionType(7, 14121));
    }
  }
  if (withLzw) addMember(TiffCompressionType(5, 14117));
}
FormatCodecPropertyInterface* TiffCompression::clone() const { return new TiffCompression(*this); }

// Searches the members for the code and selects by index. A code not offered at this depth returns
// false and leaves the selection as it was.
bool TiffCompression::selectCode(int32_t code) {
  for (int32_t i = 0; i < numMembers(); ++i) {
    auto* m = dynamic_cast<const TiffCompressionType*>(member(i));
    if (m && m->code() == code) return select(i);
  }
  return false;
}

// Gives 0 when nothing is selected, the same code as for no compression.
int32_t TiffCompression::selectedCode() const {
  auto* m = selected() >= 0 ? dynamic_cast<const TiffCompressionType*>(member(selected())) : nullptr;
  return m ? m->code() : 0;
}

// Both deflate numbers share code 9. Schemes without a code give 0, so 0 alone does not prove that
// the data is uncompressed.
int32_t TiffCompression::codeOfTiffCompression(uint32_t c) {
  switch (c) {
    case COMPRESSION_CCITTRLE: return 1;
    case COMPRESSION_CCITTRLEW: return 2;
    case COMPRESSION_CCITTFAX3: return 3;
    case COMPRESSION_CCITTFAX4: return 4;
    case COMPRESSION_LZW: return 5;
    case COMPRESSION_PACKBITS: return 6;
    case COMPRESSION_OJPEG: return 7;
    case COMPRESSION_JPEG: return 8;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 9;
    default: return 0;
  }
}

// Not an exact inverse of codeOfTiffCompression(): code 7 is written as current JPEG and reads
// back as 8, and code 2 reads back as 1. Unknown codes are written uncompressed.
uint16_t TiffCompression::tiffCompressionOfCode(int32_t code) {
  // Word-aligned modified Huffman (32771) is written as plain modified
  // Huffman: libtiff's output of the former does not decode.
  switch (code) {
    case 1:
    case 2: return COMPRESSION_CCITTRLE;
    case 3: return COMPRESSION_CCITTFAX3;
    case 4: return COMPRESSION_CCITTFAX4;
    case 5: return COMPRESSION_LZW;
    case 6: return COMPRESSION_PACKBITS;
    case 7:
    case 8: return COMPRESSION_JPEG;
    case 9: return COMPRESSION_ADOBE_DEFLATE;
    default: return COMPRESSION_NONE;
  }
}

bool TiffCompression::writeTags(TIFF* tif) const {
  return tiff().setField(tif, TIFFTAG_COMPRESSION, tiffCompressionOfCode(selectedCode())) == 1;
}

// Sizes are stored as given; only the setters below check them.
TiffDataOrganization::TiffDataOrganization(int32_t organization, int32_t bits, int32_t tileWidth,
                                           int32_t tileLength, int32_t rowsPerStrip)
    : FormatCodecDataOrganization(tiffText(14125), StringBuffer(), organization),
      bitsPerPixel_(bits),
      tileWidth_(tileWidth),
      tileLength_(tileLength),
      rowsPerStrip_(rowsPerStrip) {}
FormatCodecPropertyInterface* TiffDataOrganization::clone() const {
  return new TiffDataOrganization(*this);
}

bool TiffDataOrganization::setOrganization(int32_t organization) {
  if (organization < 0 || organization > 2) return false;
  // Tiles are refused for 16-bit pixels, and the previous organization stays in force.
  if (organization == kTiles && bitsPerPixel_ == 16) return false;
  setValue(organization);
  return true;
}

// Tiles are square here: the second argument is ignored and the width is used for both sides. TIFF
// requires multiples of 16, so 256 is accepted and 250 is refused without changing the size.
bool TiffDataOrganization::setTileSize(int32_t width, int32_t) {
  if (width <= 0 || width % 16 != 0) return false;
  tileWidth_ = tileLength_ = width;
  return true;
}

bool TiffDataOrganization::setRowsPerStrip(int32_t rows) {
  if (rows <= 0) return false;
  rowsPerStrip_ = rows;
  return true;
}

bool TiffDataOrganization::writeTags(TIFF* tif) const {
  // Tiled images get the tile size and no RowsPerStrip, since a directory holds either tiles or
  // strips.
  if (organization() == kTiles)
    return tiff().setField(tif, TIFFTAG_TILEWIDTH, uint32_t(tileWidth())) &&
           tiff().setField(tif, TIFFTAG_TILELENGTH, uint32_t(tileLength()));
  // Stays at 1, uncompressed, if the handle has no compression value to give.
  uint16_t compression = 1;
  tiff().getField(tif, TIFFTAG_COMPRESSION, &compression);
  // The largest 32-bit value is TIFF's way of saying that the whole image is one strip.
  uint32_t rows = organization() == kStrips ? uint32_t(rowsPerStrip()) : uint32_t(-1);
  if (compression == COMPRESSION_OJPEG) rows = uint32_t(-1);
  return tiff().setField(tif, TIFFTAG_ROWSPERSTRIP, rows) == 1;
}

TiffTagChoice::TiffTagChoice(int32_t nameId, uint16_t tag, int32_t first, int32_t second,
                             int32_t selected)
    : FormatCodecExclusivePropertySetInterface(kPropertyNamed, tiffText(nameId), StringBuffer()),
      tag_(tag) {
  addMember(FormatCodecBooleanProperty(kPropertyNamed, tiffText(first), StringBuffer(), selected == 0));
  addMember(FormatCodecBooleanProperty(kPropertyNamed, tiffText(second), StringBuffer(), selected == 1));
  // Selects the same member whose flag was set above, so that flags and selection agree from the
  // start.
  select(selected);
}
FormatCodecPropertyInterface* TiffTagChoice::clone() const { return new TiffTagChoice(*this); }
bool TiffTagChoice::writeTags(TIFF* tif) const {
  // Without a selection there is nothing to write, which counts as success.
  if (selected() < 0) return true;
  // FillOrder values start at 1, so index 0 is written as 1 and index 1 as 2. For other tags the
  // index is the value itself.
  uint16_t value = static_cast<uint16_t>(tag_ == TIFFTAG_FILLORDER ? selected() + 1 : selected());
  return tiff().setField(tif, tag_, value) == 1;
}

// The order of the two texts matters because the index is written as the tag value: 0 is
// min-is-white, 1 is min-is-black.
TiffPhotometricInterpretation::TiffPhotometricInterpretation(int32_t selected)
    : TiffTagChoice(14133, TIFFTAG_PHOTOMETRIC, 14135, 14137, selected) {}
FormatCodecPropertyInterface* TiffPhotometricInterpretation::clone() const {
  return new TiffPhotometricInterpretation(*this);
}

TiffFillOrder::TiffFillOrder(int32_t selected)
    : TiffTagChoice(14139, TIFFTAG_FILLORDER, 14141, 14143, selected) {}
FormatCodecPropertyInterface* TiffFillOrder::clone() const { return new TiffFillOrder(*this); }

TiffText::TiffText(int32_t nameId, uint32_t tag, const StringBuffer& text)
    : FormatCodecStringProperty(kPropertyNamed, tiffText(nameId), StringBuffer(), text, 4096),
      tag_(tag) {}
FormatCodecPropertyInterface* TiffText::clone() const { return new TiffText(*this); }
// A tag number of 0 marks text that has no TIFF tag. That case and empty text succeed without
// touching the file, so an empty string does not replace a value already set on the handle.
bool TiffText::writeTags(TIFF* tif) const {
  if (tag_ == 0) return true;
  std::string value = narrow(text());
  if (value.empty()) return true;
  return tiff().setField(tif, tag_, value.c_str()) == 1;
}

TiffGrayResponseCurve::TiffGrayResponseCurve(std::vector<uint16_t> values, int32_t divisor)
    : FormatCodecPropertyInterface(kPropertyNamed, kValueStructured, tiffText(14145), StringBuffer()),
      values_(std::move(values)),
      divisor_(divisor) {}
FormatCodecPropertyInterface* TiffGrayResponseCurve::clone() const {
  return new TiffGrayResponseCurve(*this);
}
// The curve is not written; callers get false for it on any handle.
bool TiffGrayResponseCurve::writeTags(TIFF*) const { return false; }
// Scales a stored integer by the divisor: 150 with divisor 100 gives 1.5. An index out of range or
// a zero divisor gives 0.0.
double TiffGrayResponseCurve::value(int32_t index) const {
  if (index < 0 || index >= numValues() || divisor_ == 0) return 0.0;
  return double(values_[size_t(index)]) / divisor_;
}

// minimum() and maximum() find their members by position, so the minimum must be added first. The
// limits 0 and 65535 match the 16-bit tags written below.
TiffSampleRange::TiffSampleRange(int32_t minimum, int32_t maximum)
    : FormatCodecInclusivePropertySetInterface(kPropertyNamed, tiffText(14180), StringBuffer()) {
  addMember(FormatCodecIntProperty(kPropertyNamed, tiffText(14194), StringBuffer(), 0, 65535, minimum));
  addMember(FormatCodecIntProperty(kPropertyNamed, tiffText(14196), StringBuffer(), 0, 65535, maximum));
}
FormatCodecPropertyInterface* TiffSampleRange::clone() const { return new TiffSampleRange(*this); }
int32_t TiffSampleRange::minimum() const {
  auto* m = dynamic_cast<const FormatCodecIntProperty*>(member(0));
  return m ? m->value() : 0;
}
int32_t TiffSampleRange::maximum() const {
  auto* m = dynamic_cast<const FormatCodecIntProperty*>(member(1));
  return m ? m->value() : 0;
}
bool TiffSampleRange::writeTags(TIFF* tif) const {
  return tiff().setField(tif, TIFFTAG_MINSAMPLEVALUE, uint16_t(minimum())) &&
         tiff().setField(tif, TIFFTAG_MAXSAMPLEVALUE, uint16_t(maximum()));
}

TiffSampleFormatProperty::TiffSampleFormatProperty(int32_t value)
    : FormatCodecSampleFormatProperty(tiffText(14201), StringBuffer(), value) {}
FormatCodecPropertyInterface* TiffSampleFormatProperty::clone() const {
  return new TiffSampleFormatProperty(*this);
}
// Property values 0, 1 and 2 become the tag values 1, 2 and 3; other values are written as 4,
// untyped data.
bool TiffSampleFormatProperty::writeTags(TIFF* tif) const {
  uint16_t f = value() == 0 ? SAMPLEFORMAT_UINT
               : value() == 1 ? SAMPLEFORMAT_INT
               : value() == 2 ? SAMPLEFORMAT_IEEEFP
                              : SAMPLEFORMAT_VOID;
  return tiff().setField(tif, TIFFTAG_SAMPLEFORMAT, f) == 1;
}

TiffAssociation::TiffAssociation(int32_t value)
    : FormatCodecAssociation(tiffText(14129), StringBuffer(), value) {}
FormatCodecPropertyInterface* TiffAssociation::clone() const { return new TiffAssociation(*this); }
// Only value 0 marks the directory as a reduced-resolution image. Other values set no tag and
// still report success.
bool TiffAssociation::writeTags(TIFF* tif) const {
  if (value() != 0) return true;
  return tiff().setField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE)) == 1;
}

// Members follow the parameter order, document at index 0 to y at index 5, so code that reads them
// by position depends on this sequence. Number and count are declared with a range from -1 to
// 32767.
TiffPageInformation::TiffPageInformation(const StringBuffer& document, const StringBuffer& page,
                                         int32_t number, int32_t count, double x, double y)
    : FormatCodecInclusivePropertySetInterface(kPropertyNamed, tiffText(14204), StringBuffer()) {
  addMember(FormatCodecStringProperty(kPropertyNamed, tiffText(14205), StringBuffer(), document, 0));
  addMember(FormatCodecStringProperty(kPropertyNamed, tiffText(14206), StringBuffer(), page, 0));
  addMember(FormatCodecIntProperty(kPropertyNamed, tiffText(14207), StringBuffer(), -1, 32767, number));
  addMember(FormatCodecIntProperty(kPropertyNamed, tiffText(14208), StringBuffer(), -1, 32767, count));
  addMember(FormatCodecDoubleProperty(kPropertyNamed, tiffText(14209), StringBuffer(), x));
  addMember(FormatCodecDoubleProperty(kPropertyNamed, tiffText(14210), StringBuffer(), y));
}
FormatCodecPropertyInterface* TiffPageInformation::clone() const {
  return new TiffPageInformation(*this);
}

}  // namespace Tessa
