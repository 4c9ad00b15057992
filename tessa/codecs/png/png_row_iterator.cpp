#include "tessa/codecs/png/png_row_iterator.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tessa/codecs/png/png_read_file.h"
#include "tessa/model/data_type.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"

namespace Tessa {

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

[[noreturn]] void raise(int32_t code, const std::string& detail) {
  const char* text = code == kCorruptImage ? ExceptionText::kCorruptImage
                     : code == kInvalidBitsUsed ? ExceptionText::kInvalidBitsUsed
                                                : ExceptionText::kInvalidParameter;
  throw new FormatCodecException(code, std::string(text) + ": " + detail);
}

// The bytes of one delivered row, checked against the allocation bound.
int32_t deliveredRowBytes(int32_t colourKind, int64_t width) {
  int64_t bytes = 0;
  switch (colourKind) {
    case kColourRgb:
      if (!checkedMul(width, 4, bytes)) bytes = -1;
      break;
    case kColourBitonal: bytes = width / 8 + (width % 8 ? 1 : 0); break;
    default: bytes = width; break;
  }
  if (bytes <= 0 || bytes > kMaxAllocationBytes || !fitsInt32(bytes))
    raise(kInvalidParameter, "PNG row of " + std::to_string(width) + " pixels is too large");
  return static_cast<int32_t>(bytes);
}

// The transforms that turn the stored samples into the rows of the
// frame's data model.
PngLibrary::Transforms planTransforms(const PngDecodeState& s, int32_t colourKind) {
  const PngLibrary::Header& h = s.header;
  PngLibrary::Transforms t;
  t.strip16 = h.bitDepth == 16;
  t.stripAlpha = h.colourType == PngLibrary::kGrayAlpha;
  switch (colourKind) {
    case kColourRgb:
      // The transparent colour becomes an alpha channel; without one a
      // 255 byte follows each triple. RGBA rows carry their own alpha.
      if (s.chunks.hasTransparency)
        t.expand = true;
      else if (h.colourType == PngLibrary::kRgb)
        t.filler = true;
      break;
    case kColourPalette:
      t.packing = h.bitDepth < 8;
      break;
    case kColourGray:
      // Only the gray expansion: the general one would also turn a tRNS
      // chunk into a second byte per pixel.
      t.expandGrayTo8 = h.bitDepth < 8;
      break;
    default:
      break;
  }
  if (s.chunks.hasGamma) {
    t.gamma = true;
    t.fileGamma = s.chunks.gamma;
  }
  t.interlaceHandling = h.interlace != 0;
  return t;
}

// Deflate packs at most about 1032 bytes into one, so a file much shorter
// than its stored rows over that ratio cannot hold them; refusing it spares
// allocating the whole image for a few bytes of data.
bool sourceCanHold(const PngDecodeState& s) {
  if (s.sourceBytes < 0) return true;
  const PngLibrary::Header& h = s.header;
  int64_t bits = 0, storedRow = 0, stored = 0, bound = 0;
  if (!checkedMul(int64_t(h.width), int64_t(h.channels) * h.bitDepth, bits)) return false;
  storedRow = bits / 8 + (bits % 8 ? 1 : 0) + 1;
  if (!checkedMul(storedRow, h.height, stored)) return false;
  if (!checkedMulAdd(s.sourceBytes, 1040, int64_t(1) << 16, bound)) return true;
  return stored <= bound;
}

}  // namespace

PngRowIteratorBase::PngRowIteratorBase(PngDecodeState& state)
    : state_(state),
      colourKind_(pngColourKind(state.header)),
      width_(static_cast<int32_t>(state.header.width)),
      height_(static_cast<int32_t>(state.header.height)) {
  rowBytes_ = deliveredRowBytes(colourKind_, width_);
  if (state_.failed) raiseDecodeError();
  // RGB triples get their 255 alpha byte while the row is copied out, which
  // costs one pass less than libpng's own filler transform.
  PngLibrary::Transforms transforms = planTransforms(state_, colourKind_);
  widenTriples_ = transforms.filler;
  transforms.filler = false;
  decodedRowBytes_ = widenTriples_ ? rowBytes_ / 4 * 3 : rowBytes_;
  if (!state_.transformsApplied) {
    // libpng refuses transforms once reading has begun: a later iterator
    // of the same frame keeps the first one's.
    state_.transformsApplied = true;
    if (!state_.decoder->applyTransforms(transforms)) raiseDecodeError();
  }
  if (state_.decoder->rowBytes() != static_cast<size_t>(decodedRowBytes_))
    raise(kInvalidBitsUsed, "PNG rows decode to " + std::to_string(state_.decoder->rowBytes()) +
                                " bytes instead of " + std::to_string(decodedRowBytes_));
}

