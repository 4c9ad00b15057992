#include "tessa/codecs/tiff/tiff_handle.h"

#include "tessa/codecs/tiff/geotiff_library.h"
#include "tessa/codecs/tiff/tiff_library.h"
#include "zelplatform/runtime_files.h"

#ifdef _WIN32
#include <algorithm>

#include "zelplatform/files.h"
#endif
#ifndef ZEL_NO_GEOTIFF
#include <xtiffio.h>
#endif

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

#ifdef _WIN32
// libtiff's own Windows file layer names files in the ANSI code page and
// takes descriptors as system handles. Ours are UTF-8 names, opened by
// wide name through the platform layer, and the run time's file handles,
// so libtiff reads and writes through these instead.
struct ClientFile {
  std::FILE* file = nullptr;  // reading
  int handle = -1;            // writing: a runtime_files.h handle
  int64_t position = 0;       // of the handle
};

tmsize_t clientRead(thandle_t h, void* buffer, tmsize_t size) {
  auto* c = static_cast<ClientFile*>(h);
  if (size <= 0) return 0;
  if (c->file) return tmsize_t(std::fread(buffer, 1, size_t(size), c->file));
  // Reads back what was written, up to the end of the file.
  const int64_t length = zelplatform::fileLength(c->handle);
  if (length < 0) return -1;
  const int64_t count = c->position >= length ? 0 : std::min<int64_t>(size, length - c->position);
  if (count > 0 && zelplatform::readAt(c->handle, buffer, count, c->position) != zelplatform::TransferStatus::kDone)
    return -1;
  c->position += count;
  return tmsize_t(count);
}

tmsize_t clientWrite(thandle_t h, void* buffer, tmsize_t size) {
  auto* c = static_cast<ClientFile*>(h);
  if (c->file || size < 0) return -1;
  if (size > 0 && zelplatform::writeAt(c->handle, buffer, size, c->position) != zelplatform::TransferStatus::kDone)
    return -1;
  c->position += size;
  return size;
}

toff_t clientSeek(thandle_t h, toff_t offset, int whence) {
  auto* c = static_cast<ClientFile*>(h);
  if (offset > toff_t(INT64_MAX)) return toff_t(-1);
  if (c->file) {
    if (!zelplatform::seekFile(c->file, int64_t(offset), whence)) return toff_t(-1);
    return toff_t(zelplatform::tellFile(c->file));
  }
  // libtiff passes negative offsets of SEEK_CUR and SEEK_END as large ones.
  const int64_t delta = int64_t(offset);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = c->position;
  else if (whence == SEEK_END) base = zelplatform::fileLength(c->handle);
  if (base < 0 || base + delta < 0) return toff_t(-1);
  c->position = base + delta;
  return toff_t(c->position);
}

int clientClose(thandle_t h) {
  auto* c = static_cast<ClientFile*>(h);
  int result = 0;
  if (c->file) result = std::fclose(c->file);
  else zelplatform::closeFile(c->handle);
  delete c;
  return result;
}

toff_t clientSize(thandle_t h) {
  auto* c = static_cast<ClientFile*>(h);
  if (c->file) {
    uint64_t size = 0;
    return zelplatform::fileSize(c->file, &size) ? toff_t(size) : 0;
  }
  const int64_t size = zelplatform::fileLength(c->handle);
  return size < 0 ? 0 : toff_t(size);
}

int clientMap(thandle_t, void**, toff_t*) { return 0; }
void clientUnmap(thandle_t, void*, toff_t) {}

TIFF* openClient(const std::string& name, const char* mode, int fd, TIFFOpenOptions* opts) {
  auto* c = new ClientFile;
  if (fd >= 0) {
    c->handle = fd;
  } else if (!(c->file = zelplatform::openFile(name, "rb"))) {
    delete c;
    return nullptr;
  }
  TIFF* tif = ::TIFFClientOpenExt(name.c_str(), mode, c, clientRead, clientWrite, clientSeek, clientClose,
                                  clientSize, clientMap, clientUnmap, opts);
  if (!tif) {
    // The descriptor stays with the caller, as with TIFFFdOpenExt.
    if (c->file) std::fclose(c->file);
    delete c;
  }
  return tif;
}
#endif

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
#ifdef _WIN32
  h->tif_ = openClient(name, mode, fd, opts);
#else
  h->tif_ = fd >= 0 ? lib->fdOpenExt(fd, name.c_str(), mode, opts) : lib->openExt(name.c_str(), mode, opts);
#endif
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
