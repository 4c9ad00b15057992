/*
 * Writes one uncompressed Targa file: header, optional colour map, pixel rows, footer, then any
 * companion files. The frame's setters fill state_ and collect placements; writeFrame() checks
 * that state against the row iterator and then writes. setFileSpecifier() must have opened handle_
 * before that. handle_, written_ and complete_ track the file: until complete_ is set, a failed
 * write or the destructor removes it.
 */
#include "tessa/codecs/targa/targa_write.h"

#include <cstring>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/correlation/correlation.h"
#include "tessa/model/data_type.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"
#include "zelplatform/files.h"
#include "zelplatform/runtime_files.h"

using namespace TessaCodecs;
using Tessa::FormatCodecException;

namespace {

constexpr int32_t kMaxSide = 65534;
constexpr int64_t kColourMapBytes = 768;

// Exceptions are thrown as pointers, so a handler must catch a pointer type, as writeFrame() does.
[[noreturn]] void fail(int32_t code, const char* message) { throw new FormatCodecException(code, message); }

}  // namespace

// ---- write file ----

TargaWriteFile::~TargaWriteFile() {
  if (handle_ >= 0) zelplatform::closeFile(handle_);
  if (handle_ >= 0 && !complete_) zelplatform::removeFile(file_.path());
}

void TargaWriteFile::discardFile() {
  if (handle_ < 0) return;
  zelplatform::closeFile(handle_);
  zelplatform::removeFile(file_.path());
  handle_ = -1;
}

bool TargaWriteFile::setFileSpecifier(const Tessa::FileSpecifier& file) {
  if (file.kind() != Tessa::FileSpecifier::kLocalPath) return false;
  if (!complete_) discardFile();
  file_ = file;
  if (!file.isUsableLocalPath()) return false;
  handle_ = zelplatform::createFileExclusive(file.path());
  // written_ must be cleared here, or writeFrame() would refuse the new file as a second frame.
  written_ = complete_ = false;
  return handle_ >= 0;
}

Tessa::WriteImageFileFrameInterface* TargaWriteFile::createFrame() {
  return new TargaWriteFileFrame(new Tessa::CorrelationPropertySetIterator(
      Tessa::CorrelationPropertySetIterator::kWriting, codec_, file_, nullptr));
}

void TargaWriteFile::writeCompanions(const TargaWriteFileFrame& frame) const {
  const TargaPropertySetIterator& set = frame.ownProperties();
  for (int32_t i = 0; i < set.count(); ++i) {
    auto* c = dynamic_cast<Tessa::FormatCodecExternalCorrelation*>(set.at(i));
    if (!c || !c->isValid()) continue;
    // A clone is retargeted, so the frame's own property stays as it was.
    std::unique_ptr<Tessa::FormatCodecExternalCorrelation> placed(
        static_cast<Tessa::FormatCodecExternalCorrelation*>(c->clone()));
    placed->retarget(file_);
    placed->setImageSize(frame.state().header.height, frame.state().header.width);
    placed->setBitsUsed(8);
    placed->write();
  }
}

void TargaWriteFile::writeOrThrow(const void* bytes, int64_t count, int64_t offset) {
  if (zelplatform::writeAt(handle_, bytes, count, offset) != zelplatform::TransferStatus::kDone)
    fail(kTargaWriteFailed, "Unable to write the Targa file");
}

