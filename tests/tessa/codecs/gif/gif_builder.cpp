/*
 * Turns pixels or hand-chosen LZW codes into GIF bytes, and reads files back through the codec
 * into plain vectors. Pixels become codes, codes are packed into sub-blocks, and the result is
 * stored as an image's data, which GifFile::bytes() places behind the headers and tables. Sizes
 * and tables are written as given, without checks, so a test can change a finished image to make a
 * damaged file. Decoding is separate and shares no state with the building side.
 */
#include "gif_builder.h"

#include <memory>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/gif/gif_codec.h"
#include "tessa/codecs/gif/gif_read.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

namespace GifTest {

namespace {

void put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}

// The table-size field for a table of this many triples.
unsigned sizeField(const Bytes& table) {
  // Finds the smallest n for which 2^(n+1) entries hold the table: 4 triples give 1, 16 give 3 and
  // 256 give 7.
  unsigned n = 0;
  while ((2u << n) < table.size() / 3) ++n;
  return n;
}

}  // namespace

std::vector<Code> literalCodes(const Bytes& pixels, int m) {
  const unsigned clear = 1u << m;
  const int bits = m + 1;
  // After a clear code, each literal but the first adds a table entry; the
  // width grows once the next free code reaches 2^bits, so send a clear
  // before that.
  const size_t run = clear - 2;
  // Needs m of at least 2, since run is the divisor below, and pixels below 2^m. With m = 8 a run
  // is 254 literals, which add entries 258 to 510, so the next free code, 511, still fits 9 bits.
  // Empty input gives just the end code.
  std::vector<Code> codes;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (i % run == 0) codes.push_back({clear, bits});
    codes.push_back({pixels[i], bits});
  }
  codes.push_back({clear + 1, bits});
  return codes;
}

std::string packCodes(const std::vector<Code>& codes, int m, size_t blockBytes) {
  std::string packed;
  uint32_t acc = 0;
  int filled = 0;
  for (const Code& c : codes) {
    // New codes go above the bits still waiting, at most 7 of them. The 3-bit codes 1, 6, 2, 5
    // pack to the bytes B1 0A.
    acc |= c.value << filled;
    filled += c.bits;
    while (filled >= 8) {
      packed += char(acc & 0xFF);
      acc >>= 8;
      filled -= 8;
    }
  }
  // Sends the last partial byte, its unused high bits zero.
  if (filled > 0) packed += char(acc & 0xFF);
  std::string out(1, char(m));
  // blockBytes must be 1 to 255: the length is a single byte, and 0 would never advance the loop.
  for (size_t at = 0; at < packed.size(); at += blockBytes) {
    const std::string block = packed.substr(at, blockBytes);
    out += char(block.size());
    out += block;
  }
  return out + '\0';
}

GifImage literalImage(uint16_t width, uint16_t height, const Bytes& pixels, bool interlaced, int m) {
  GifImage image;
  image.width = width;
  image.height = height;
  image.interlaced = interlaced;
  Bytes stream;
  if (!interlaced) {
    stream = pixels;
  } else {
    // First row and step of each pass. Ten rows are sent as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& p : passes)
      for (int y = p[0]; y < height; y += p[1])
        stream.insert(stream.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
  }
  image.data = packCodes(literalCodes(stream, m), m);
  return image;
}

std::string GifFile::bytes() const {
  std::string s = "GIF89a";
  put16(s, screenWidth);
  put16(s, screenHeight);
  // The high bit says that a table follows; the low bits give its size.
  s += char(globalTable.empty() ? 0 : 0x80 | sizeField(globalTable));
  s += '\0';
  s += '\0';
  s.append(globalTable.begin(), globalTable.end());
  s += beforeImages;
  for (const GifImage& image : images) {
    s += ',';
    put16(s, 0);
    put16(s, 0);
    put16(s, image.width);
    put16(s, image.height);
    unsigned packed = image.interlaced ? 0x40 : 0;
    if (!image.localTable.empty()) packed |= 0x80 | sizeField(image.localTable);
    s += char(packed);
    s.append(image.localTable.begin(), image.localTable.end());
    s += image.data;
  }
  if (trailer) s += ';';
  return s;
}

Decoded decode(const std::string& path) {
  GifFormatCodec codec;
  Decoded d;
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  d.frames = file->numFrames();
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  // Without a first frame the result keeps the frame count and its empty defaults.
  if (!frame) return d;
  frame->getDimensions(d.height, d.width);
  d.interlaced = dynamic_cast<GifReadFileFrame&>(*frame).interlaced();
  d.palette.resize(3 * size_t(frame->paletteCount()));
  frame->getPalette(frame->paletteCount(), d.palette.data());
  std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
  Tessa::DataBuffer row(rows->rowBytes());
  rows->start();
  for (int32_t r = 0; r < rows->numRows(); ++r) {
    rows->copyRow(row);
    // The first width bytes of a row are taken as palette indices, one per pixel, although the
    // iterator is asked for with an RGB model.
    d.indices.insert(d.indices.end(), row.data(), row.data() + d.width);
    rows->next();
  }
  rows->finish();
  return d;
}

}  // namespace GifTest
