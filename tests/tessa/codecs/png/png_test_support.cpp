/*
 * Decodes a PNG file into plain vectors that tests can compare directly. decode() takes the colour
 * model, size and palette from the descriptor, then pulls rows until none remain, cutting each to
 * the length rowBytesFor gives.
 */
#include "png_test_support.h"

#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_model.h"
#include "tessa/model/data_type.h"

namespace PngTest {

// Ten bitonal pixels need (10 + 7) / 8 = 2 bytes. Gray and palette rows use one byte per pixel
// whatever the bits used, and RGB rows use four.
size_t rowBytesFor(int32_t colourKind, int32_t width) {
  switch (colourKind) {
    case Tessa::kColourRgb: return 4 * size_t(width);
    case Tessa::kColourBitonal: return (size_t(width) + 7) / 8;
    default: return size_t(width);
  }
}

Decoded decode(const std::string& path) {
  Tessa::FileReadDescriptor d(Tessa::FileSpecifier::forPath(path));
  Decoded out;
  const Tessa::DataModel& model = d.dataModel();
  out.colourKind = model.colourKind();
  out.bitsUsed = model.bitsUsed();
  Tessa::Size size = d.size();
  out.width = size.width;
  out.height = size.height;
  // For other models the cast gives null and the palette stays empty.
  if (auto* palette = dynamic_cast<const Tessa::RgbPalettedModel*>(&model)) {
    for (int32_t i = 0; i < palette->numEntries(); ++i) {
      Tessa::Rgba c = palette->entry(i);
      out.palette.insert(out.palette.end(), {Tessa::redOf(c), Tessa::greenOf(c), Tessa::blueOf(c)});
    }
  }
  std::unique_ptr<Tessa::RowProviderInterface> rows(d.createRowProvider());
  Tessa::DataBuffer buffer(rows->bytesPerRow());
  // Bytes past n, such as row padding, are left out so they cannot upset a comparison.
  const size_t n = rowBytesFor(out.colourKind, out.width);
  while (rows->rowsRemaining() > 0) {
    rows->getNextRow(buffer);
    out.rows.emplace_back(buffer.data(), buffer.data() + n);
  }
  return out;
}

}  // namespace PngTest
