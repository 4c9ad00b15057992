#include "tessa/codecs/jfif/jfif_row_iterator.h"

#include <algorithm>
#include <cstring>

#include "tessa/codecs/jfif/jfif_decoder.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

namespace Tessa {

namespace {

constexpr int32_t kBlockRows = 4;

// round(a * b / 255) for bytes.
inline uint8_t mulDiv255(uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

}  // namespace

JfifRowIterator::JfifRowIterator(std::unique_ptr<JfifDecoder> decoder, unsigned denominator,
                                 std::shared_ptr<JfifStreamGate> gate)
    : decoder_(std::move(decoder)) {
  jpeg_decompress_struct& info = decoder_->info();
  switch (info.out_color_space) {
    case JCS_GRAYSCALE:
      output_ = Output::kGray;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      output_ = Output::kCmyk;
      info.out_color_space = JCS_CMYK;
      break;
    default:
      output_ = Output::kRgba;
      info.out_color_space = JCS_EXT_RGBA;
      break;
  }
  // Files with an Adobe marker store CMYK inverted (255 is no ink), YCCK
  // after its conversion and plain CMYK alike.
  invertInk_ = info.saw_Adobe_marker;
  info.dct_method = JDCT_FLOAT;
  // The output size depends on the scale, so width_ and height_ are read only after this call.
  decoder_->setScale(denominator);
  width_ = static_cast<int32_t>(info.output_width);
  height_ = static_cast<int32_t>(info.output_height);
  // CMYK also needs four bytes a pixel, because convertCmyk turns it into RGBA in place.
  rowBytes_ = output_ == Output::kGray ? width_ : 4 * width_;
  stride_ = rowBytes_;
  block_.assign(static_cast<size_t>(kBlockRows) * static_cast<size_t>(stride_), 0);
  // Held only once nothing above can raise, so that it is always let go.
  gate_ = std::move(gate);
  if (gate_) gate_->busy = true;
}

// The decoder is destroyed before the gate opens, so no other iterator is let onto the stream
// while this one still has a decoder on it.
JfifRowIterator::~JfifRowIterator() {
  finish();
  decoder_.reset();
  if (gate_) gate_->busy = false;
}

void JfifRowIterator::start() {
  if (started_) return;
  started_ = true;
  row_ = 0;
  decoder_->start();
}

void JfifRowIterator::decodeBlock() {
  blockFirst_ = decoded_;
  blockRows_ = 0;
  int32_t wanted = std::min(kBlockRows, height_ - decoded_);
  if (wanted <= 0) return;
  JSAMPROW rows[kBlockRows];
  for (int32_t i = 0; i < kBlockRows; ++i) rows[i] = block_.data() + static_cast<size_t>(i) * stride_;
  int32_t got = 0;
  // libjpeg may answer fewer lines than asked (one iMCU row at a time).
  while (got < wanted) {
    const bool whole = !decoder_->reachedEnd();
    unsigned n = decoder_->readScanlines(rows + got, static_cast<unsigned>(wanted - got));
    // The lines of the call in which the data ran out are made up in part.
    if (damage_ && (!whole || decoder_->reachedEnd())) damage_->lose(decoded_ + got);
    if (n == 0) break;
    got += static_cast<int32_t>(n);
  }
  if (got == 0) throw new FormatCodecException(kCorruptImage, ExceptionText::kCorruptImage);
  if (output_ == Output::kCmyk) convertCmyk(block_.data(), static_cast<int64_t>(got) * width_);
  blockRows_ = got;
  decoded_ += got;
}

void JfifRowIterator::passRowsBefore(int32_t row) {
  while (decoded_ < row && !inBlock(row)) decodeBlock();
}

void JfifRowIterator::convertCmyk(uint8_t* p, int64_t count) const {
  for (int64_t i = 0; i < count; ++i, p += 4) {
    // As fractions of ink: red = 1 - min(1, c (1 - k) + k) = (1 - c)(1 - k).
    uint32_t paperK = invertInk_ ? p[3] : 255u - p[3];
    // With paper 200 and paperK 128 the result is (25600 + 127) / 255 = 100.
    for (int c = 0; c < 3; ++c) {
      uint32_t paper = invertInk_ ? p[c] : 255u - p[c];
      p[c] = mulDiv255(paper, paperK);
    }
    p[3] = 255;
  }
}

void JfifRowIterator::copyRow(DataBuffer& buffer) {
  if (buffer.size() < rowBytes_) return;
  if (started_ && row_ < height_ && !inBlock(row_) && decoded_ <= row_) {
    // For row_ 9 with nothing decoded yet, this ends with rows 8 to 11 in the block. For row_ 8 it
    // ends after rows 4 to 7, so one more block is needed.
    passRowsBefore(row_);
    if (!inBlock(row_)) decodeBlock();
  }
  if (!started_ || row_ >= height_ || !inBlock(row_)) {
    std::memset(buffer.data(), 0, static_cast<size_t>(rowBytes_));
    return;
  }
  std::memcpy(buffer.data(), block_.data() + static_cast<size_t>(row_ - blockFirst_) * stride_,
              static_cast<size_t>(rowBytes_));
}

void JfifRowIterator::takeRow(DataBuffer& buffer) {
  if (buffer.size() < rowBytes_) return;
  if (started_ && row_ < height_ && !inBlock(row_) && decoded_ <= row_) passRowsBefore(row_);
  if (!started_ || row_ >= height_ || inBlock(row_) || decoded_ != row_) {
    copyRow(buffer);
    return;
  }
  JSAMPROW line = buffer.data();
  const bool whole = !decoder_->reachedEnd();
  if (decoder_->readScanlines(&line, 1) != 1)
    throw new FormatCodecException(kCorruptImage, ExceptionText::kCorruptImage);
  if (damage_ && (!whole || decoder_->reachedEnd())) damage_->lose(decoded_);
  if (output_ == Output::kCmyk) convertCmyk(buffer.data(), width_);
  ++decoded_;
}

bool JfifRowIterator::next() {
  if (!started_ || row_ >= height_) return false;
  ++row_;
  return row_ < height_;
}

void JfifRowIterator::finish() {
  if (finished_) return;
  finished_ = true;
  if (decoder_) decoder_->abort();
}

}  // namespace Tessa
