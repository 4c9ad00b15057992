#pragma once
// libtiff, loaded on first use. It pulls in the libraries of its
// compression schemes (WebP, Zstandard, LZMA, LERC, JBIG, deflate), whose
// loading would otherwise cost every process that starts the imaging
// session, though only TIFF files need them. The codec calls libtiff only
// through this table; the prototypes come from <tiffio.h>.

#include <tiffio.h>

#include <memory>
#include <string>

#include "zelplatform/shared_library.h"

namespace Tessa {

struct TiffLibrary {
  // Opening and closing.
  decltype(&::TIFFOpenOptionsAlloc) openOptionsAlloc;
  decltype(&::TIFFOpenOptionsFree) openOptionsFree;
  decltype(&::TIFFOpenOptionsSetMaxSingleMemAlloc) openOptionsSetMaxSingleMemAlloc;
  decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) openOptionsSetErrorHandlerExtR;
  decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) openOptionsSetWarningHandlerExtR;
  decltype(&::TIFFOpenExt) openExt;
  decltype(&::TIFFFdOpenExt) fdOpenExt;
  decltype(&::TIFFFlush) flush;
  decltype(&::TIFFClose) close;

  // Directories and the file's byte order.
  decltype(&::TIFFReadDirectory) readDirectory;
  decltype(&::TIFFSetDirectory) setDirectory;
  decltype(&::TIFFCurrentDirOffset) currentDirOffset;
  decltype(&::TIFFWriteDirectory) writeDirectory;
  decltype(&::TIFFIsBigEndian) isBigEndian;
  decltype(&::TIFFIsBigTIFF) isBigTIFF;
  decltype(&::TIFFIsByteSwapped) isByteSwapped;

  // Tags and their descriptions.
  decltype(&::TIFFGetField) getField;
  decltype(&::TIFFGetFieldDefaulted) getFieldDefaulted;
  decltype(&::TIFFSetField) setField;
  decltype(&::TIFFFindField) findField;
  decltype(&::TIFFFieldWithTag) fieldWithTag;
  decltype(&::TIFFMergeFieldInfo) mergeFieldInfo;
  decltype(&::TIFFFieldDataType) fieldDataType;
  decltype(&::TIFFFieldIsAnonymous) fieldIsAnonymous;
  decltype(&::TIFFFieldPassCount) fieldPassCount;
  decltype(&::TIFFFieldReadCount) fieldReadCount;
  decltype(&::TIFFFieldSetGetCountSize) fieldSetGetCountSize;
  decltype(&::TIFFFieldSetGetSize) fieldSetGetSize;

  // Strips, tiles and their sizes.
  decltype(&::TIFFIsTiled) isTiled;
  decltype(&::TIFFNumberOfStrips) numberOfStrips;
  decltype(&::TIFFComputeTile) computeTile;
  decltype(&::TIFFScanlineSize64) scanlineSize64;
  decltype(&::TIFFVStripSize64) vStripSize64;
  decltype(&::TIFFTileSize64) tileSize64;
  decltype(&::TIFFTileRowSize64) tileRowSize64;

  // Reading.
  decltype(&::TIFFReadScanline) readScanline;
  decltype(&::TIFFReadTile) readTile;
  decltype(&::TIFFReadRawStrip) readRawStrip;
  decltype(&::TIFFReadFromUserBuffer) readFromUserBuffer;
  decltype(&::TIFFRGBAImageOK) rgbaImageOK;
  decltype(&::TIFFRGBAImageBegin) rgbaImageBegin;
  decltype(&::TIFFRGBAImageGet) rgbaImageGet;
  decltype(&::TIFFRGBAImageEnd) rgbaImageEnd;

  // Writing.
  decltype(&::TIFFWriteScanline) writeScanline;
  decltype(&::TIFFWriteEncodedTile) writeEncodedTile;

  // The process's libtiff, loaded and bound on the first call and kept for
  // the life of the process; null when it is not installed or lacks one of
  // the functions. TIFF files then cannot be read or written.
  static const TiffLibrary* get();
  // Loads the library of that name and binds every function; null when
  // the library cannot be loaded or any function is missing.
  static std::unique_ptr<TiffLibrary> load(const std::string& soname);

 private:
  std::unique_ptr<zelplatform::SharedLibrary> library_;
};

// The loaded library. Only for code that holds a libtiff handle, or a
// field description taken from one: opening the handle loaded it.
const TiffLibrary& tiff();

}  // namespace Tessa
