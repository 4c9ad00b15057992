/*
 * Reads TRAW files through the library's codec interfaces and builds such files for tests. The
 * codec identifies a file by parsing its header and opens it as a read file with at most one
 * frame, which creates row iterators or copies gray tiles. Frames and iterators copy the parsed
 * header but only refer to the ImageFileReader inside the read file, so the read file must outlive
 * them. Pixels are fetched on demand, one stored row per iterator step or one line at a time for a
 * tile. The builder writes the layout that the header parser expects, so the two must change
 * together.
 */
#include "raw_codec.h"

#include <cstring>
#include <memory>

#include "tessa/codec/file_reader.h"
#include "tessa/codec/property.h"
#include "tessa/codec/read_interfaces.h"
#include "tessa/image/pixel_ops.h"
#include "tessa/model/data_model.h"
#include "tessa/rows/data_buffer.h"
#include "tessa/session/exceptions.h"
#include "tessa/support/checked.h"
#include "test_session.h"

using namespace Tessa;

namespace TessaTest {

namespace {

constexpr int64_t kHeaderBytes = 18;

// Bitonal rows round up to whole bytes, so 9 pixels take 2. The width is 64-bit so that 4 * width
// cannot overflow for any width the header accepts.
int64_t rawRowBytes(int32_t kind, int64_t width) {
  switch (kind) {
    case kColourRgb: return 4 * width;
    case kColourBitonal: return (width + 7) / 8;
    default: return width;
  }
}

struct Header {
  uint8_t version, kind, bits, orientation;
  int32_t width, height;
  int32_t paletteCount;
  uint8_t palette[3 * 256];
  int64_t rowsAt;
  int64_t rowBytes;
};

// Answers false for a short file, a wrong signature or unusable dimensions, and may leave `h`
// partly filled then. The version is stored but not judged, because identify() and RawReadFile
// apply different rules to it.
bool readHeader(const ImageFileReader& file, Header& h) {
  uint8_t b[kHeaderBytes];
  if (!file.readAt(0, b, kHeaderBytes) || std::memcmp(b, "TRAW", 4) != 0) return false;
  h.version = b[4];
  h.kind = b[5];
  h.bits = b[6];
  h.orientation = b[7];
  uint32_t w = le32(b + 8), hgt = le32(b + 12);
  // Dimensions are kept as int32_t, so larger values are refused here rather than turning negative
  // in the casts below.
  if (w == 0 || hgt == 0 || w > INT32_MAX || hgt > INT32_MAX) return false;
  h.width = static_cast<int32_t>(w);
  h.height = static_cast<int32_t>(hgt);
  // The palette array has room for 256 triples, so the count is clamped before anything is read
  // into it.
  h.paletteCount = std::min<int32_t>(le16(b + 16), 256);
  if (!file.readAt(kHeaderBytes, h.palette, 3 * h.paletteCount)) return false;
  // The row offset uses the unclamped count, since the file stores every entry. With 300 entries
  // only 256 are kept, but the rows start at 18 + 900 = 918.
  h.rowsAt = kHeaderBytes + 3 * int64_t(le16(b + 16));
  h.rowBytes = rawRowBytes(h.kind, h.width);
  return true;
}

// Rows of a region of the image; the whole image unless narrowed.
class RawRowIterator : public SubRegionRowIteratorInterface {
 public:
  // Both buffers are sized for a full stored row, so narrowing the region later needs no new
  // allocation.
  RawRowIterator(const ImageFileReader& file, const Header& h)
      : file_(file), h_(h), region_(h.height, h.width) {
    row_.resize(static_cast<int32_t>(h.rowBytes));
    out_.resize(static_cast<int32_t>(h.rowBytes));
  }
  // Follows the current region, not the stored row: 10 columns of RGB give 40 bytes whatever the
  // image width.
  int32_t rowBytes() const override {
    return static_cast<int32_t>(rawRowBytes(h_.kind, region_.numColumns()));
  }
  // Hands out the row decoded last, so start() must have run, and `buffer` must hold rowBytes()
  // bytes.
  void copyRow(DataBuffer& buffer) override {
    std::memcpy(buffer.data(), out_.data(), static_cast<size_t>(rowBytes()));
  }
  // Stepping past the last row reads nothing and still answers true, so the caller has to stop by
  // numRows(). For rows 2 to 4, start() decodes row 2, two calls decode rows 3 and 4, and a third
  // leaves the buffer as it was.
  bool next() override {
    ++index_;
    if (region_.firstRow() + index_ <= region_.lastRow()) decode();
    return true;
  }
  int32_t numRows() const override { return region_.numRows(); }
  int32_t numColumns() const override { return region_.numColumns(); }
  // The region must be set before this call, because the first row is read at once. index_ counts
  // from the region's first row, so calling start() again rewinds.
  void start() override {
    index_ = 0;
    decode();
  }
  void finish() override {}
  void resetRegion() override { region_.reset(); }
  void setFirst(int32_t row, int32_t column) override { region_.setFirst(row, column); }
  void getFirst(int32_t& row, int32_t& column) const override {
    row = region_.firstRow();
    column = region_.firstColumn();
  }
  void setLast(int32_t row, int32_t column) override { region_.setLast(row, column); }
  void getLast(int32_t& row, int32_t& column) const override {
    row = region_.lastRow();
    column = region_.lastColumn();
  }

