/*
 * Decodes a PCX file's run-length coded bytes one row at a time. start() sizes the buffers, goes
 * to the first byte after the header and decodes row 0; each next() decodes the row after it, and
 * copyRow() hands out the current one. decodeRow() fills lines_ with the stored planes, and the
 * subclass's convert() turns them into row_. Position, pending run and end-of-data state pass from
 * row to row, so rows can't be skipped or reordered.
 */
#include "tessa/codecs/pcx/pcx_row_iterators.h"

#include <algorithm>
#include <cstring>

#include "tessa/rows/data_buffer.h"

using namespace Tessa;

namespace {
constexpr int64_t kReadAhead = 64 * 1024;
}  // namespace

// The buffers are sized in start(), since deliveredBytes() is pure virtual and can't be called
// while the base is being constructed.
PcxRowIteratorUC::PcxRowIteratorUC(const FileSpecifier& file, const PcxHeader& header)
    : height_(header.height),
      width_(header.width),
      bytesPerLine_(header.bytesPerLine),
      planes_(header.planes) {
  file_.open(file);
}

int32_t PcxRowIteratorUC::rowBytes() const { return static_cast<int32_t>(deliveredBytes()); }

void PcxRowIteratorUC::copyRow(DataBuffer& buffer) {
  // A negative buffer size is clamped to 0 first; cast straight to size_t it would become huge.
  const size_t n = std::min(row_.size(), static_cast<size_t>(std::max(buffer.size(), 0)));
  if (n > 0) std::memcpy(buffer.data(), row_.data(), n);
}

// On the last row nothing is decoded and row_ stays as it is. The answer is true there too, so
// callers must count rows by numRows().
bool PcxRowIteratorUC::next() {
  if (currentRow_ + 1 < height_) {
    ++currentRow_;
    decodeRow();
  }
  return true;
}

void PcxRowIteratorUC::start() {
  // The header check bounds bytes per line by 65535 and planes by 4.
  lines_.assign(static_cast<size_t>(bytesPerLine_ * planes_), 0);
  row_.assign(static_cast<size_t>(deliveredBytes()), 0);
  coded_.clear();
  codedAt_ = 0;
  fileAt_ = kPcxHeaderBytes;
  runCount_ = 0;
  ended_ = false;
  zeroRowMade_ = false;
  currentRow_ = 0;
  decodeRow();
}

void PcxRowIteratorUC::finish() {
  lines_ = std::vector<uint8_t>();
  row_ = std::vector<uint8_t>();
  coded_ = std::vector<uint8_t>();
  file_.close();
}

int PcxRowIteratorUC::nextByte() {
  if (codedAt_ == coded_.size()) {
    const int64_t left = file_.size() - fileAt_;
    if (left <= 0) return -1;
    coded_.resize(static_cast<size_t>(std::min(left, kReadAhead)));
    // A failed read counts as the end of the file. After -1, decodeRow() sets ended_ and makes no
    // further call until start().
    if (!file_.readAt(fileAt_, coded_.data(), static_cast<int64_t>(coded_.size()))) {
      coded_.clear();
      fileAt_ = file_.size();
      return -1;
    }
    fileAt_ += static_cast<int64_t>(coded_.size());
    codedAt_ = 0;
  }
  return coded_[codedAt_++];
}

void PcxRowIteratorUC::decodeRow() {
  // A byte of 192 or more starts a run of its low six bits' count of the
  // following byte; any other byte stands for itself. Every step reads a
  // byte or fills one, so decoding always ends; past the end of the file
  // the rest is zero.
  if (zeroRowMade_) return;
  uint8_t* out = lines_.data();
  const size_t n = lines_.size();
  size_t i = 0;
  // The first row begun after the end is zeroed and converted once; later calls return early and
  // row_ keeps that result. The zeros go through convert() because they needn't stay zero: 1-bit
  // rows come out with set bits.
  if (ended_) {
    zeroRowMade_ = true;
    if (damage_) damage_->lose(currentRow_);
    i = n;
    std::memset(out, 0, n);
  }
  while (i < n) {
    if (runCount_ > 0) {
      // A run may be longer than the space left. With 4 bytes left and a run of 10, 4 are filled
      // and 6 stay in runCount_ for the next row.
      const size_t k = std::min(static_cast<size_t>(runCount_), n - i);
      std::memset(out + i, runValue_, k);
      i += k;
      runCount_ -= static_cast<int32_t>(k);
      continue;
    }
    const int b = nextByte();
    if (b < 0) {
      ended_ = true;
      break;
    }
    if (b < 192) {
      out[i++] = static_cast<uint8_t>(b);
      continue;
    }
    const int value = nextByte();
    if (value < 0) {
      ended_ = true;
      break;
    }
    // 197 gives 197 & 63 = 5 copies. 192 gives a count of 0: its value byte is consumed but fills
    // nothing.
    runCount_ = b & 63;
    runValue_ = static_cast<uint8_t>(value);
  }
  if (i < n) {
    std::memset(out + i, 0, n - i);
    if (damage_) damage_->lose(currentRow_);
  }
  convert(lines_.data(), row_.data());
}

