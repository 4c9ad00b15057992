#pragma once
// Builds Targa files byte by byte for the tests, and decodes files through
// the codec into upright pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "tessa/codec/read_interfaces.h"
#include "tessa/rows/data_buffer.h"

namespace TargaTest {

struct TgaFile {
  uint8_t idLength = 0;
  uint8_t mapType = 0;
  uint8_t imageType = 2;
  uint16_t firstEntry = 0;
  uint16_t mapLength = 0;
  uint8_t entryBits = 0;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t depth = 24;
  uint8_t descriptor = 0;
  std::string map;     // colour-map bytes as stored
  std::string pixels;  // image data as stored
  bool footer = false;
  int extensionType = -1;  // attributes type of an extension area; -1 none

  std::string bytes() const;
};

// What the codec gives for a file, rows turned upright.
struct Decoded {
  int32_t frames = 0;
  int32_t width = 0, height = 0, colourKind = 0, orientation = -1;
  std::vector<uint8_t> palette;  // triples
  std::vector<uint8_t> pixels;   // RGBA, or one byte a pixel
};

Decoded decode(const std::string& path);

// Pixels of a decoded file as RGBA (palette and gray expanded).
std::vector<uint8_t> rgba(const Decoded& d);

// Rows from memory, top row first, `pixelBytes` bytes a pixel.
class MemoryRows : public Tessa::RowIteratorInterface {
 public:
  MemoryRows(int32_t height, int32_t width, int32_t pixelBytes, std::vector<uint8_t> pixels)
      : height_(height), width_(width), pixelBytes_(pixelBytes), pixels_(std::move(pixels)) {}
  int32_t rowBytes() const override { return width_ * pixelBytes_; }
  void copyRow(Tessa::DataBuffer& buffer) override {
    for (int32_t i = 0; i < rowBytes(); ++i) buffer.data()[i] = pixels_[size_t(row_ * rowBytes() + i)];
  }
  bool next() override {
    ++row_;
    return true;
  }
  int32_t numRows() const override { return height_; }
  int32_t numColumns() const override { return width_; }
  void start() override { row_ = 0; }
  void finish() override {}

 private:
  int32_t height_, width_, pixelBytes_;
  std::vector<uint8_t> pixels_;
  int32_t row_ = 0;
};

}  // namespace TargaTest
