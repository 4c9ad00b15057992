/*
 * Turns a GIF's first image into rows in picture order. startPass must come before the rows: it
 * reopens the LZW reader and, for an interlaced image, fills whole_ at once, so decodeRow then
 * copies from it instead of decoding. After the first failed line, the rest of the pass is filler,
 * recorded as lost.
 */
#include "tessa/codecs/gif/gif_decoder.h"

#include <cstring>

#include "tessa/model/data_type.h"
#include "tessa/support/checked.h"

namespace TessaCodecs {

namespace {
constexpr uint8_t kMissingPixel = 255;

// The four interlace passes: first row and step.
struct InterlacePass {
  int32_t first, step;
};
// With height 10 the stored order is rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
constexpr InterlacePass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
}  // namespace

bool gifFitsInMemory(const GifImageInfo& info) {
  if (!info.interlaced) return true;
  int64_t bytes = 0;
  return Tessa::checkedMul(info.width, info.height, bytes) && bytes <= Tessa::kMaxAllocationBytes;
}

bool GifDecoder::open(const Tessa::FileSpecifier& file) {
  if (!file_.open(file)) return false;
  info_ = scanGif(file_);
  return info_.found && gifFitsInMemory(info_);
}

bool GifDecoder::decodeLine(uint8_t* line) {
  // Filled first because readLine leaves undecoded pixels untouched, so a line cut short ends in
  // 255.
  std::memset(line, kMissingPixel, static_cast<size_t>(info_.width));
  const int32_t stored = linesDecoded_++;
  if (!damaged_ && !lzw_.readLine(line, info_.width)) damaged_ = true;
  if (damaged_ && damage_) damage_->lose(stored);
  return !damaged_;
}

void GifDecoder::startPass() {
  // giflib cannot go back, so every pass opens it afresh.
  damaged_ = !lzw_.open(file_, info_);
  row_ = 0;
  linesDecoded_ = 0;
  std::vector<uint8_t>().swap(whole_);
  if (!info_.interlaced) return;
  whole_.assign(static_cast<size_t>(int64_t(info_.width) * info_.height), kMissingPixel);
  for (const InterlacePass& pass : kPasses)
    for (int64_t y = pass.first; y < info_.height; y += pass.step)
      decodeLine(whole_.data() + y * info_.width);
  lzw_.close();
}

void GifDecoder::decodeRow(uint8_t* out) {
  if (row_ >= info_.height) return;
  if (info_.interlaced && !whole_.empty())
    std::memcpy(out, whole_.data() + int64_t(row_) * info_.width, static_cast<size_t>(info_.width));
  else
    decodeLine(out);
  ++row_;
}

void GifDecoder::endPass() {
  std::vector<uint8_t>().swap(whole_);
  lzw_.close();
}

}  // namespace TessaCodecs
