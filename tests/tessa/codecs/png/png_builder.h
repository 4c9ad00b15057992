#pragma once
// Builds PNG files in memory for the tests, with zlib and nothing of the
// codec: any header, samples given per pixel, extra chunks before the
// image data, and Adam7 interlacing.

#include <cstdint>
#include <string>
#include <vector>

namespace PngTest {

struct PngBuilder {
  uint32_t width = 1;
  uint32_t height = 1;
  uint8_t bitDepth = 8;
  uint8_t colourType = 0;
  uint8_t compression = 0;
  uint8_t filter = 0;
  uint8_t interlace = 0;
  // Samples of each row: channels x width values at bitDepth.
  std::vector<std::vector<uint32_t>> rows;
  // (type, data) chunks written after IHDR, before IDAT.
  std::vector<std::pair<std::string, std::string>> chunks;

  PngBuilder& chunk(const std::string& type, const std::string& data) {
    chunks.emplace_back(type, data);
    return *this;
  }
  int channels() const;
  // The whole file.
  std::string bytes() const;
  // Only the compressed image data (the IDAT payload).
  std::string imageData() const;
};

// Big-endian fields for chunk data.
std::string be32(uint32_t v);
std::string be16(uint32_t v);
// A chunk with its length and CRC.
std::string pngChunk(const std::string& type, const std::string& data);

// Offset of the first chunk of `type` (its length field), or npos.
size_t findChunk(const std::string& png, const std::string& type);

}  // namespace PngTest