 private:
  // Reads the whole stored row and then moves the wanted columns to the front of out_. A bitonal
  // region can begin inside a byte, which is why the copy works with pixel positions and a depth
  // in bits.
  void decode() {
    int64_t at = 0;
    int64_t row = region_.firstRow() + index_;
    // Row 3 of 40-byte rows starting at 18 lies at 3 * 40 + 18 = 138. An offset that overflows and
    // a file that ends too early both raise the same exception, thrown as a pointer that the
    // catcher must delete.
    if (!checkedMulAdd(row, h_.rowBytes, h_.rowsAt, at) || !file_.readAt(at, row_.data(), h_.rowBytes))
      throw new FormatCodecException(kCorruptImage, ExceptionText::kCorruptImage);
    int32_t bpp = h_.kind == kColourRgb ? 32 : h_.kind == kColourBitonal ? 1 : 8;
    copyPixels(row_.data(), region_.firstColumn(), out_.data(), 0, region_.numColumns(), bpp);
  }
  const ImageFileReader& file_;
  Header h_;
  RowRegion region_;
  DataBuffer row_, out_;
  int32_t index_ = 0;
};

// Gray frames also hand out 256 x 256 tiles directly.
class RawFrame : public ReadImageFileFrameInterface, public DirectTileReadInterface {
 public:
  RawFrame(const ImageFileReader& file, const Header& h) : file_(file), h_(h) {}
  bool supportsAccess(int32_t mode) const override {
    return mode == kAccessSequentialRows || mode == kAccessRowsFromAnyRow ||
           (mode == kAccessDirectTiles && h_.kind == kColourGray);
  }
  int32_t tileSize() const override { return h_.kind == kColourGray ? 256 : 0; }
  // Tile lines are always 256 bytes apart in `buffer`, even at the image's edges. Bytes outside
  // the image are not written and keep their earlier values.
  bool readTile(int32_t tileRow, int32_t tileColumn, DataBuffer& buffer) override {
    ++tilesRead;
    if (h_.kind != kColourGray || buffer.size() < 256 * 256) return false;
    int64_t x = int64_t(tileColumn) * 256;
    // The last tile column can be narrower: in an image 600 wide, column 2 starts at 512 and has
    // 88 pixels.
    int64_t count = std::min<int64_t>(256, h_.width - x);
    for (int64_t y = 0; y < 256; ++y) {
      int64_t row = int64_t(tileRow) * 256 + y;
      if (row >= h_.height || count <= 0) break;
      if (!file_.readAt(h_.rowsAt + row * h_.rowBytes + x, buffer.data() + y * 256, count)) return false;
    }
    return true;
  }
  // Shared by all frames and not reset here, so a test should compare the values before and after
  // its work.
  static inline int tilesRead = 0;
  void getDimensions(int32_t& height, int32_t& width) const override {
    height = h_.height;
    width = h_.width;
  }
  int32_t colourKind() const override { return h_.kind; }
  int32_t dataType() const override {
    switch (h_.kind) {
      case kColourRgb: return kDataType32Bit;
      case kColourBitonal: return kDataType1Bit;
      default: return kDataType8Bit;
    }
  }
  // This is the header's own byte, which need not agree with the storage size that dataType()
  // derives from the colour kind.
  int32_t bitsPerPixel() const override { return h_.bits; }
  int32_t orientation() const override { return h_.orientation; }
  int32_t paletteCount() const override { return h_.paletteCount; }
  // Copies the smaller of the two counts, so triples beyond the stored palette stay untouched.
  void getPalette(int32_t count, uint8_t* triples) const override {
    std::memcpy(triples, h_.palette, static_cast<size_t>(3 * std::min(count, h_.paletteCount)));
  }
  RowIteratorInterface* createRowIterator(const DataModel&) override {
    return new RawRowIterator(file_, h_);
  }
  FormatCodecPropertySetIterator* properties() const override {
    return new FormatCodecPropertySetIterator();
  }
  FormatCodecPropertyInterface* property(const StringBuffer&) const override { return nullptr; }
  FormatCodecPropertyInterface* property(int32_t) const override { return nullptr; }

