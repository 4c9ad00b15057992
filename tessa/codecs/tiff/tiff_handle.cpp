#include "tessa/codecs/tiff/tiff_handle.h"

#include "tessa/codecs/tiff/geotiff_library.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "zelplatform/runtime_files.h"

#include <xtiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Tessa {

namespace {

// The library's text without the name of its function that failed: the
// user knows nothing of libtiff's functions.
std::string formatMessage(const char*, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  return text;
}

int keepError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<TiffHandle::Messages*>(user);
  m->error = formatMessage(module, fmt, ap);
  ++m->errors;
  return 1;  // handled: the process-wide handler is not called
}

int keepWarning(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  static_cast<TiffHandle::Messages*>(user)->warning = formatMessage(module, fmt, ap);
  return 1;
}

}  // namespace

void ensureGeoTiffTagsRegistered() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (const GeoTiffLibrary* geotiff = GeoTiffLibrary::get()) geotiff->initializeTags();
  });
}

std::unique_ptr<TiffHandle> TiffHandle::open(const std::string& name, const char* mode, int fd) {
  // Without libtiff no file opens as a TIFF; loading it here, and not
  // earlier, keeps it out of processes that never meet a TIFF file.
  const TiffLibrary* lib = TiffLibrary::get();
  if (!lib) {
    if (fd >= 0) zelplatform::closeFile(fd);
    return nullptr;
  }
  ensureGeoTiffTagsRegistered();
  std::unique_ptr<TiffHandle> h(new TiffHandle);
  TIFFOpenOptions* opts = lib->openOptionsAlloc();
  if (!opts) {
    if (fd >= 0) zelplatform::closeFile(fd);
    return nullptr;
  }
  lib->openOptionsSetMaxSingleMemAlloc(opts, kTiffMaxSingleAlloc);
  lib->openOptionsSetErrorHandlerExtR(opts, keepError, h->messages_.get());
  lib->openOptionsSetWarningHandlerExtR(opts, keepWarning, h->messages_.get());
  h->tif_ = fd >= 0 ? lib->fdOpenExt(fd, name.c_str(), mode, opts) : lib->openExt(name.c_str(), mode, opts);
  lib->openOptionsFree(opts);
  if (!h->tif_) {
    // TIFFFdOpenExt leaves the descriptor open when it fails.
    if (fd >= 0) zelplatform::closeFile(fd);
    return nullptr;
  }
  h->writing_ = fd >= 0;
  return h;
}

std::unique_ptr<TiffHandle> TiffHandle::openRead(const std::string& path) {
  if (path.empty()) return nullptr;
  return open(path, "rm", -1);
}

std::unique_ptr<TiffHandle> TiffHandle::openWrite(int fd, const std::string& name) {
  return open(name, "w", fd);
}

bool TiffHandle::close() {
  if (!tif_) return true;
  bool ok = true;
  // Only errors of the final flush count: refused tags earlier were
  // reported to their callers.
  const int before = messages_->errors;
  if (writing_) ok = tiff().flush(tif_) == 1 && messages_->errors == before;
  tiff().close(tif_);
  tif_ = nullptr;
  return ok;
}

TiffHandle::~TiffHandle() { close(); }

}  // namespace Tessa
