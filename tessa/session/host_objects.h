#pragma once

#include "tessa/tessa_export.h"

// Objects the application hands to the session.

#include <cstdint>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class ImageFormatCodec;

// Finds an image's companion files (world, tab and resource files) for
// specifiers that are not local paths, or wherever the application keeps
// them.
class TESSA_EXPORT CompanionFileLocator {
 public:
  virtual ~CompanionFileLocator();
  // Fills `result` with the companion file of `image` for a three-letter
  // `extension` such as "WLD"; false when there is none.
  virtual bool locate(const ImageFormatCodec* codec, const FileSpecifier& image,
                      const char* extension, FileSpecifier& result) = 0;
};

// Asked for a further page file when the present ones are full.
class TESSA_EXPORT PageFileProvider {
 public:
  virtual ~PageFileProvider();
  virtual bool providePageFile(int64_t bytesNeeded, FileSpecifier& file, int64_t& maxBytes) = 0;
};

// Told the progress of long image operations.
class TESSA_EXPORT ProgressMonitor {
 public:
  virtual ~ProgressMonitor();
  virtual void progress(int32_t step, int32_t total) = 0;
};

}  // namespace Tessa
