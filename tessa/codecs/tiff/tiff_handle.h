#pragma once
// The one place that talks to libtiff's open and close: every handle gets
// its own error and warning handlers (the host may use libtiff too, so no
// process-wide handler is ever set), a bound on single allocations, and
// read mode without mapping so that a truncated file is an error rather
// than a fault.

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Tessa {

// Registers the GeoTIFF tags with libtiff once per process.
void ensureGeoTiffTagsRegistered();

// The largest single allocation libtiff may make for one of our handles.
inline constexpr int64_t kTiffMaxSingleAlloc = int64_t(256) << 20;
// Directories beyond this many are not looked at.
inline constexpr int kTiffMaxDirectories = 10000;

class TiffHandle {
 public:
  // Null when the file cannot be opened as a TIFF.
  static std::unique_ptr<TiffHandle> openRead(const std::string& path);
  // Takes the descriptor (closed with the handle); null on failure, the
  // descriptor is closed then too.
  static std::unique_ptr<TiffHandle> openWrite(int fd, const std::string& name);

  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  ~TiffHandle();

  TIFF* get() const { return tif_; }
  // The last error libtiff reported on this handle ("" when none).
  const std::string& lastError() const { return messages_->error; }
  int errorCount() const { return messages_->errors; }
  // Flushes (write mode) and closes; false when the flush failed.
  bool close();

  struct Messages {
    std::string error;
    std::string warning;
    int errors = 0;
  };

 private:
  TiffHandle() : messages_(new Messages) {}
  static std::unique_ptr<TiffHandle> open(const std::string& name, const char* mode, int fd);

  TIFF* tif_ = nullptr;
  bool writing_ = false;
  std::unique_ptr<Messages> messages_;
};

}  // namespace Tessa