void TargaWriteFile::writeFrame(Tessa::WriteImageFileFrameInterface& frameBase,
                                Tessa::RowIteratorInterface& rows) {
  auto* frame = dynamic_cast<TargaWriteFileFrame*>(&frameBase);
  if (!frame) fail(kTargaInvalidFrame, "Invalid Frame Attributes");
  const TargaHeader& header = frame->state().header;
  if (rows.numColumns() <= 0 || rows.numRows() <= 0) fail(kTargaInvalidIteratorSize, "Invalid RowIterator dimensions");
  if (header.imageType == 0 || header.width == 0 || header.height == 0)
    fail(kTargaParametersMismatch, "Parameters Set mismatch");
  if (written_) fail(kTargaMultipleFrames, "Targa does not support multiple frames");

  // Rows are taken as the iterator delivers them: 4 bytes a pixel for RGB,
  // 1 otherwise. An iterator of another size would leave rows unfilled or
  // be cut, so it is refused.
  const bool rgb = header.imageType == 2;
  const int64_t width = header.width, height = header.height;
  const int64_t inputPixelBytes = rgb ? 4 : 1;
  if (rows.numColumns() != width || rows.numRows() != height || rows.rowBytes() < width * inputPixelBytes)
    fail(kTargaInvalidIteratorSize, "Invalid RowIterator dimensions");
  if (handle_ < 0) fail(kTargaWriteFailed, "Unable to write the Targa file");
  // Set only after the checks: a frame refused above has written nothing and can be corrected and
  // tried again. From here on even a failed attempt uses up the file.
  written_ = true;

  try {
    uint8_t head[kTargaHeaderBytes];
    header.store(head);
    writeOrThrow(head, kTargaHeaderBytes, 0);
    int64_t dataOffset = kTargaHeaderBytes;
    if (header.colourMapType == 1) {
      // All 256 entries go out even if fewer were set, because the header declares 256 entries of
      // 24 bits, and 256 times 3 is the 768 bytes a reader skips to reach the pixels.
      writeOrThrow(frame->state().colourMap, kColourMapBytes, dataOffset);
      dataOffset += kColourMapBytes;
    }
    // 3 bytes a pixel for RGB, else 1. An RGB image of 65534 by 65534 has about 12.9 billion
    // bytes, so sizes and offsets need 64 bits.
    const int64_t rowBytes = width * (header.depth / 8);

    Tessa::DataBuffer input(rows.rowBytes());
    std::vector<uint8_t> output(static_cast<size_t>(rowBytes));
    rows.start();
    for (int64_t r = 0; r < height; ++r) {
      rows.copyRow(input);
      const uint8_t* in = input.data();
      if (rgb) {
        for (int64_t x = 0; x < width; ++x) {
          // Input is red, green, blue and a fourth byte; the file takes blue, green, red, and the
          // fourth byte is dropped.
          output[3 * x] = in[4 * x + 2];
          output[3 * x + 1] = in[4 * x + 1];
          output[3 * x + 2] = in[4 * x];
        }
      } else {
        std::memcpy(output.data(), in, static_cast<size_t>(rowBytes));
      }
      // The top row is the last row of the data area.
      writeOrThrow(output.data(), rowBytes, dataOffset + (height - 1 - r) * rowBytes);
      // Runs after the last row too, so the iterator must bear one step past its end.
      rows.next();
    }
    rows.finish();

    // The first 8 bytes stay zero, so readTargaLayout() finds the signature but an extension
    // offset of 0. Byte 25 is the closing zero.
    uint8_t footer[kTargaFooterBytes] = {};
    std::memcpy(footer + 8, kTargaSignature, sizeof kTargaSignature);
    footer[24] = '.';
    writeOrThrow(footer, kTargaFooterBytes, dataOffset + height * rowBytes);
  } catch (Tessa::TESSAException*) {
    discardFile();
    throw;
  }
  // Set before the companions are written, so a failure there does not cost the finished image.
  complete_ = true;
  writeCompanions(*frame);
}

// ---- write frame ----

TargaWriteFileFrame::TargaWriteFileFrame(Tessa::FormatCodecPropertySetIterator* correlations)
    : state_(new TargaWriterState), correlations_(correlations) {}
TargaWriteFileFrame::~TargaWriteFileFrame() = default;

void TargaWriteFileFrame::setSize(int32_t height, int32_t width) {
  height_ = height;
  width_ = width;
  // A side outside 1 to 65534 leaves the header as it was; on a new frame that is 0, which
  // writeFrame() refuses.
  if (height >= 1 && height <= kMaxSide) state_->header.height = static_cast<uint16_t>(height);
  if (width >= 1 && width <= kMaxSide) state_->header.width = static_cast<uint16_t>(width);
}

