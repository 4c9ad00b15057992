// Drives the TIFF codec for the integration tests:
//   zel-tifftool rows IN FRAME OUT      frame rows as delivered
//   zel-tifftool tiles IN FRAME OUT     the same frame assembled from readTile
//   zel-tifftool copy IN OUT [COMPRESSION] [strips N|tiles N]
//                                       every frame written again
//   zel-tifftool info IN FRAME X        the frame's layout and placements
//   zel-tifftool world IN FRAME TARGET  a world file for TARGET from the
//                                       frame's first placement
// OUT of rows and tiles: a line "width height kind type bits damaged",
// then the rows, each of the delivered row size.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/codec/write_interfaces.h"
#include "tessa/codecs/tiff/tiff_codec.h"
#include "tessa/codecs/tiff/tiff_properties.h"
#include "tessa/codecs/tiff/tiff_read_file.h"
#include "tessa/codecs/tiff/tiff_write_file.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_model.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

using namespace Tessa;

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "zel-tifftool: %s\n", why.c_str());
  return 1;
}

// Size of a tightly packed row, without the alignment that alignedRowBytes() applies for delivery
// buffers. One-bit rows round up to whole bytes, so 10 pixels take 2. Types not listed count as
// four bytes per pixel.
int64_t rowBytesOf(const TiffReadFileFrame& f, int64_t width) {
  switch (f.dataType()) {
    case kDataType1Bit: return (width + 7) / 8;
    case kDataType8Bit: return width;
    case kDataType16Bit: return 2 * width;
    default: return 4 * width;
  }
}

// Both paths fill the same packed buffer, so the output of rows and tiles can be compared byte for
// byte. For one-bit data the unused low bits of each row's last byte are cleared: at width 10,
// 0xFF shifted left by 6 leaves the mask 0xC0, which keeps the two real pixels.
int dump(TiffReadFileFrame& frame, bool tiles, const std::string& out) {
  int32_t h = 0, w = 0;
  frame.getDimensions(h, w);
  const int64_t rowBytes = rowBytesOf(frame, w);
  std::vector<uint8_t> pixels(size_t(rowBytes * h), 0);
  if (!tiles) {
    // The model repeats the frame's own kind, type and bits, so no conversion is asked for.
    DataModel model(frame.colourKind(), kSampleUnsigned, frame.dataType(), frame.bitsPerPixel());
    std::unique_ptr<RowIteratorInterface> it(frame.createRowIterator(model));
    if (!it) return fail("no row iterator");
    // The iterator writes aligned rows, so the buffer has the aligned size; only the first
    // rowBytes of it are kept.
    DataBuffer buffer(static_cast<int32_t>(alignedRowBytes(w, frame.dataType())));
    it->start();
    for (int32_t y = 0; y < h; ++y) {
      it->copyRow(buffer);
      std::memcpy(pixels.data() + y * rowBytes, buffer.data(), size_t(rowBytes));
      it->next();
    }
    it->finish();
  } else {
    if (!frame.supportsAccess(kAccessDirectTiles)) return fail("no direct tiles");
    const TiffLayout& l = frame.layout();
    // Rows inside a tile are spaced by the aligned size of a full tile width, also in edge tiles
    // of which only a part is copied.
    const int64_t tileRow = alignedRowBytes(l.tileWidth, frame.dataType());
    DataBuffer buffer(static_cast<int32_t>(tileRow * l.tileLength));
    for (uint32_t tr = 0; tr < l.tilesDown; ++tr)
      for (uint32_t tc = 0; tc < l.tilesAcross; ++tc) {
        if (!frame.readTile(int32_t(tr), int32_t(tc), buffer)) return fail("readTile failed");
        // Stops at the image's last row: with height 100 and tile length 64, the second row of
        // tiles contributes 36 rows.
        for (uint32_t k = 0; k < l.tileLength && tr * l.tileLength + k < uint32_t(h); ++k) {
          uint32_t x0 = tc * l.tileWidth;
          // Clips the last column of tiles in the same way: at width 100 and tile width 64 the
          // second tile has x0 = 64 and gives 36 pixels.
          int64_t n = rowBytesOf(frame, std::min<int64_t>(l.tileWidth, w - x0));
          // With one bit per pixel, x0 = 48 is exactly byte 6, so neighbouring tiles join without
          // shifting bits.
          int64_t at = rowBytesOf(frame, x0);  // tile widths are multiples of 16
          std::memcpy(pixels.data() + (tr * l.tileLength + k) * rowBytes + at,
                      buffer.data() + k * tileRow, size_t(n));
        }
      }
  }
  // Tiles carry the file's padding beyond the last column; rows do not.
  if (frame.dataType() == kDataType1Bit && w % 8)
    for (int32_t y = 0; y < h; ++y) pixels[size_t(y * rowBytes + rowBytes - 1)] &= uint8_t(0xFF << (8 - w % 8));
  // A failed open leaves the stream in a failed state in which later writes do nothing, so the
  // single test at the end covers opening and writing.
  std::ofstream f(out, std::ios::binary);
  f << w << ' ' << h << ' ' << frame.colourKind() << ' ' << frame.dataType() << ' '
    << frame.bitsPerPixel() << ' ' << (frame.isDamaged() ? 1 : 0) << '\n';
  f.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
  return f ? 0 : fail("cannot write " + out);
}

