/*
 * Builds Targa files in memory from plain header fields and turns codec output back into a form
 * tests can compare. bytes() lays the fields out in file order and checks nothing, so broken
 * headers can be made on purpose. decode() reads the first frame through the codec in stored
 * order, then reorders it upright, and rgba() expands that result to four bytes a pixel.
 */
#include "targa_builder.h"

#include <memory>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/targa/targa_codec.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"

namespace TargaTest {

namespace {
// Low byte first, as Targa stores numbers: 0x1234 becomes 34 12.
void put16(std::string& s, unsigned v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
}  // namespace

std::string TgaFile::bytes() const {
  std::string s;
  s += char(idLength);
  s += char(mapType);
  s += char(imageType);
  put16(s, firstEntry);
  put16(s, mapLength);
  s += char(entryBits);
  // The two zero fields are the x and y origin of the image.
  put16(s, 0);
  put16(s, 0);
  put16(s, width);
  put16(s, height);
  s += char(depth);
  s += char(descriptor);
  // Filler for the ID field, whose length moves the map and pixels further into the file.
  s += std::string(idLength, 'i');
  s += map + pixels;
  if (!footer) return s;
  unsigned extensionAt = 0;
  if (extensionType >= 0) {
    // Taken before the area is appended, so it is the offset of its first byte; it stays 0 when
    // there is none.
    extensionAt = static_cast<unsigned>(s.size());
    std::string ext(495, '\0');
    ext[0] = char(495 & 0xFF);
    ext[1] = char(495 >> 8);
    ext[494] = char(extensionType);
    s += ext;
  }
  put16(s, extensionAt & 0xFFFF);
  put16(s, extensionAt >> 16);
  // Developer directory offset, 0 for none.
  put16(s, 0);
  put16(s, 0);
  s += "TRUEVISION-XFILE.";
  // Appending the literal drops its terminator, yet the footer needs it: 4 + 4 + 17 + 1 = 26
  // bytes.
  s += '\0';
  return s;
}

Decoded decode(const std::string& path) {
  TargaFormatCodec codec;
  Decoded d;
  std::unique_ptr<Tessa::ReadImageFileInterface> file(codec.openForRead(Tessa::FileSpecifier::forPath(path)));
  d.frames = file->numFrames();
  std::unique_ptr<Tessa::ReadImageFileFrameInterface> frame(file->openFrame(0));
  // Without a frame the orientation stays -1 and the pixels stay empty.
  if (!frame) return d;
  frame->getDimensions(d.height, d.width);
  d.colourKind = frame->colourKind();
  d.orientation = frame->orientation();
  d.palette.resize(3 * size_t(frame->paletteCount()));
  frame->getPalette(frame->paletteCount(), d.palette.data());
  std::unique_ptr<Tessa::RowIteratorInterface> rows(frame->createRowIterator(Tessa::RgbModel()));
  const int pixelBytes = d.colourKind == Tessa::kColourRgb ? 4 : 1;
  Tessa::DataBuffer row(rows->rowBytes());
  std::vector<std::vector<uint8_t>> stored;
  rows->start();
  for (int32_t r = 0; r < rows->numRows(); ++r) {
    rows->copyRow(row);
    // Copied out because the same buffer is refilled for the next row.
    stored.emplace_back(row.data(), row.data() + size_t(d.width) * pixelBytes);
    rows->next();
  }
  rows->finish();
  // Orientation codes 0 to 3: bit 1 says the first stored row is the
  // bottom one, odd codes that columns run right to left.
  const bool bottomUp = d.orientation == 2 || d.orientation == 3;
  const bool mirrored = d.orientation == 1 || d.orientation == 3;
  for (int32_t y = 0; y < d.height; ++y) {
    const auto& src = stored[size_t(bottomUp ? d.height - 1 - y : y)];
    for (int32_t x = 0; x < d.width; ++x) {
      const int32_t sx = mirrored ? d.width - 1 - x : x;
      d.pixels.insert(d.pixels.end(), src.begin() + sx * pixelBytes, src.begin() + (sx + 1) * pixelBytes);
    }
  }
  return d;
}

std::vector<uint8_t> rgba(const Decoded& d) {
  if (d.colourKind == Tessa::kColourRgb) return d.pixels;
  std::vector<uint8_t> out;
  for (uint8_t v : d.pixels) {
    if (d.colourKind == Tessa::kColourPalette) {
      const size_t at = 3 * size_t(v);
      // An index past the palette gives black: with one entry (3 bytes), index 1 needs bytes 3 to
      // 5.
      for (int c = 0; c < 3; ++c) out.push_back(at + 2 < d.palette.size() ? d.palette[at + c] : 0);
    } else {
      out.insert(out.end(), {v, v, v});
    }
    out.push_back(255);
  }
  return out;
}

}  // namespace TargaTest
