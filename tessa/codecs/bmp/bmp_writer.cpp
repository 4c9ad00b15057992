/*
 * Writes an uncompressed bitmap file: headers and colour table first, then the rows, from the last
 * place in the file to the first. bmpCanWrite answers from a data model alone whether that is
 * possible. For the writing itself a frame gathers size, bits, colour kind, palette and
 * properties, and writeFrame checks them through settingsFit before write pulls rows from the
 * iterator. Setting the colour kind clears the properties, so it comes before they are added, and
 * the palette count comes before the palette. Both routes end in layoutFits and so share one set
 * of size limits.
 */
#include "tessa/codecs/bmp/bmp_writer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/bmp/bmp_format_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

using namespace Tessa;

namespace {

constexpr int64_t kHeadersBytes = 54;  // file header and 40-byte information header
constexpr int64_t kLargestFileSize = 0xFFFFFFFF;

// Throws a pointer, so a handler must catch a pointer type; catching by reference would miss it.
[[noreturn]] void fail(int32_t code, const char* message) { throw new FormatCodecException(code, message); }

// Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, so 32 bytes instead of 30.
int64_t strideOf(int64_t bits, int64_t width) { return (bits * width + 31) / 32 * 4; }

// Bytes of one row as the iterator delivers it for the colour kind.
int64_t inputRowBytes(int32_t colourKind, int64_t width) {
  switch (colourKind) {
    case kColourRgb: return 4 * width;
    case kColourBitonal: return (width + 7) / 8;
    default: return width;
  }
}

// Whether a file of this size, bit count and table fits the format's
// 32-bit size fields and the library's row buffers.
bool layoutFits(int64_t width, int64_t height, int32_t bits, int32_t kind, int32_t entries) {
  // Bounding both sides to 32 bits first keeps the product of bits and width in strideOf well
  // inside 64 bits.
  if (width < 1 || height < 1 || width >= std::numeric_limits<int32_t>::max() ||
      height >= std::numeric_limits<int32_t>::max())
    return false;
  // At 24 bits, 40000 x 40000 has a stride of 120000 and needs 4.8 billion bytes, which is over
  // the file limit and refused.
  const int64_t stride = strideOf(bits, width);
  int64_t fileSize = 0;
  return stride <= kMaxAllocationBytes && inputRowBytes(kind, width) <= kMaxAllocationBytes &&
         checkedMulAdd(stride, height, kHeadersBytes + 4 * int64_t(entries), fileSize) &&
         fileSize <= kLargestFileSize;
}

bool isIndexBits(int32_t bits) { return bits == 2 || bits == 4 || bits == 8; }

void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void putLe32(uint8_t* p, uint32_t v) {
  putLe16(p, v & 0xFFFF);
  putLe16(p + 2, v >> 16);
}

}  // namespace

bool bmpCanWrite(const DataModel& model, int32_t width, int32_t height) {
  const int32_t kind = model.colourKind(), type = model.dataType(), bits = model.bitsUsed();
  int32_t entries = 0;
  switch (kind) {
    case kColourRgb:
      if (type != kDataType32Bit || (bits != 24 && bits != 32)) return false;
      break;
    case kColourPalette:
    case kColourGray:
      if (type != kDataType8Bit || !isIndexBits(bits)) return false;
      entries = 1 << bits;
      break;
    case kColourBitonal:
      if (type != kDataType1Bit || bits != 1) return false;
      entries = 2;
      break;
    default: return false;
  }
  return layoutFits(width, height, bits, kind, entries);
}

// Frame settings

BmpWriteFileFrame::BmpWriteFileFrame() = default;

BmpWriteFileFrame::BmpWriteFileFrame(const ImageFormatCodec* codec, const FileSpecifier& file)
    : companions_(codec, file) {}

void BmpWriteFileFrame::setSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
}