void TargaWriteFileFrame::setColourKind(int32_t kind) {
  colourKind_ = kind;
  TargaHeader& h = state_->header;
  switch (kind) {
    case Tessa::kColourRgb:
      h.imageType = 2;
      h.colourMapType = 0;
      h.mapLength = 0;
      h.mapEntryBits = 0;
      h.depth = 24;
      break;
    case Tessa::kColourPalette:
      h.imageType = 1;
      h.colourMapType = 1;
      h.firstMapEntry = 0;
      h.mapLength = 256;
      h.mapEntryBits = 24;
      h.depth = 8;
      break;
    case Tessa::kColourGray:
      h.imageType = 3;
      h.colourMapType = 0;
      h.mapLength = 0;
      h.mapEntryBits = 0;
      h.depth = 8;
      break;
    default:
      fail(kTargaInvalidColourModel, "Invalid Color Model");
  }
  // Choosing a kind drops the properties added so far, so addProperty() has to come after it, and
  // after a setPalette() that switches the kind.
  properties_ = TargaPropertySetIterator();
}

// Only checks the value; the stored depth comes from setColourKind(). RGB rows arrive with 32 bits
// a pixel though the file holds 24. While colourKind_ is 0, either size passes.
void TargaWriteFileFrame::setBitsPerPixel(int32_t bits) {
  const bool ok = colourKind_ == 0 ? (bits == 8 || bits == 32)
                                   : colourKind_ == Tessa::kColourRgb ? bits == 32 : bits == 8;
  if (!ok) fail(kTargaInvalidBits, "Invalid Bits Per Pixel");
}

void TargaWriteFileFrame::setBitsUsed(int32_t bits) {
  const bool ok = colourKind_ == 0                   ? (bits == 8 || bits == 24 || bits == 32)
                  : colourKind_ == Tessa::kColourRgb ? (bits == 24 || bits == 32)
                                                     : bits == 8;
  if (!ok) fail(kTargaInvalidBits, "Invalid Bits Per Pixel");
}

void TargaWriteFileFrame::setPaletteCount(int32_t count) {
  // Must precede setPalette(), which reads 3 bytes for each entry counted here. A count out of
  // range is ignored.
  if (count >= 1 && count <= 256) entryCount_ = count;
}

void TargaWriteFileFrame::setPalette(const uint8_t* triples) {
  std::memset(staging_, 0, sizeof staging_);
  // With 2 entries, 6 bytes are read and the other 254 entries stay black, as does the whole map
  // when triples is null.
  if (triples) std::memcpy(staging_, triples, static_cast<size_t>(3 * entryCount_));
  std::memset(state_->colourMap, 0, sizeof state_->colourMap);
  for (int32_t i = 0; i < entryCount_; ++i) {
    state_->colourMap[3 * i] = staging_[3 * i + 2];
    state_->colourMap[3 * i + 1] = staging_[3 * i + 1];
    state_->colourMap[3 * i + 2] = staging_[3 * i];
  }
  state_->hasColourMap = true;
  if (state_->header.colourMapType != 1) setColourKind(Tessa::kColourPalette);
}

Tessa::FormatCodecPropertySetIterator* TargaWriteFileFrame::defaultProperties() const {
  auto* set = new TargaPropertySetIterator();
  for (int32_t i = 0; correlations_ && i < correlations_->count(); ++i)
    if (correlations_->at(i)) set->add(*correlations_->at(i));
  return set;
}
Tessa::FormatCodecPropertyInterface* TargaWriteFileFrame::createProperty(const Tessa::StringBuffer&) const {
  return nullptr;
}
Tessa::FormatCodecPropertyInterface* TargaWriteFileFrame::createProperty(int32_t) const { return nullptr; }
// Only placements belong to a Targa frame; they go to companion files.
bool TargaWriteFileFrame::addProperty(const Tessa::FormatCodecPropertyInterface& p) {
  auto* c = dynamic_cast<const Tessa::FormatCodecCorrelation*>(&p);
  if (!c || !c->isValid()) return false;
  std::unique_ptr<Tessa::FormatCodecExternalCorrelation> own;
  // writeCompanions() handles external correlations only, so any other kind is rebuilt as a world
  // correlation with the same placement. Its FileSpecifier starts empty, and retarget() is called
  // on a clone when the image is written.
  if (auto* e = dynamic_cast<const Tessa::FormatCodecExternalCorrelation*>(c))
    own.reset(static_cast<Tessa::FormatCodecExternalCorrelation*>(e->clone()));
  else
    own.reset(new Tessa::FormatCodecWorldCorrelation(Tessa::FileSpecifier()));
  own->copyPlacement(*c);
  properties_.adopt(own.release());
  return true;
}
void TargaWriteFileFrame::clearProperties() {}
