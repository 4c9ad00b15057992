/*
 * Turns the stored pixels of a Targa file into rows of gray bytes, palette indices or four-byte
 * RGB with alpha, in stored order. open() settles the layout, the palette and the alpha rule; a
 * pass is then startPass(), one decodeRow() per row, and endPass(). decodeRow() has raw bytes put
 * into stored_, by computed offset or through the run-length reader, and convert() makes the
 * output from them. Missing pixel data raises nothing: it lowers the count of valid pixels, and
 * damage_ is told the row.
 */
#include "tessa/codecs/targa/targa_decoder.h"

#include <algorithm>
#include <cstring>

#include "tessa/model/data_type.h"
#include "tessa/support/checked.h"

namespace TessaCodecs {

namespace {

constexpr size_t kReadBufferBytes = 4096;
// The last byte of the 495-byte extension area, so the area must be read whole to get at it.
constexpr int kAttributesTypeAt = 494;

// Five bits widened to eight: floor(v * 255 / 31).
uint8_t widen5(unsigned v) { return static_cast<uint8_t>(v * 255 / 31); }

// Red is in bits 10 to 14, green in 5 to 9, blue in 0 to 4, and the top bit is ignored: 0x7C00
// gives 255, 0, 0.
void rgbFrom16(const uint8_t* p, uint8_t* rgb) {
  const unsigned v = Tessa::le16(p);
  rgb[0] = widen5((v >> 10) & 31);
  rgb[1] = widen5((v >> 5) & 31);
  rgb[2] = widen5(v & 31);
}

}  // namespace

bool TargaDecoder::open(const Tessa::FileSpecifier& file) {
  TargaLayout layout;
  if (!file_.open(file) || !readTargaLayout(file_, layout) || !layout.header.decodable()) return false;
  header_ = layout.header;
  pixelDataOffset_ = header_.pixelDataOffset();
  pixelBytes_ = header_.pixelBytes();
  storedRowBytes_ = int64_t(pixelBytes_) * header_.width;

  bool hasExtension = false;
  uint8_t extension[kTargaExtensionBytes];
  // An extension area that cannot be read counts as absent, and the descriptor then decides about
  // alpha.
  if (layout.hasSignature && layout.extensionOffset > 0)
    hasExtension = file_.readAt(layout.extensionOffset, extension, kTargaExtensionBytes);

  switch (header_.baseType()) {
    case 1: colourKind_ = Tessa::kColourPalette; break;
    case 2: colourKind_ = Tessa::kColourRgb; break;
    default: colourKind_ = Tessa::kColourGray; break;
  }

  if (colourKind_ == Tessa::kColourPalette) {
    // Stored entry k is palette entry first + k; entries below the first
    // stay black, and an 8-bit index reaches no further than 255.
    const int entryBytes = header_.mapEntryBytes();
    std::vector<uint8_t> map(static_cast<size_t>(header_.mapBytes()));
    if (!file_.readAt(kTargaHeaderBytes + header_.idLength, map.data(), header_.mapBytes())) return false;
    // With a first entry of 16 and 250 stored entries the sum 266 is cut to 256, so entries 16 to
    // 255 are filled.
    paletteCount_ = std::min<int32_t>(256, header_.firstMapEntry + header_.mapLength);
    for (int32_t index = header_.firstMapEntry; index < paletteCount_; ++index) {
      const uint8_t* e = map.data() + size_t(index - header_.firstMapEntry) * entryBytes;
      uint8_t* rgb = palette_ + 3 * index;
      if (entryBytes == 2) {
        rgbFrom16(e, rgb);
      } else {  // blue, green, red (and an unused fourth byte)
        rgb[0] = e[2];
        rgb[1] = e[1];
        rgb[2] = e[0];
      }
    }
  }

  if (colourKind_ == Tessa::kColourRgb && header_.depth == 32) {
    // Attributes types 3 (alpha) and 4 (pre-multiplied alpha) mean the
    // fourth byte is alpha. Files without an extension area say so by
    // giving 8 attribute bits in the descriptor.
    if (hasExtension)
      alpha_ = extension[kAttributesTypeAt] == 3 || extension[kAttributesTypeAt] == 4;
    else
      alpha_ = (header_.descriptor & 0x0F) == 8;
  }
  return true;
}

int32_t TargaDecoder::decodedRowBytes() const {
  return colourKind_ == Tessa::kColourRgb ? 4 * header_.width : header_.width;
}

// Rewinds everything except damage_, which keeps what earlier passes recorded. Only run-length
// files get a read buffer, as raw rows are read straight into stored_.
void TargaDecoder::startPass() {
  row_ = 0;
  stored_.assign(static_cast<size_t>(storedRowBytes_), 0);
  buffer_.clear();
  bufferFill_ = bufferPos_ = 0;
  readPos_ = pixelDataOffset_;
  packetLeft_ = 0;
  if (header_.runLength()) buffer_.resize(kReadBufferBytes);
}

// Swapping with an empty vector gives the memory back, which clear() would not.
void TargaDecoder::endPass() {
  std::vector<uint8_t>().swap(buffer_);
  std::vector<uint8_t>().swap(stored_);
}

void TargaDecoder::decodeRow(uint8_t* out) {
  // After endPass() stored_ is empty, so a further call begins again at row 0.
  if (stored_.size() != static_cast<size_t>(storedRowBytes_)) startPass();
  const int64_t valid = header_.runLength() ? readRunLengthRow() : readStoredRow();
  if (valid < header_.width) damage_.lose(row_);
  convert(stored_.data(), valid, out);
  ++row_;
}

int64_t TargaDecoder::readStoredRow() {
  int64_t at = 0;
  if (!Tessa::checkedMulAdd(row_, storedRowBytes_, pixelDataOffset_, at) || at >= file_.size()) return 0;
  const int64_t available = std::min(storedRowBytes_, file_.size() - at);
  if (!file_.readAt(at, stored_.data(), available)) return 0;
  // Only whole pixels count: with 100 bytes left of a 24-bit row the result is 33, and the odd
  // byte is dropped.
  return available / pixelBytes_;
}

bool TargaDecoder::nextByte(uint8_t& byte) {
  // The last refill may be shorter than the buffer, so bufferFill_, not the buffer's size, marks
  // the end of the input.
  if (bufferPos_ == bufferFill_) {
    if (readPos_ >= file_.size()) return false;
    const int64_t n = std::min<int64_t>(int64_t(buffer_.size()), file_.size() - readPos_);
    if (!file_.readAt(readPos_, buffer_.data(), n)) return false;
    readPos_ += n;
    bufferFill_ = static_cast<size_t>(n);
    bufferPos_ = 0;
  }
  byte = buffer_[bufferPos_++];
  return true;
}

bool TargaDecoder::nextPixel(uint8_t* pixel) {
  for (int i = 0; i < pixelBytes_; ++i)
    if (!nextByte(pixel[i])) return false;
  return true;
}

int64_t TargaDecoder::readRunLengthRow() {
  int64_t pixels = 0;
  uint8_t* out = stored_.data();
  while (pixels < header_.width) {
    if (packetLeft_ == 0) {
      uint8_t h = 0;
      if (!nextByte(h)) break;
      // The low seven bits hold the count less one: 0x83 is a run of 4 pixels, 0x02 is 3 pixels
      // stored one by one.
      packetLeft_ = (h & 0x7F) + 1;
      packetIsRun_ = (h & 0x80) != 0;
      // A run's pixel is read once and kept in runPixel_, because the run may go on in the next
      // row. If it is cut short, the packet is dropped so that no later row repeats a half-read
      // pixel.
      if (packetIsRun_ && !nextPixel(runPixel_)) {
        packetLeft_ = 0;
        break;
      }
    }
    uint8_t* dst = out + pixels * pixelBytes_;
    if (packetIsRun_) {
      std::memcpy(dst, runPixel_, static_cast<size_t>(pixelBytes_));
    } else if (!nextPixel(dst)) {
      packetLeft_ = 0;
      break;
    }
    --packetLeft_;  // what is left carries over into the next row
    ++pixels;
  }
  return pixels;
}

// stored_ is not cleared between rows, so beyond validPixels it may still hold the previous row;
// those positions are filled here and never copied.
void TargaDecoder::convert(const uint8_t* stored, int64_t validPixels, uint8_t* out) const {
  const int64_t width = header_.width;
  if (colourKind_ != Tessa::kColourRgb) {
    std::memcpy(out, stored, static_cast<size_t>(validPixels));
    std::memset(out + validPixels, 0, static_cast<size_t>(width - validPixels));
    return;
  }
  for (int64_t x = 0; x < width; ++x) {
    uint8_t* px = out + 4 * x;
    const uint8_t* s = stored + x * pixelBytes_;
    if (x >= validPixels) {
      px[0] = px[1] = px[2] = 0;
      px[3] = 255;
    } else if (pixelBytes_ == 2) {
      rgbFrom16(s, px);
      px[3] = 255;
    } else {
      px[0] = s[2];
      px[1] = s[1];
      px[2] = s[0];
      // Alpha is passed on as stored, and pre-multiplied colours are not divided back.
      px[3] = pixelBytes_ == 4 && alpha_ ? s[3] : 255;
    }
  }
}

}  // namespace TessaCodecs