// The callers check the bit count with isIndexBits first, which keeps the entries within the 256
// that table_ holds and the divisor above 0.
void BmpWriteFileFrame::setGrayTable() {
  // Level i of 2^bits is i x 255 / (2^bits - 1): 0, 85, 170, 255 for 2
  // bits, multiples of 17 for 4, every level for 8.
  tableEntries_ = 1 << bitCount_;
  std::memset(table_, 0, sizeof table_);
  for (int32_t i = 0; i < tableEntries_; ++i) {
    const uint8_t level = static_cast<uint8_t>(i * 255 / (tableEntries_ - 1));
    table_[4 * i] = table_[4 * i + 1] = table_[4 * i + 2] = level;
  }
}

void BmpWriteFileFrame::setColourKind(int32_t kind) {
  switch (kind) {
    case kColourRgb:
      if (bitCount_ == 0) bitCount_ = 24;
      break;
    case kColourGray:
      if (bitCount_ == 0) bitCount_ = 8;
      if (!isIndexBits(bitCount_)) fail(kBmpInvalidBits, "Invalid Bits Per Pixel");
      colourKind_ = kind;
      setGrayTable();
      break;
    case kColourBitonal:
      // Overrides any bit count set earlier; the other kinds keep it and supply a default only
      // when it is 0.
      bitCount_ = 1;
      tableEntries_ = 2;
      std::memset(table_, 0, sizeof table_);
      std::memset(table_, 255, 3);  // white, then black
      break;
    case kColourPalette:
      if (bitCount_ == 0) bitCount_ = 8;
      if (!isIndexBits(bitCount_)) fail(kBmpInvalidBits, "Invalid Bits Per Pixel");
      break;
    default: fail(kBmpInvalidParameter, ExceptionText::kInvalidParameter);
  }
  colourKind_ = kind;
  clearProperties();
}

void BmpWriteFileFrame::setBitsUsed(int32_t bits) {
  bool accepted = false;
  switch (colourKind_) {
    // With no kind chosen yet only 16 is refused; the rest is checked once the kind is known, by
    // setColourKind or settingsFit.
    case 0: accepted = bits != 16; break;
    case kColourRgb: accepted = bits == 24 || bits == 32; break;
    case kColourPalette:
    case kColourGray: accepted = isIndexBits(bits); break;
    case kColourBitonal: accepted = bits == 1; break;
    default: break;
  }
  if (!accepted) fail(kBmpInvalidBits, "Invalid Bits Per Pixel");
  bitCount_ = bits;
  // The gray table depends on the bit count, so a change from 8 to 4 bits must rebuild it with 16
  // entries.
  if (colourKind_ == kColourGray) setGrayTable();
}

void BmpWriteFileFrame::setPaletteCount(int32_t count) {
  // A count outside 1..256 is ignored and the former one stays. setPalette reads this many
  // triples.
  if (count >= 1 && count <= 256) tableEntries_ = count;
}

void BmpWriteFileFrame::setPalette(const uint8_t* triples) {
  if (!triples) return;
  // Triples come red first and are stored blue first. Clearing beforehand leaves 0 in the fourth
  // byte and in the entries past the count.
  std::memset(table_, 0, sizeof table_);
  for (int32_t i = 0; i < tableEntries_; ++i) {
    table_[4 * i] = triples[3 * i + 2];
    table_[4 * i + 1] = triples[3 * i + 1];
    table_[4 * i + 2] = triples[3 * i];
  }
}

FormatCodecPropertySetIterator* BmpWriteFileFrame::defaultProperties() const {
  auto* set = new BmpPropertySetIterator();
  // Resolution is kept per metre and offered per centimetre: 2835 becomes 28.35. addProperty does
  // the reverse.
  set->adopt(new BmpDensityProperty(xPixelsPerMetre_ * 0.01, yPixelsPerMetre_ * 0.01));
  companions_.offerTo(*set);
  return set;
}

FormatCodecPropertyInterface* BmpWriteFileFrame::createProperty(const StringBuffer& name) const {
  if (name.isEmpty() || !textEquals(name, BmpDensityProperty::nameText())) return nullptr;
  return createProperty(kPropertyDensity);
}

