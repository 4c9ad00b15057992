/*
 * Walks a GIF file block by block to its first image and records what decoding needs: where the
 * image starts, its size, interlacing, palette and code size. Block bytes come through a buffered
 * window, while the header, descriptor and tables are read directly. Every early return leaves
 * found false.
 */
#include "tessa/codecs/gif/gif_scan.h"

#include <algorithm>
#include <cstring>

namespace TessaCodecs {

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr int64_t kImageDescriptorBytes = 9;

// The low three bits give the entry count as a power of two: 0 means 2 entries or 6 bytes, 7 means
// 256 entries or 768 bytes.
int64_t tableBytes(uint8_t packed) { return 3 * (int64_t(1) << ((packed & 7) + 1)); }

// Single bytes through a window of the file, so that a long run of
// skipped bytes costs one read per window rather than one per byte.
class ByteWindow {
 public:
  explicit ByteWindow(const Tessa::ImageFileReader& file) : file_(file) {}
  bool at(int64_t offset, uint8_t& out) {
    // The window starts out empty, so the first call always fills it.
    if (offset < start_ || offset >= start_ + filled_) {
      if (offset < 0 || offset >= file_.size()) return false;
      filled_ = std::min<int64_t>(sizeof window_, file_.size() - offset);
      if (!file_.readAt(offset, window_, filled_)) {
        // A failed read may have disturbed the window, so it is marked empty and cannot serve
        // later calls.
        filled_ = 0;
        return false;
      }
      start_ = offset;
    }
    out = window_[offset - start_];
    return true;
  }

 private:
  const Tessa::ImageFileReader& file_;
  uint8_t window_[4096];
  int64_t start_ = 0, filled_ = 0;
};

// Reads the table at `at` into the palette, as much as the file holds; the
// entries it does not reach stay white.
void readTable(const Tessa::ImageFileReader& file, int64_t at, int64_t bytes, GifImageInfo& info) {
  std::memset(info.palette, 255, sizeof info.palette);
  // With 48 bytes declared and 30 left in the file, 10 entries are read and 6 stay white. The
  // difference is negative when the table would start past the end.
  const int64_t n = std::max<int64_t>(0, std::min(bytes, file.size() - at));
  if (n > 0) file.readAt(at, info.palette, n);
  // The declared count, even when the file holds fewer entries.
  info.paletteCount = static_cast<int32_t>(bytes / 3);
}

}  // namespace

GifImageInfo scanGif(const Tessa::ImageFileReader& file) {
  GifImageInfo info;
  uint8_t head[kGifHeaderBytes];
  if (!file.readAt(0, head, kGifHeaderBytes)) return info;
  const bool hasGlobal = (head[10] & 0x80) != 0;
  info.globalTableBytes = hasGlobal ? tableBytes(head[10]) : 0;

  ByteWindow bytes(file);
  int64_t at = kGifHeaderBytes + info.globalTableBytes;
  uint8_t b = 0;
  while (bytes.at(at, b)) {
    if (b == kTrailer) return info;
    if (b == kExtension) {
      at += 2;  // introducer and label
      uint8_t length = 0;
      for (;;) {
        if (!bytes.at(at, length)) return info;
        // A length of 5 moves 6 bytes on; the closing zero length moves 1, so the walk resumes
        // just after the extension.
        at += 1 + length;
        if (length == 0) break;
      }
      continue;
    }
    if (b != kImageSeparator) {
      ++at;
      continue;
    }
    uint8_t d[kImageDescriptorBytes];
    if (!file.readAt(at + 1, d, kImageDescriptorBytes)) return info;
    info.separatorAt = at;
    // The array starts after the separator, so width is at 4, height at 6 and the flags at 8.
    info.width = Tessa::le16(d + 4);
    info.height = Tessa::le16(d + 6);
    info.interlaced = (d[8] & 0x40) != 0;
    int64_t next = at + 1 + kImageDescriptorBytes;
    if (d[8] & 0x80) {
      readTable(file, next, tableBytes(d[8]), info);
      next += tableBytes(d[8]);
    } else if (hasGlobal) {
      readTable(file, kGifHeaderBytes, info.globalTableBytes, info);
    } else {
      for (int i = 0; i < 256; ++i) std::memset(info.palette + 3 * i, i, 3);
      info.paletteCount = 256;
    }
    uint8_t codeSize = 0;
    // A missing code size stays -1 and does not clear found: the frame still opens, but its rows
    // come out as index 255.
    if (bytes.at(next, codeSize)) info.minimumCodeSize = codeSize;
    info.found = info.width > 0 && info.height > 0;
    return info;
  }
  return info;
}

}  // namespace TessaCodecs
