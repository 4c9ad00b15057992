#pragma once
// A byte stream that stream-capable codecs read from and write to.
// Failures are reported by return values; nothing is thrown.

#include <cstdint>

namespace Tessa {

class DataStreamInterface {
 public:
  enum Mode : int32_t { kNone = 0, kReading = 1, kWriting = 2 };

  virtual ~DataStreamInterface();
  // Reads up to `count` bytes; `bytesRead` is -1 on failure, 0 at the end.
  virtual void read(int32_t count, void* buffer, int32_t& bytesRead) = 0;
  // True when every byte was written.
  virtual bool write(int32_t count, const void* buffer) = 0;
  // Refused once a mode is set or when nothing is open.
  virtual bool setMode(int32_t mode) = 0;
  // Reading streams only.
  virtual bool rewind() = 0;
  virtual void close() = 0;
};

}  // namespace Tessa
