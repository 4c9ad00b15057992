/*
 * Presents TIFF to the imaging session: it says what can be read and written, recognises files,
 * and creates the read and write objects that do the actual work. Recognition goes from a cheap
 * look at four bytes to opening the file with libtiff and searching its directories. The rest maps
 * property names: one table of text ids serves the custom properties, and a pair of functions
 * turns private tag numbers into names and back.
 */
#include "tessa/codecs/tiff/tiff_codec.h"


#include <cstdio>
#include <cstring>

#include "tessa/codec/codec_texts.h"
#include "tessa/codec/file_reader.h"
#include "tessa/codec/file_writer.h"
#include "tessa/codec/property.h"
#include "tessa/codecs/tiff/tiff_handle.h"
#include "tessa/codecs/tiff/tiff_layout.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/model/data_model.h"

namespace Tessa {

namespace {

// The position in this table is the custom property's index, so entries must keep their places. A
// 0 marks an index without a text.
constexpr int32_t kCustomTextIds[17] = {0,     14171, 14133, 14147, 14149, 14161, 14139, 14145, 14151,
                                        14153, 14155, 14157, 14159, 0,     14175, 14180, 0};

// The version number, 42 for classic TIFF or 43 for BigTIFF, must be stored in the byte order the
// first two letters announce: 49 49 2A 00 or 4D 4D 00 2A. A file shorter than four bytes fails the
// read and is refused.
bool hasTiffSignature(const FileSpecifier& file) {
  ImageFileReader reader;
  uint8_t b[4];
  if (!reader.open(file) || !reader.readAt(0, b, 4)) return false;
  bool little = b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0;
  bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
  return little || big;
}

}  // namespace

// The answer is 0 both for an index out of range and for one that has no text.
int32_t tiffCustomPropertyTextId(int32_t index) {
  return index >= 0 && index <= 16 ? kCustomTextIds[index] : 0;
}

// The GeoTIFF tags are registered when the first libtiff handle opens, not
// here: that loads libgeotiff, which only TIFF files need.
TiffFormatCodec::TiffFormatCodec(int32_t lzwMode) : lzwMode_(lzwMode) {}

void TiffFormatCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  major = 1;
  minor = 0;
  build = 589;
}

int32_t TiffFormatCodec::capabilities() const { return kCanRead | kCanWrite; }

bool TiffFormatCodec::canCreateFile(const FileSpecifier& file) const {
  if (!file.isUsableLocalPath()) return false;
  return canCreateImageFile(file);
}

bool TiffFormatCodec::hasWeakSignature() const { return false; }
bool TiffFormatCodec::supportsOption(int32_t code) const { return code >= 0 && code <= 5; }

// Types 2 to 6 are accepted whatever the name; type 0 is a custom property and is decided by name
// alone. Only indices 2 to 15 without 13 are compared, so index 1 is not matched although it has a
// text.
bool TiffFormatCodec::supportsProperty(int32_t type, const StringBuffer& name) const {
  if (type >= 2 && type <= 6) return true;
  if (type != 0) return false;
  for (int32_t i = 2; i <= 15; ++i) {
    if (i == 13) continue;
    StringBuffer text;
    if (loadCodecText(kCustomTextIds[i], text) && textEquals(text, name)) return true;
  }
  return false;
}

int32_t TiffFormatCodec::numVariantTexts() const { return 2; }
void TiffFormatCodec::variantText(int32_t index, StringBuffer& out) const {
  // Any index other than 1 gives the first text; there is no range check.
  loadCodecText(index == 1 ? 14104 : 14103, out);
}
bool TiffFormatCodec::primaryText(StringBuffer& out) const { return loadCodecText(14100, out); }
bool TiffFormatCodec::secondaryText(StringBuffer& out) const { return loadCodecText(14101, out); }
bool TiffFormatCodec::creditsText(StringBuffer& out) const { return loadCodecText(14102, out); }