// 1 bit

PcxRowIterator_1_1::PcxRowIterator_1_1(const FileSpecifier& file, const PcxHeader& header)
    : PcxRowIteratorUC(file, header) {}

int64_t PcxRowIterator_1_1::deliveredBytes() const { return (int64_t(width()) + 7) / 8; }

void PcxRowIterator_1_1::convert(const uint8_t* lines, uint8_t* out) const {
  const int64_t bytes = deliveredBytes();
  for (int64_t k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>(~lines[k]);
  // Clears the padding bits, which the inversion may have set. For width 10 two bytes are
  // delivered and the last is masked with 0xC0.
  if (width() % 8 != 0) out[bytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width() % 8));
}

// 16 colours

PcxRowIterator_4_8::PcxRowIterator_4_8(const FileSpecifier& file, const PcxHeader& header, bool gray)
    : PcxRowIteratorUC(file, header), planar_(header.planes == 4) {
  // Multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes 255.
  for (int v = 0; v < 16; ++v) expansion_[v] = static_cast<uint8_t>(gray ? v * 17 : v);
}

int64_t PcxRowIterator_4_8::deliveredBytes() const { return width(); }

void PcxRowIterator_4_8::convert(const uint8_t* lines, uint8_t* out) const {
  const int32_t w = width();
  if (planar_) {
    const int64_t line = bytesPerLine();
    for (int32_t x = 0; x < w; ++x) {
      const int shift = 7 - x % 8;
      int v = 0;
      // Plane p supplies bit p, from the byte p * line further on. Pixel 10 is in byte 1 at shift
      // 5; set in planes 0 and 2 only, it gives 5.
      for (int p = 0; p < 4; ++p) v |= ((lines[p * line + x / 8] >> shift) & 1) << p;
      out[x] = expansion_[v];
    }
    return;
  }
  // The even pixel is the high nibble: x = 3 reads the low nibble of byte 1.
  for (int32_t x = 0; x < w; ++x) out[x] = expansion_[(lines[x / 2] >> (x % 2 ? 0 : 4)) & 15];
}

// 8 bits

PcxRowIterator_8_8::PcxRowIterator_8_8(const FileSpecifier& file, const PcxHeader& header, bool gray,
                                       const uint8_t* table)
    : PcxRowIteratorUC(file, header) {
  for (int v = 0; v < 256; ++v) levels_[v] = static_cast<uint8_t>(gray && table ? table[3 * v] : v);
}

int64_t PcxRowIterator_8_8::deliveredBytes() const { return width(); }

void PcxRowIterator_8_8::convert(const uint8_t* lines, uint8_t* out) const {
  for (int32_t x = 0; x < width(); ++x) out[x] = levels_[lines[x]];
}

// 24 bits

PcxRowIterator_24_32::PcxRowIterator_24_32(const FileSpecifier& file, const PcxHeader& header)
    : PcxRowIteratorUC(file, header) {}

int64_t PcxRowIterator_24_32::deliveredBytes() const { return 4 * int64_t(width()); }

void PcxRowIterator_24_32::convert(const uint8_t* lines, uint8_t* out) const {
  // The planes lie bytesPerLine() apart, not width() apart, as a stored line may be padded.
  const int64_t line = bytesPerLine();
  for (int32_t x = 0; x < width(); ++x) {
    out[4 * x] = lines[x];
    out[4 * x + 1] = lines[line + x];
    out[4 * x + 2] = lines[2 * line + x];
    out[4 * x + 3] = 255;
  }
}
