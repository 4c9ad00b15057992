/*
 * Serves codecs from a byte vector: setMode() must first pick reading or writing, reads then
 * advance position_ while writes append to bytes_, and after close() reads, writes, mode changes
 * and rewinds fail.
 */
#include "tessa/codec/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace Tessa {

MemoryDataStream::MemoryDataStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

void MemoryDataStream::read(int32_t count, void* buffer, int32_t& bytesRead) {
  if (closed_ || mode_ != kReading || count < 0 || (count > 0 && !buffer)) {
    bytesRead = -1;
    return;
  }
  // A short read is no error: with 10 bytes, position 8 and count 5, n is 2, and the next read
  // gives 0, not -1.
  size_t n = std::min(static_cast<size_t>(count), bytes_.size() - position_);
  if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  bytesRead = static_cast<int32_t>(n);
}

bool MemoryDataStream::write(int32_t count, const void* buffer) {
  if (closed_ || mode_ != kWriting || count < 0 || (count > 0 && !buffer)) return false;
  const auto* p = static_cast<const uint8_t*>(buffer);
  bytes_.insert(bytes_.end(), p, p + count);
  return true;
}

bool MemoryDataStream::setMode(int32_t mode) {
  // The direction is chosen once; a second setMode() is refused.
  if (closed_ || mode_ != kNone || (mode != kReading && mode != kWriting)) return false;
  mode_ = mode;
  return true;
}

bool MemoryDataStream::rewind() {
  if (closed_ || mode_ != kReading) return false;
  position_ = 0;
  return true;
}

void MemoryDataStream::close() { closed_ = true; }

}  // namespace Tessa
