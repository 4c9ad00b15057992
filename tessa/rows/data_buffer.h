#pragma once

#include "tessa/tessa_export.h"

// Byte blocks that rows are read into.

#include <cstdint>

namespace Tessa {

class TESSA_EXPORT DataBuffer {
 public:
  DataBuffer();
  explicit DataBuffer(int32_t size);  // `size` bytes, zero-filled
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  virtual ~DataBuffer();
  virtual int32_t size() const;
  virtual uint8_t* data();
  virtual const uint8_t* data() const;
  // Frees the old bytes and allocates `n` (none when n <= 0); the new
  // bytes are zero-filled so that padding never carries stale memory.
  virtual void resize(int32_t n);
  virtual void assign(const DataBuffer& other);

 protected:
  // For views over memory the buffer does not own.
  void view(uint8_t* data, int32_t size);
  void forget();

 private:
  int32_t size_ = 0;
  uint8_t* data_ = nullptr;
};

// Views caller memory and never frees it.
class TESSA_EXPORT StaticBuffer : public DataBuffer {
 public:
  StaticBuffer(uint8_t* data, int32_t size);
  ~StaticBuffer() override;
};

}  // namespace Tessa
