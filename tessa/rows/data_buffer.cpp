/*
 * Holds a zero-filled heap block, or a view of memory owned elsewhere, behind one pointer and
 * size.
 */
#include "tessa/rows/data_buffer.h"

#include <cstring>

namespace Tessa {

DataBuffer::DataBuffer() = default;

DataBuffer::DataBuffer(int32_t size) { resize(size); }

DataBuffer::~DataBuffer() { delete[] data_; }

int32_t DataBuffer::size() const { return size_; }
uint8_t* DataBuffer::data() { return data_; }
const uint8_t* DataBuffer::data() const { return data_; }

// Old contents are lost. The fields are cleared before allocating, so if new throws, the
// destructor does not free the block twice.
void DataBuffer::resize(int32_t n) {
  delete[] data_;
  data_ = nullptr;
  size_ = 0;
  if (n > 0) {
    data_ = new uint8_t[static_cast<size_t>(n)]();
    size_ = n;
  }
}

void DataBuffer::assign(const DataBuffer& other) {
  // Without this, self-assignment would free the source before copying.
  if (other.data() == data_) return;
  resize(other.size());
  if (size_ > 0) std::memcpy(data_, other.data(), static_cast<size_t>(size_));
}

void DataBuffer::view(uint8_t* data, int32_t size) {
  data_ = data;
  size_ = data ? size : 0;
}

void DataBuffer::forget() {
  data_ = nullptr;
  size_ = 0;
}

StaticBuffer::StaticBuffer(uint8_t* data, int32_t size) { view(data, size); }

// Runs before the base destructor, whose delete[] then sees null.
StaticBuffer::~StaticBuffer() { forget(); }

}  // namespace Tessa
