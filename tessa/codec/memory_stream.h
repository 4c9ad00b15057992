#pragma once
// A data stream over bytes in memory: reads from a copy of the given
// bytes, or collects what is written. For stream-capable codecs, their
// tests and fuzz targets.

#include <cstdint>
#include <string>
#include <vector>

#include "tessa/codec/data_stream.h"

namespace Tessa {

class MemoryDataStream : public DataStreamInterface {
 public:
  MemoryDataStream() = default;  // empty, for writing
  explicit MemoryDataStream(std::vector<uint8_t> bytes);

  void read(int32_t count, void* buffer, int32_t& bytesRead) override;
  bool write(int32_t count, const void* buffer) override;
  bool setMode(int32_t mode) override;
  bool rewind() override;
  void close() override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool isClosed() const { return closed_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  int32_t mode_ = kNone;
  bool closed_ = false;
};

}  // namespace Tessa