void PngRowIteratorBase::raiseDecodeError() {
  state_.failed = true;
  std::string why = state_.decoder ? state_.decoder->error() : std::string();
  raise(kCorruptImage, why.empty() ? "PNG data cannot be decoded" : why);
}

void PngRowIteratorBase::copyRow(DataBuffer& buffer) {
  const uint8_t* from = currentRow();
  uint8_t* to = buffer.data();
  if (!from || !to) return;
  if (widenTriples_) {
    // The decoder's row and the caller's buffer never overlap. Each pixel
    // but the last is read as four bytes (its triple and the next pixel's
    // first byte), whose fourth becomes the opaque alpha.
    const uint8_t* __restrict in = from;
    uint8_t* __restrict out = to;
    const int32_t pixels = std::min(width_, buffer.size() / 4);
    const uint32_t alpha = kLittleEndian ? 0xFF000000u : 0x000000FFu;
    const uint32_t colour = ~alpha;
    int32_t i = 0;
    for (; i + 1 < pixels; ++i) {
      uint32_t value;
      std::memcpy(&value, in + 3 * i, 4);
      value = (value & colour) | alpha;
      std::memcpy(out + 4 * i, &value, 4);
    }
    for (; i < pixels; ++i) {
      out[4 * i] = in[3 * i];
      out[4 * i + 1] = in[3 * i + 1];
      out[4 * i + 2] = in[3 * i + 2];
      out[4 * i + 3] = 0xFF;
    }
    return;
  }
  const int32_t count = std::min(rowBytes_, buffer.size());
  if (colourKind_ == kColourBitonal) {
    for (int32_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(~from[i]);
  } else {
    std::memcpy(to, from, static_cast<size_t>(count));
  }
}

PngRowIterator::PngRowIterator(PngDecodeState& state) : PngRowIteratorBase(state), buffer_(decodedRowBytes_) {}

void PngRowIterator::decodeRow() {
  if (state_.failed) raiseDecodeError();
  if (state_.rowsDecoded >= state_.header.height)
    raise(kInvalidParameter, "every PNG row was already read; open the file again");
  if (!state_.decoder->readRow(buffer_.data())) raiseDecodeError();
  ++state_.rowsDecoded;
}

void PngRowIterator::start() {
  row_ = 0;
  decodeRow();
}

bool PngRowIterator::next() {
  ++row_;
  if (row_ < height_) decodeRow();
  return true;
}

PngInterlacedRowIterator::PngInterlacedRowIterator(PngDecodeState& state) : PngRowIteratorBase(state) {}

void PngInterlacedRowIterator::start() {
  row_ = 0;
  if (!rows_.empty()) return;  // decoded already
  if (state_.failed) raiseDecodeError();
  if (state_.rowsDecoded != 0)
    raise(kInvalidParameter, "every PNG row was already read; open the file again");
  if (!sourceCanHold(state_))
    raise(kCorruptImage, "PNG data is too short for an image of " + std::to_string(width_) + " x " +
                             std::to_string(height_) + " pixels");
  int64_t total = 0;
  if (!checkedMul(decodedRowBytes_, height_, total) || total > kMaxAllocationBytes)
    raise(kInvalidParameter, "interlaced PNG of " + std::to_string(width_) + " x " +
                                 std::to_string(height_) + " pixels is too large to decode");
  image_.resize(static_cast<int32_t>(total));
  rows_.resize(static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) rows_[static_cast<size_t>(y)] = image_.data() + int64_t(y) * decodedRowBytes_;
  state_.rowsDecoded = state_.header.height;
  if (!state_.decoder->readImage(rows_.data(), state_.header.height)) raiseDecodeError();
}

bool PngInterlacedRowIterator::next() {
  ++row_;
  return true;
}

void PngInterlacedRowIterator::finish() { rows_.clear(); }

const uint8_t* PngInterlacedRowIterator::currentRow() const {
  if (row_ < 0 || row_ >= height_ || rows_.empty()) return nullptr;
  return rows_[static_cast<size_t>(row_)];
}

}  // namespace Tessa
