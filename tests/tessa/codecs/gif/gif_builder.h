#pragma once
// Builds GIF files for the tests (with a plain LZW coder that sends every
// pixel as a literal code, or with explicit codes), and decodes files
// through the codec.

#include <cstdint>
#include <string>
#include <vector>

namespace GifTest {

using Bytes = std::vector<uint8_t>;

// LZW codes and the widths they are sent with.
struct Code {
  unsigned value;
  int bits;
};

// Codes for `pixels` as literals, a clear code often enough that the code
// width never grows, and the end code.
std::vector<Code> literalCodes(const Bytes& pixels, int minimumCodeSize);

// Packs codes least significant bit first into data sub-blocks of up to
// `blockBytes` bytes, ended by a zero-length sub-block.
std::string packCodes(const std::vector<Code>& codes, int minimumCodeSize, size_t blockBytes = 255);

struct GifImage {
  uint16_t width = 1, height = 1;
  bool interlaced = false;
  Bytes localTable;  // triples; sized 2^n entries
  std::string data;  // minimum code size and sub-blocks
};

struct GifFile {
  uint16_t screenWidth = 1, screenHeight = 1;
  Bytes globalTable;          // triples; sized 2^n entries
  std::string beforeImages;   // extensions or other bytes
  std::vector<GifImage> images;
  bool trailer = true;

  std::string bytes() const;
};

// An image whose pixels are sent as literal codes; interlaced images are
// sent in interlace order.
GifImage literalImage(uint16_t width, uint16_t height, const Bytes& pixels, bool interlaced = false,
                      int minimumCodeSize = 8);

struct Decoded {
  int32_t frames = 0;
  int32_t width = 0, height = 0;
  bool interlaced = false;
  Bytes palette;  // the frame's triples
  Bytes indices;  // rows top first
};

Decoded decode(const std::string& path);

}  // namespace GifTest