// One usable directory is enough: a file whose first directory cannot be decoded but whose second
// can is still readable. A file with the right signature that libtiff cannot open is not
// recognised, while one that opens without a usable directory is reported as an unsupported
// variant.
IdentifyResult TiffFormatCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  if (!file.isUsableLocalPath() || !hasTiffSignature(file)) return kNotRecognized;
  std::unique_ptr<TiffHandle> h = TiffHandle::openRead(file.path());
  if (!h) return kNotRecognized;
  for (int i = 0; i < kTiffMaxDirectories; ++i) {
    if (TiffDirectorySummary::read(h->get()).usable(lzwMode_)) return kReadable;
    // Moves the handle on to the next directory, which the next turn of the loop then summarises.
    if (!tiff().readDirectory(h->get())) break;
  }
  return kUnsupportedVariant;
}

// Each colour kind has its own permitted data and sample types, and whatever is not listed is
// refused. Without a colour kind, 16-bit samples must be unsigned and 32-bit ones float.
bool TiffFormatCodec::canWrite(const DataModel& model, int32_t width, int32_t height) const {
  if (width < 1 || height < 1 || width > 2147483646 || height > 2147483646) return false;
  const int32_t kind = model.colourKind(), type = model.dataType(), sample = model.sampleKind();
  if (kind == kColourBitonal) return type == kDataType1Bit && sample == kSampleUnsigned;
  if (kind == kColourGray || kind == kColourPalette)
    return type == kDataType8Bit && sample == kSampleUnsigned;
  if (kind == kColourRgb) return type == kDataType32Bit && sample == kSampleUnsigned;
  if (kind == kColourNone)
    return (type == kDataType16Bit && sample == kSampleUnsigned) ||
           (type == kDataType32Bit && sample == kSampleFloat);
  return false;
}

ReadImageFileInterface* TiffFormatCodec::openForRead(const FileSpecifier& file,
                                                     CompanionFileLocator* locator) const {
  // The read file takes a non-const codec pointer, hence the cast in this const method.
  return new TiffReadFile(const_cast<TiffFormatCodec*>(this), file, locator);
}

ReadImageFileInterface* TiffFormatCodec::openForRead(const FileSpecifier& file) const {
  return openForRead(file, nullptr);
}

WriteImageFileInterface* TiffFormatCodec::createWriter() const {
  return new TiffWriteFile(const_cast<TiffFormatCodec*>(this));
}

// True means only that the index is in range. For 0, 13 and 16 there is no text and `out` is left
// as it was; a text that fails to load is not reported either.
bool TiffFormatCodec::customPropertyName(int32_t index, StringBuffer& out) const {
  if (index < 0 || index > 16) return false;
  if (kCustomTextIds[index] != 0) loadCodecText(kCustomTextIds[index], out);
  return true;
}

// Reduces the stored setting to 0, 1 or 2: 5 becomes 1 and -1 becomes 0. identify() passes the
// stored value on unreduced.
int32_t TiffFormatCodec::lzwMode() const {
  if (lzwMode_ == 2) return 2;
  return lzwMode_ > 0 ? 1 : 0;
}

void TiffFormatCodec::privateTagPropertyName(uint32_t tag, StringBuffer& out) {
  char text[40];
  // Pads to five digits, which privateTagFromName() relies on: tag 700 ends in #00700.
  std::snprintf(text, sizeof text, "$TIFF_Private_Tag#%05u", tag);
  out = StringBuffer::fromText(text, StringBuffer::kAscii);
}

// Reads back the names made above; 0 means the name is not one of them. Digits are taken up to the
// first other character and no further than the fifth, so #00700 gives 700.
uint32_t TiffFormatCodec::privateTagFromName(const StringBuffer& name) {
  static const char kPrefix[] = "$TIFF_Private_Tag#";
  const size_t prefix = sizeof kPrefix - 1;
  if (name.encoding() != StringBuffer::kAscii) return 0;
  std::string text = name.text();
  // Requiring five characters after the prefix keeps the loop below within the text.
  if (text.size() < prefix + 5 || text.compare(0, prefix, kPrefix) != 0) return 0;
  uint32_t value = 0;
  for (size_t i = prefix; i < prefix + 5 && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + uint32_t(text[i] - '0');
  return value;
}

}  // namespace Tessa