FormatCodecPropertyInterface* BmpWriteFileFrame::createProperty(int32_t type) const {
  if (type == kPropertyCorrelation) return companions_.createCorrelation();
  if (type != kPropertyDensity) return nullptr;
  return new BmpDensityProperty(xPixelsPerMetre_ * 0.01, yPixelsPerMetre_ * 0.01);
}

bool BmpWriteFileFrame::addProperty(const FormatCodecPropertyInterface& property) {
  if (property.type() == kPropertyCorrelation) return companions_.add(property);
  const auto* density = dynamic_cast<const BmpDensityProperty*>(&property);
  if (!density) return false;
  // Rounding, not truncation, because a product that falls just short of a whole number would
  // otherwise lose one on the way back from centimetres.
  const double x = std::round(density->xResolution() * 100);
  const double y = std::round(density->yResolution() * 100);
  constexpr double kLargest = std::numeric_limits<int32_t>::max();
  // Written as a negated test so that NaN, which fails these comparisons, is refused too. Both
  // values are checked before either is stored.
  if (!(x >= 0 && x <= kLargest && y >= 0 && y <= kLargest)) return false;
  xPixelsPerMetre_ = static_cast<int32_t>(x);
  yPixelsPerMetre_ = static_cast<int32_t>(y);
  return true;
}

void BmpWriteFileFrame::clearProperties() {
  xPixelsPerMetre_ = 0;
  yPixelsPerMetre_ = 0;
  properties_ = BmpPropertySetIterator();
  companions_.clear();
}

bool BmpWriteFileFrame::settingsFit() const {
  switch (colourKind_) {
    case kColourRgb:
      if ((bitCount_ != 24 && bitCount_ != 32) || tableEntries_ != 0) return false;
      break;
    case kColourPalette:
      if (!isIndexBits(bitCount_) || tableEntries_ < 1 || tableEntries_ > (1 << bitCount_)) return false;
      break;
    case kColourGray:
      if (!isIndexBits(bitCount_)) return false;
      break;
    case kColourBitonal:
      if (bitCount_ != 1 || tableEntries_ != 2) return false;
      break;
    default: return false;
  }
  return layoutFits(width_, height_, bitCount_, colourKind_, tableEntries_);
}

// Write file

BmpWriteFile::BmpWriteFile(const BmpFormatCodec* codec)
    : SingleFrameWriteFile(codec, "BMP does not support multiple frames") {}

WriteImageFileFrameInterface* BmpWriteFile::createFrame() { return new BmpWriteFileFrame(codec(), fileSpecifier()); }

void BmpWriteFile::writeFrame(WriteImageFileFrameInterface& frameInterface, RowIteratorInterface& rows) {
  const auto* frame = dynamic_cast<const BmpWriteFileFrame*>(&frameInterface);
  if (!frame) fail(kBmpInvalidFrame, "Invalid Frame Attributes");
  if (!frame->isReady()) fail(kBmpPropertiesNotSet, "Required Properties Not Set");
  checkFrame({frame->width_, frame->height_, frame->settingsFit(), inputRowBytes(frame->colourKind_, frame->width_)},
             rows);
  // Runs after the checks above. If it throws, keepFile and the companion files are not reached.
  write(*frame, rows);
  keepFile();
  frame->companions_.writeBeside(fileSpecifier(), int32_t(frame->height_), int32_t(frame->width_), frame->bitCount_);
}

