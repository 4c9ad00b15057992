#pragma once
// The one place that talks to libpng. libpng reports errors by a long jump
// out of its error routine; here every call that may raise one runs in a
// small function that sets the jump point, holds no object with a
// destructor, and answers false when libpng failed. Callers turn that into
// an exception. Nothing else in the codec includes <png.h>.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tessa {

class DataStreamInterface;

namespace PngLibrary {

// Where the decoder's bytes come from. read() fills all `count` bytes or
// answers false; it must not throw.
class ByteSource {
 public:
  virtual ~ByteSource();
  virtual bool read(uint8_t* data, size_t count) = 0;
};

// Where the encoder's bytes go. Both answer false on failure; neither throws.
class ByteSink {
 public:
  virtual ~ByteSink();
  virtual bool write(const uint8_t* data, size_t count) = 0;
  virtual bool flush() = 0;
};

// A source over a data stream, read in pieces that fit its 32-bit counts.
class StreamSource : public ByteSource {
 public:
  explicit StreamSource(DataStreamInterface& stream) : stream_(stream) {}
  bool read(uint8_t* data, size_t count) override;

 private:
  DataStreamInterface& stream_;
};

class StreamSink : public ByteSink {
 public:
  explicit StreamSink(DataStreamInterface& stream) : stream_(stream) {}
  bool write(const uint8_t* data, size_t count) override;
  bool flush() override { return true; }

 private:
  DataStreamInterface& stream_;
};

// PNG colour types.
enum ColourType : int {
  kGray = 0,
  kRgb = 2,
  kPalette = 3,
  kGrayAlpha = 4,
  kRgbAlpha = 6,
};

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 0;
  int colourType = 0;
  int interlace = 0;
  int compression = 0;
  int filter = 0;
  int channels = 0;
};

struct Rgb16 {
  uint16_t red = 0, green = 0, blue = 0, gray = 0;
  uint8_t index = 0;
};

struct TextChunk {
  std::string keyword;
  std::string text;
};

// The ancillary chunks before the image data that the codec exposes.
struct Chunks {
  bool hasTransparency = false;  // tRNS
  std::vector<uint8_t> paletteAlpha;
  Rgb16 transparentColour;

  bool hasGamma = false;
  double gamma = 0;

  bool hasDensity = false;  // pHYs
  uint32_t densityX = 0, densityY = 0;
  int densityUnit = 0;  // 0 unknown, 1 metre

  bool hasBackground = false;  // bKGD
  Rgb16 background;

  bool hasSrgb = false;
  int srgbIntent = 0;

  bool hasScale = false;  // sCAL
  int scaleUnit = 0;      // 1 metre, 2 radian
  double scaleWidth = 0, scaleHeight = 0;

  bool hasPageOffset = false;  // oFFs
  int32_t offsetX = 0, offsetY = 0;
  int offsetUnit = 0;  // 0 pixel, 1 micrometre

  bool hasSignificantBits = false;  // sBIT
  uint8_t significantGray = 0;

  std::vector<TextChunk> texts;  // tEXt and zTXt, in file order
  std::vector<uint16_t> histogram;
};

// What the decoder turns the stored samples into.
struct Transforms {
  bool strip16 = false;
  bool stripAlpha = false;
  bool expand = false;              // palette/tRNS to RGB(A), low-depth gray to 8 bits
  bool expandGrayTo8 = false;       // low-depth gray to 8 bits, never adding alpha
  bool filler = false;              // a 255 byte after each RGB triple
  bool packing = false;             // one index per byte
  bool gamma = false;
  double fileGamma = 0;
  bool interlaceHandling = false;
};

// One PNG being read. Not copyable; destroys libpng's structures with it.
class Decoder {
 public:
  // `source` must outlive the decoder.
  explicit Decoder(ByteSource& source);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // False when libpng could not create its structures.
  bool isValid() const { return png_ != nullptr && info_ != nullptr; }
  // libpng's message for the last failure.
  std::string error() const;

  // Reads the chunks up to the image data; `signatureBytes` were already
  // consumed from the source.
  bool readInfo(int signatureBytes);
  Header header() const;
  // (red, green, blue) triples of PLTE.
  std::vector<uint8_t> palette() const;
  Chunks chunks() const;

  // Sets the transforms and lets libpng work out the rows they give; at
  // most once, before the first row. Answers the decoded row size through
  // rowBytes(), and the number of passes for interlace handling.
  bool applyTransforms(const Transforms& transforms);
  size_t rowBytes() const { return rowBytes_; }
  int passes() const { return passes_; }

  // Decodes the next row into `row` (rowBytes() bytes).
  bool readRow(uint8_t* row);
  // Decodes the whole image, every pass over every row.
  bool readImage(uint8_t** rows, uint32_t height);

 private:
  struct State;
  std::unique_ptr<State> state_;
  void* png_ = nullptr;
  void* info_ = nullptr;
  size_t rowBytes_ = 0;
  int passes_ = 1;
};

// The image and chunks one PNG file is written with. Row layout: samples
// at `bitDepth`, or one byte per sample with `pack`, and with `stripFiller`
// a fourth byte per pixel that is dropped.
struct EncodeLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 8;
  int colourType = kRgb;
  int compressionLevel = 6;
  bool stripFiller = false;
  bool pack = false;
  std::vector<uint8_t> palette;  // triples
  Chunks chunks;
};

class Encoder {
 public:
  explicit Encoder(ByteSink& sink);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool isValid() const { return png_ != nullptr && info_ != nullptr; }
  std::string error() const;

  // Writes the signature and every chunk before the image data.
  bool writeHeader(const EncodeLayout& layout);
  bool writeRow(const uint8_t* row);
  // Writes the image end.
  bool finish();

 private:
  bool writeHeaderGuarded(const EncodeLayout& layout);

  struct State;
  std::unique_ptr<State> state_;
  void* png_ = nullptr;
  void* info_ = nullptr;
};

// True when the bytes are the PNG signature.
bool isSignature(const uint8_t* bytes, size_t count);

// The library's banner, for the codec's credits text.
std::string banner();

}  // namespace PngLibrary
}  // namespace Tessa
