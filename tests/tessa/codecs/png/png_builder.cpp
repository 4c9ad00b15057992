/*
 * Turns sample values and header fields into a complete PNG byte string that a test can write to
 * disk or damage on purpose. bytes() lays down the signature, IHDR, the extra chunks in insertion
 * order, then the result of imageData() as one IDAT and an empty IEND. Header fields go out
 * unchecked, so a test can declare an unsupported variant. findChunk walks the finished string to
 * give the offset for an edit.
 */
#include "png_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace PngTest {

namespace {

// Packs samples at `depth` bits, most significant first, 16-bit big-endian.
void packRow(const std::vector<uint32_t>& samples, int depth, std::string& out) {
  if (depth == 16) {
    for (uint32_t s : samples) out += be16(s);
    return;
  }
  if (depth == 8) {
    for (uint32_t s : samples) out += static_cast<char>(s & 0xFF);
    return;
  }
  // Depths 1, 2 and 4 divide 8, so the accumulator reaches exactly 8 bits before it is flushed. At
  // depth 2 the samples 0, 1, 2, 3 become 00 01 10 11, the single byte 0x1B.
  uint32_t acc = 0;
  int used = 0;
  for (uint32_t s : samples) {
    acc = (acc << depth) | (s & ((1u << depth) - 1));
    used += depth;
    if (used == 8) {
      out += static_cast<char>(acc);
      acc = 0;
      used = 0;
    }
  }
  // A row ends on a byte boundary: ten 1-bit samples leave two bits over, moved up by 6 with zeros
  // below them.
  if (used) out += static_cast<char>(acc << (8 - used));
}

}  // namespace

std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

std::string pngChunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  // The CRC covers the type and the data but not the length field.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

int PngBuilder::channels() const {
  switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

std::string PngBuilder::imageData() const {
  const int ch = channels();
  std::string raw;
  auto emit = [&](const std::vector<uint32_t>& samples) {
    raw += '\0';  // filter type None
    packRow(samples, bitDepth, raw);
  };
  if (interlace == 0) {
    for (const auto& r : rows) emit(r);
  } else {
    static const int start[7][2] = {{0, 0}, {0, 4}, {4, 0}, {0, 2}, {2, 0}, {0, 1}, {1, 0}};
    static const int step[7][2] = {{8, 8}, {8, 8}, {8, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 1}};
    for (int p = 0; p < 7; ++p) {
      for (uint32_t y = start[p][0]; y < height; y += step[p][0]) {
        std::vector<uint32_t> samples;
        for (uint32_t x = start[p][1]; x < width; x += step[p][1])
          for (int c = 0; c < ch; ++c) samples.push_back(rows[y][x * ch + c]);
        // A narrow image misses whole passes. At width 1 the second pass starts at column 4 and
        // has no samples, and a lone filter byte there would shift all later rows.
        if (!samples.empty()) emit(samples);
      }
    }
  }
  // compressBound gives the worst case, so the buffer is large enough; compress then sets size to
  // the real length.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
               static_cast<uLong>(raw.size())) != Z_OK)
    throw std::runtime_error("compress failed");
  packed.resize(size);
  return packed;
}

std::string PngBuilder::bytes() const {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr = be32(width) + be32(height);
  ihdr += static_cast<char>(bitDepth);
  ihdr += static_cast<char>(colourType);
  ihdr += static_cast<char>(compression);
  ihdr += static_cast<char>(filter);
  ihdr += static_cast<char>(interlace);
  out += pngChunk("IHDR", ihdr);
  for (const auto& c : chunks) out += pngChunk(c.first, c.second);
  out += pngChunk("IDAT", imageData());
  out += pngChunk("IEND", "");
  return out;
}

size_t findChunk(const std::string& png, const std::string& type) {
  size_t at = 8;
  while (at + 8 <= png.size()) {
    uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                      (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    if (png.compare(at + 4, 4, type) == 0) return at;
    // 12 is the length, type and CRC fields at 4 bytes each.
    at += 12 + size_t(length);
  }
  return std::string::npos;
}

}  // namespace PngTest