void BmpWriteFile::write(const BmpWriteFileFrame& frame, RowIteratorInterface& rows) {
  const int64_t width = frame.width_, height = frame.height_;
  const int32_t bits = frame.bitCount_;
  const int64_t stride = strideOf(bits, width);
  // A 4-bit gray file has 16 entries of 4 bytes, so its pixels start at 54 + 64 = 118.
  const int64_t pixelOffset = kHeadersBytes + 4 * int64_t(frame.tableEntries_);
  const int64_t fileSize = pixelOffset + height * stride;  // bounded by settingsFit

  // Fields not set below stay 0, among them the compression field, where 0 means uncompressed.
  std::vector<uint8_t> headers(static_cast<size_t>(pixelOffset), 0);
  uint8_t* h = headers.data();
  h[0] = 'B';
  h[1] = 'M';
  putLe32(h + 2, static_cast<uint32_t>(fileSize));
  putLe32(h + 10, static_cast<uint32_t>(pixelOffset));
  putLe32(h + 14, 40);
  putLe32(h + 18, static_cast<uint32_t>(width));
  // A positive height marks the rows as bottom-up, which matches the order of the writes below.
  putLe32(h + 22, static_cast<uint32_t>(height));
  putLe16(h + 26, 1);
  putLe16(h + 28, static_cast<uint32_t>(bits));
  putLe32(h + 34, static_cast<uint32_t>(height * stride));
  putLe32(h + 38, static_cast<uint32_t>(frame.xPixelsPerMetre_));
  putLe32(h + 42, static_cast<uint32_t>(frame.yPixelsPerMetre_));
  putLe32(h + 46, static_cast<uint32_t>(frame.tableEntries_));
  std::memcpy(h + kHeadersBytes, frame.table_, 4 * static_cast<size_t>(frame.tableEntries_));
  writeAt(0, headers.data(), pixelOffset);

  const bool gray = frame.colourKind_ == kColourGray;
  // Takes the larger size, because the loop reads inputRowBytes bytes from the buffer whatever row
  // size the iterator reports.
  DataBuffer input(std::max<int32_t>(rows.rowBytes(), static_cast<int32_t>(inputRowBytes(frame.colourKind_, width))));
  std::vector<uint8_t> stored(static_cast<size_t>(stride));
  rows.start();
  for (int64_t r = 0; r < height; ++r) {
    rows.copyRow(input);
    const uint8_t* in = input.data();
    // The 2- and 4-bit case ORs pixels into the row, so the bytes of the previous row must go.
    // This also keeps the padding 0.
    std::fill(stored.begin(), stored.end(), 0);
    uint8_t* out = stored.data();
    switch (bits) {
      case 1: {
        const int64_t bytes = (width + 7) / 8;
        std::memcpy(out, in, static_cast<size_t>(bytes));
        if (width % 8 != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
        break;
      }
      case 2:
      case 4: {
        // Gray levels go to the nearest level of the table, palette
        // indexes are cut to the bit count; the first pixel takes the
        // high bits.
        const int32_t perByte = 8 / bits;
        const int32_t maximum = (1 << bits) - 1;
        const int32_t step = 255 / maximum;
        for (int64_t x = 0; x < width; ++x) {
          // At 4 bits the step is 17, so gray 100 gives (100 + 8) / 17 = 6, whose table level is
          // 102, and 255 gives 15. A palette index of 19 becomes 3.
          const int32_t v = gray ? (in[x] + step / 2) / step : in[x] & maximum;
          out[x / perByte] |= static_cast<uint8_t>(v << (8 - bits * (x % perByte + 1)));
        }
        break;
      }
      case 8: std::memcpy(out, in, static_cast<size_t>(width)); break;
      default: {
        const int32_t bytesPerPixel = bits / 8;
        for (int64_t x = 0; x < width; ++x) {
          uint8_t* p = out + bytesPerPixel * x;
          // Turns red-first input into the stored blue-first order. At 32 bits the fourth byte
          // keeps the 0 from the fill, and the input's fourth byte is dropped.
          p[0] = in[4 * x + 2];
          p[1] = in[4 * x + 1];
          p[2] = in[4 * x];
        }
        break;
      }
    }
    // Rows are stored bottom-up: the top row goes last in the file.
    writeAt(pixelOffset + (height - 1 - r) * stride, stored.data(), stride);
    // The iterator stands on the first row after start, so next runs only between rows, height - 1
    // times.
    if (r + 1 < height) rows.next();
  }
  rows.finish();
}
