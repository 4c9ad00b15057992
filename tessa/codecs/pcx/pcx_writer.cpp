/*
 * Writes one image as a PCX file from settings gathered in a frame. The frame's setters check each
 * value as it comes, and settingsFit() judges the combination when writeFrame() runs. write() then
 * sends the header, the run-length coded rows and the colour table through append(), which
 * collects bytes in pending_ and passes them to the file in large pieces. The companions added to
 * the frame are written last, once the image is complete.
 */
#include "tessa/codecs/pcx/pcx_writer.h"

#include <algorithm>
#include <cstring>

#include "tessa/codec/read_interfaces.h"
#include "tessa/codecs/pcx/pcx_format_codec.h"
#include "tessa/codecs/pcx/pcx_header.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"

using namespace Tessa;

namespace {

// The header holds the last column and row in 16 bits, so a side may reach 65536. Bytes per line
// is stored as it is and must stop at 65535.
constexpr int64_t kLargestSide = 65536;
constexpr int64_t kLargestBytesPerLine = 65535;
constexpr size_t kFlushBytes = 64 * 1024;

// Throws a pointer, so handlers must catch FormatCodecException*, not a reference.
[[noreturn]] void fail(int32_t code, const char* message) { throw new FormatCodecException(code, message); }

int64_t bytesPerLineOf(int32_t bits, int64_t width) { return bits == 1 ? (width + 7) / 8 : width; }

bool sizeFits(int64_t width, int64_t height, int32_t bits) {
  return width >= 1 && width <= kLargestSide && height >= 1 && height <= kLargestSide &&
         bytesPerLineOf(bits, width) <= kLargestBytesPerLine;
}

// Low byte first: 639 (0x027F) becomes 7F 02. Bits above 16 are dropped, so callers must keep to
// the range.
void putLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

bool pcxCanWrite(const DataModel& model, int32_t width, int32_t height) {
  const int32_t kind = model.colourKind(), type = model.dataType(), bits = model.bitsUsed();
  const bool fits = ((kind == kColourPalette || kind == kColourGray) && type == kDataType8Bit && bits == 8) ||
                    (kind == kColourBitonal && type == kDataType1Bit && bits == 1);
  return fits && sizeFits(width, height, bits);
}

// Appends to `out` without clearing it. No run passes `count`, so each line can be decoded by
// itself. Seventy bytes of 5 become 255, 5, 199, 5: a run of 63, then one of 7.
void pcxEncodeLine(const uint8_t* line, size_t count, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < count) {
    const uint8_t v = line[i];
    size_t run = 1;
    while (i + run < count && run < 63 && line[i + run] == v) ++run;
    // A lone byte of 192 or more needs a count of 1, or a reader would take it for the start of a
    // run: 200 is written as 193, 200. In the worst case the output is twice the input.
    if (run == 1 && v < 192) {
      out.push_back(v);
    } else {
      out.push_back(static_cast<uint8_t>(192 + run));
      out.push_back(v);
    }
    i += run;
  }
}

// Frame settings

PcxWriteFileFrame::PcxWriteFileFrame() { setGrayRamp(); }

PcxWriteFileFrame::PcxWriteFileFrame(const ImageFormatCodec* codec, const FileSpecifier& file)
    : companions_(codec, file) {
  setGrayRamp();
}

// table_ has no initializer, so both constructors must call this. Unless a palette is set, it is
// also the table a gray frame is written with.
void PcxWriteFileFrame::setGrayRamp() {
  for (int i = 0; i < 256; ++i) table_[3 * i] = table_[3 * i + 1] = table_[3 * i + 2] = static_cast<uint8_t>(i);
}

void PcxWriteFileFrame::setSize(int32_t height, int32_t width) {
  if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide)
    fail(kPcxInvalidDimensions, "Invalid image dimensions");
  xMax_ = width - 1;
  yMax_ = height - 1;
  sizeSet_ = true;
}