 private:
  const ImageFileReader& file_;
  Header h_;
};

class RawReadFile : public ReadImageFileInterface {
 public:
  // Failure is not thrown but shows as zero frames. A version 2 file also ends up here without
  // frames, although identify() calls it readable.
  RawReadFile(ImageFormatCodec* codec, const FileSpecifier& specifier) : codec_(codec), spec_(specifier) {
    if (file_.open(specifier) && readHeader(file_, h_) && h_.version == 1) frames_ = 1;
  }
  ImageFormatCodec* codec() const override { return codec_; }
  const FileSpecifier& fileSpecifier() const override { return spec_; }
  int32_t numFrames() const override { return frames_; }
  ReadImageFileFrameInterface* openFrame(int32_t index) override {
    return index >= 0 && index < frames_ ? new RawFrame(file_, h_) : nullptr;
  }

 private:
  ImageFormatCodec* codec_;
  FileSpecifier spec_;
  ImageFileReader file_;
  Header h_{};
  int32_t frames_ = 0;
};

}  // namespace

int RawCodec::tilesRead() { return RawFrame::tilesRead; }

void RawCodec::getVersion(int32_t& major, int32_t& minor, int32_t& build) const {
  major = 1;
  minor = 0;
  build = 589;
}
int32_t RawCodec::capabilities() const { return kCanRead; }
bool RawCodec::canCreateFile(const FileSpecifier&) const { return false; }
bool RawCodec::hasWeakSignature() const { return false; }
bool RawCodec::supportsOption(int32_t code) const { return code == 0; }
bool RawCodec::supportsProperty(int32_t, const StringBuffer&) const { return false; }
int32_t RawCodec::numVariantTexts() const { return 0; }
void RawCodec::variantText(int32_t, StringBuffer& out) const { out = StringBuffer::fromText(""); }
bool RawCodec::primaryText(StringBuffer& out) const {
  out = StringBuffer::fromText("");
  return false;
}
bool RawCodec::secondaryText(StringBuffer& out) const { return primaryText(out); }
bool RawCodec::creditsText(StringBuffer& out) const { return primaryText(out); }

// The counter is mutable because this method is const, and it also counts calls that fail to
// recognize the file.
IdentifyResult RawCodec::identify(const FileSpecifier& file, CompanionFileLocator*) const {
  ++identifyCalls;
  ImageFileReader reader;
  Header h;
  if (!reader.open(file) || !readHeader(reader, h)) return kNotRecognized;
  return h.version >= 3 ? kUnsupportedVariant : kReadable;
}

bool RawCodec::canWrite(const DataModel&, int32_t, int32_t) const { return false; }

ReadImageFileInterface* RawCodec::openForRead(const FileSpecifier& file, CompanionFileLocator*) const {
  return openForRead(file);
}

// The const_cast is needed because the read file hands its codec back as a non-const pointer. A
// file that cannot be read still yields an object, with numFrames() at 0.
ReadImageFileInterface* RawCodec::openForRead(const FileSpecifier& file) const {
  ++openCalls;
  return new RawReadFile(const_cast<RawCodec*>(this), file);
}

// Rows are appended without checking them against width and height, so a test can leave some out
// and get a file whose header parses but whose decoding fails. The palette length must be a
// multiple of 3, or the leftover bytes shift the rows.
std::string RawImage::bytes() const {
  std::string out("TRAW", 4);
  out += static_cast<char>(version);
  out += static_cast<char>(colourKind);
  out += static_cast<char>(bitsUsed);
  out += static_cast<char>(orientation);
  // Least significant byte first: a width of 300 becomes 2C 01 00 00.
  for (uint32_t v : {width, height})
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  uint32_t count = static_cast<uint32_t>(palette.size() / 3);
  out += static_cast<char>(count & 0xFF);
  out += static_cast<char>(count >> 8);
  out.append(palette.begin(), palette.end());
  for (const auto& row : rows) out.append(row.begin(), row.end());
  return out;
}

std::string RawImage::writeTo(const std::string& path) const {
  writeFile(path, bytes());
  return path;
}

}  // namespace TessaTest