// Here argv starts at the optional arguments, with the compression code at index 0. Frames are
// copied in order and the first failure ends the run.
int copy(TiffFormatCodec& codec, TiffReadFile& in, const std::string& out, int argc, char** argv) {
  int32_t compression = argc > 0 ? std::atoi(argv[0]) : 0;
  std::string organization = argc > 1 ? argv[1] : "";
  int32_t size = argc > 2 ? std::atoi(argv[2]) : 0;
  std::unique_ptr<WriteImageFileInterface> writer(codec.createWriter());
  if (!writer->setFileSpecifier(FileSpecifier::forPath(out))) return fail("cannot create " + out);
  // The concrete type is needed for framesWritten() and lastError(), which report whether a frame
  // went out.
  auto* tiffWriter = static_cast<TiffWriteFile*>(writer.get());
  for (int32_t i = 0; i < in.numFrames(); ++i) {
    std::unique_ptr<ReadImageFileFrameInterface> base(in.openFrame(i));
    // A second view of the frame that base owns. If openFrame() gave null, the cast gives null
    // too, so one test covers both cases.
    auto* frame = dynamic_cast<TiffReadFileFrame*>(base.get());
    if (!frame) return fail("cannot open frame");
    std::unique_ptr<WriteImageFileFrameInterface> wf(writer->createFrame());
    if (!wf) return fail("no write frame");
    int32_t h = 0, w = 0;
    frame->getDimensions(h, w);
    wf->setSize(h, w);
    wf->setColourKind(frame->colourKind());
    // The names do not pair up between reader and writer: storage bits are derived from the data
    // type, while the frame's bitsPerPixel() becomes the bits used.
    wf->setBitsPerPixel(bitsPerPixelOf(frame->dataType()));
    wf->setBitsUsed(frame->bitsPerPixel());
    wf->setPaletteCount(frame->paletteCount());
    // Three bytes per entry, so 256 colours take 768. At least one entry is allocated so that
    // data() is a usable pointer for frames without a palette.
    std::vector<uint8_t> palette(size_t(3 * std::max(frame->paletteCount(), 1)));
    frame->getPalette(frame->paletteCount(), palette.data());
    wf->setPalette(palette.data());
    std::unique_ptr<FormatCodecPropertySetIterator> props(frame->properties());
    for (props->reset(); !props->atEnd(); props->next()) {
      FormatCodecPropertyInterface* p = props->current();
      // These two are set further down from the command line; copying them here as well would add
      // them twice.
      if (p->type() == kPropertyCompression || p->type() == kPropertyDataOrganization) continue;
      wf->addProperty(*p);
    }
    std::unique_ptr<FormatCodecPropertyInterface> c(wf->createProperty(kPropertyCompression));
    auto* tc = dynamic_cast<TiffCompression*>(c.get());
    // Code 0 keeps whatever the new property already holds; another code must be one it accepts.
    // The property is added in both cases.
    if (tc && compression != 0 && !tc->selectCode(compression)) return fail("compression not offered");
    if (tc && !wf->addProperty(*tc)) return fail("compression refused");
    std::unique_ptr<FormatCodecPropertyInterface> o(wf->createProperty(kPropertyDataOrganization));
    auto* org = dynamic_cast<TiffDataOrganization*>(o.get());
    // Without an organization word nothing is added. A word other than "tiles" selects strips, and
    // a size of 0 leaves the property's own size in place.
    if (org && !organization.empty()) {
      if (organization == "tiles") {
        org->setOrganization(TiffDataOrganization::kTiles);
        if (size > 0 && !org->setTileSize(size, size)) return fail("tile size refused");
      } else {
        org->setOrganization(TiffDataOrganization::kStrips);
        if (size > 0) org->setRowsPerStrip(size);
      }
      wf->addProperty(*org);
    }
    DataModel model(frame->colourKind(), kSampleUnsigned, frame->dataType(), frame->bitsPerPixel());
    std::unique_ptr<RowIteratorInterface> rows(frame->createRowIterator(model));
    if (!rows) return fail("no row iterator");
    writer->writeFrame(*wf, *rows);
    // Success is read from the running count, which must be i + 1 after frame i.
    if (tiffWriter->framesWritten() != i + 1) return fail("frame not written: " + tiffWriter->lastError());
  }
  return 0;
}