// Unset bits become 8 for palette and gray, while bitonal forces 1. Once a frame is bitonal,
// setBitsUsed() takes only 1, so it can't change back to the other kinds.
void PcxWriteFileFrame::setColourKind(int32_t kind) {
  switch (kind) {
    case kColourPalette:
    case kColourGray:
      if (bitsPerPixel_ == 0) bitsPerPixel_ = 8;
      if (bitsPerPixel_ != 8) fail(kPcxInvalidBits, "Invalid Bits Per Pixel");
      break;
    case kColourBitonal:
      bitsPerPixel_ = 1;
      tableEntries_ = 2;
      // Entry 0 becomes black and entry 1 white; the other 254 entries keep what they held.
      std::memset(table_, 0, 3);
      std::memset(table_ + 3, 255, 3);
      break;
    default: fail(kPcxInvalidColourKind, "Invalid Bits Per Pixel");
  }
  colourKind_ = kind;
  // Drops the density and the companions, so properties must be added after the colour kind is
  // set.
  clearProperties();
}

void PcxWriteFileFrame::setBitsUsed(int32_t bits) {
  bool accepted = false;
  switch (colourKind_) {
    // With no kind chosen yet both depths pass, but a 1 set here makes a later setColourKind() for
    // palette or gray fail.
    case 0: accepted = bits == 1 || bits == 8; break;
    case kColourPalette:
    case kColourGray: accepted = bits == 8; break;
    case kColourBitonal: accepted = bits == 1; break;
    default: break;
  }
  if (!accepted) fail(kPcxInvalidBits, "Invalid Bits Per Pixel");
  bitsPerPixel_ = bits;
}

void PcxWriteFileFrame::setPaletteCount(int32_t count) {
  // A count out of range is ignored and the earlier one stays.
  if (count >= 1 && count <= 256) tableEntries_ = count;
}

void PcxWriteFileFrame::setPalette(const uint8_t* triples) {
  // Copies as many triples as the current count, so setPaletteCount() must come first and
  // `triples` must hold 3 * tableEntries_ bytes.
  if (triples) std::memcpy(table_, triples, 3 * static_cast<size_t>(tableEntries_));
}

FormatCodecPropertySetIterator* PcxWriteFileFrame::defaultProperties() const {
  auto* set = new PcxPropertySetIterator();
  set->adopt(new PcxDensityProperty(xDpi_, yDpi_));
  companions_.offerTo(*set);
  return set;
}

FormatCodecPropertyInterface* PcxWriteFileFrame::createProperty(const StringBuffer& name) const {
  if (name.isEmpty() || !textEquals(name, PcxDensityProperty::nameText())) return nullptr;
  return createProperty(kPropertyDensity);
}

FormatCodecPropertyInterface* PcxWriteFileFrame::createProperty(int32_t type) const {
  if (type == kPropertyCorrelation) return companions_.createCorrelation();
  return type == kPropertyDensity ? new PcxDensityProperty(xDpi_, yDpi_) : nullptr;
}

// Correlations go to companions_ and a density's values are copied into the frame. Any other
// property is refused with false.
bool PcxWriteFileFrame::addProperty(const FormatCodecPropertyInterface& property) {
  if (property.type() == kPropertyCorrelation) return companions_.add(property);
  const auto* density = dynamic_cast<const PcxDensityProperty*>(&property);
  if (!density) return false;
  xDpi_ = density->xDpi();
  yDpi_ = density->yDpi();
  return true;
}

void PcxWriteFileFrame::clearProperties() {
  xDpi_ = 0;
  yDpi_ = 0;
  properties_ = PcxPropertySetIterator();
  companions_.clear();
}

int64_t PcxWriteFileFrame::bytesPerLine() const { return bytesPerLineOf(bitsPerPixel_, width()); }

bool PcxWriteFileFrame::settingsFit() const {
  if (!sizeSet_) return false;
  switch (colourKind_) {
    case kColourPalette:
      if (bitsPerPixel_ != 8 || tableEntries_ != 256) return false;
      break;
    case kColourGray:
      if (bitsPerPixel_ != 8) return false;
      break;
    case kColourBitonal:
      if (bitsPerPixel_ != 1 || tableEntries_ != 2) return false;
      break;
    default: return false;
  }
  // Checked again because bytes per line depends on the depth. A width of 65536 passes setSize(),
  // but fits only at 1 bit (8192 bytes), not at 8 bits (65536).
  return sizeFits(width(), height(), bitsPerPixel_);
}