// Skips correlations that are not valid. The result is borrowed from the property set, so the
// caller must keep the iterator alive while using it, as world() does.
const FormatCodecCorrelation* firstPlacement(FormatCodecPropertySetIterator& props) {
  for (props.reset(); !props.atEnd(); props.next())
    if (auto* c = dynamic_cast<const FormatCodecCorrelation*>(props.current()))
      if (c->isValid()) return c;
  return nullptr;
}

// Prints a line for each correlation, valid or not, unlike firstPlacement(). Note that
// getDimensions() fills height first while the output starts with the width.
int info(TiffReadFileFrame& frame) {
  int32_t h = 0, w = 0;
  frame.getDimensions(h, w);
  std::printf("size %d %d kind %d type %d bits %d orientation %d\n", w, h, frame.colourKind(),
              frame.dataType(), frame.bitsPerPixel(), frame.orientation());
  std::unique_ptr<FormatCodecPropertySetIterator> props(frame.properties());
  for (props->reset(); !props->atEnd(); props->next()) {
    auto* c = dynamic_cast<const FormatCodecCorrelation*>(props->current());
    if (!c) continue;
    double x, y, z, ux, uy;
    c->getOrigin(x, y, z);
    c->getPixelSizes(ux, uy);
    std::printf("correlation kind %d origin %.6f %.6f pixel %.6f %.6f rotation %.6f\n", c->kind(), x, y,
                ux, uy, c->rotation());
  }
  return 0;
}

int world(TiffReadFileFrame& frame, const std::string& target) {
  std::unique_ptr<FormatCodecPropertySetIterator> props(frame.properties());
  const FormatCodecCorrelation* c = firstPlacement(*props);
  if (!c) return fail("no placement");
  int32_t h = 0, w = 0;
  frame.getDimensions(h, w);
  FormatCodecWorldCorrelation out(FileSpecifier::forPath(target));
  out.copyPlacement(*c);
  // The target is set again after the copy, so the file goes there even if the placement brought a
  // specifier along.
  out.retarget(FileSpecifier::forPath(target));
  out.setImageSize(h, w);
  out.write();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return fail("usage: rows|tiles IN FRAME OUT | copy IN OUT [...]");
  std::string command = argv[1];
  // For copy, argv[5] is the organization word and must not be read as a number. The codec is
  // declared before the file that keeps a pointer to it and so outlives it.
  TiffFormatCodec codec(argc > 5 && command != "copy" ? std::atoi(argv[5]) : 2);
  TiffReadFile in(&codec, FileSpecifier::forPath(argv[2]), nullptr);
  try {
    if (command == "copy") return copy(codec, in, argv[3], argc - 4, argv + 4);
    // copy has already returned, since its arguments after OUT are optional. The rest need
    // argv[4]; info takes it only as a filler.
    if (argc < 5) return fail("missing output");
    std::unique_ptr<ReadImageFileFrameInterface> base(in.openFrame(std::atoi(argv[3])));
    auto* frame = dynamic_cast<TiffReadFileFrame*>(base.get());
    if (!frame) return fail("no such frame");
    if (command == "info") return info(*frame);
    if (command == "world") return world(*frame, argv[4]);
    return dump(*frame, command == "tiles", argv[4]);
  } catch (TESSAException* e) {
    std::unique_ptr<TESSAException> owned(e);
    return fail(e->text());
  }
}