// Write file

PcxWriteFile::PcxWriteFile(const PcxFormatCodec* codec)
    : SingleFrameWriteFile(codec, "PCX does not support multiple frames") {}

WriteImageFileFrameInterface* PcxWriteFile::createFrame() { return new PcxWriteFileFrame(codec(), fileSpecifier()); }

void PcxWriteFile::writeFrame(WriteImageFileFrameInterface& frameInterface, RowIteratorInterface& rows) {
  const auto* frame = dynamic_cast<const PcxWriteFileFrame*>(&frameInterface);
  if (!frame) fail(kPcxInvalidFrame, "Invalid Frame Attributes");
  if (!frame->isReady()) fail(kPcxPropertiesNotSet, "Required Properties Not Set");
  checkFrame({frame->width(), frame->height(), frame->settingsFit(), frame->bytesPerLine()}, rows);
  // If this throws, the steps below are not reached: keepFile() isn't called and no companions are
  // written.
  write(*frame, rows);
  keepFile();
  frame->companions_.writeBeside(fileSpecifier(), int32_t(frame->height()), int32_t(frame->width()), frame->bitsPerPixel_);
}

void PcxWriteFile::append(const uint8_t* data, size_t count) {
  pending_.insert(pending_.end(), data, data + count);
  if (pending_.size() >= kFlushBytes) flush();
}

void PcxWriteFile::flush() {
  if (pending_.empty()) return;
  const int64_t count = static_cast<int64_t>(pending_.size());
  writeAt(bytesWritten_, pending_.data(), count);
  // The offset moves on only after writeAt() returns, and it is where the next piece goes.
  bytesWritten_ += count;
  pending_.clear();
}

void PcxWriteFile::write(const PcxWriteFileFrame& frame, RowIteratorInterface& rows) {
  const bool bitonal = frame.colourKind_ == kColourBitonal;
  const int64_t lineBytes = frame.bytesPerLine();
  uint8_t header[kPcxHeaderBytes] = {};
  header[0] = 10;
  header[1] = 5;
  header[2] = 1;
  header[3] = static_cast<uint8_t>(frame.bitsPerPixel_);
  // Bytes 4 to 7, the first column and row, stay zero, so these are the last ones, not the width
  // and height.
  putLe16(header + 8, static_cast<uint32_t>(frame.xMax_));
  putLe16(header + 10, static_cast<uint32_t>(frame.yMax_));
  putLe16(header + 12, frame.xDpi_);
  putLe16(header + 14, frame.yDpi_);
  if (bitonal) std::memset(header + 19, 255, 3);  // header colours black, then white
  header[65] = 1;
  putLe16(header + 66, static_cast<uint32_t>(lineBytes));
  // Resets what an earlier write may have left, so that the header lands at offset 0.
  pending_.clear();
  bytesWritten_ = 0;
  append(header, sizeof header);

  // At least lineBytes long, so the memcpy below stays inside the buffer even when the iterator
  // reports shorter rows.
  DataBuffer input(std::max<int32_t>(rows.rowBytes(), static_cast<int32_t>(lineBytes)));
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  std::vector<uint8_t> coded;
  const int64_t height = frame.height(), width = frame.width();
  rows.start();
  for (int64_t r = 0; r < height; ++r) {
    rows.copyRow(input);
    std::memcpy(line.data(), input.data(), line.size());
    if (bitonal) {
      // The file's set bits are white; bits past the width are zero.
      for (uint8_t& b : line) b = static_cast<uint8_t>(~b);
      if (width % 8 != 0) line.back() &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    }
    coded.clear();
    pcxEncodeLine(line.data(), line.size(), coded);
    append(coded.data(), coded.size());
    // start() already stands on the first row, so next() is called height - 1 times.
    if (r + 1 < height) rows.next();
  }
  rows.finish();
  // The whole table of 768 bytes follows for bitonal files too, whatever tableEntries_ says.
  // Nothing may be appended after it: the marker must stay 769 bytes before the end.
  const uint8_t marker = kPcxTableMarker;
  append(&marker, 1);
  append(frame.table_, sizeof frame.table_);
  // append() holds back anything under 64 KiB, so without this the end of the file would be lost.
  flush();
}
