#include "tessa/codecs/tiff/tiff_library.h"

#include <cstdlib>
#include <mutex>

namespace Tessa {

namespace {

template <typename Function>
bool bind(const zelplatform::SharedLibrary& library, const char* name, Function& out) {
  out = reinterpret_cast<Function>(library.symbol(name));
  return out != nullptr;
}

}  // namespace

std::unique_ptr<TiffLibrary> TiffLibrary::load(const std::string& soname) {
  std::unique_ptr<zelplatform::SharedLibrary> library = zelplatform::SharedLibrary::load(soname);
  if (!library) return nullptr;
  std::unique_ptr<TiffLibrary> t(new TiffLibrary());
  const bool bound =
      bind(*library, "TIFFOpenOptionsAlloc", t->openOptionsAlloc) &&
      bind(*library, "TIFFOpenOptionsFree", t->openOptionsFree) &&
      bind(*library, "TIFFOpenOptionsSetMaxSingleMemAlloc", t->openOptionsSetMaxSingleMemAlloc) &&
      bind(*library, "TIFFOpenOptionsSetErrorHandlerExtR", t->openOptionsSetErrorHandlerExtR) &&
      bind(*library, "TIFFOpenOptionsSetWarningHandlerExtR", t->openOptionsSetWarningHandlerExtR) &&
      bind(*library, "TIFFOpenExt", t->openExt) &&
      bind(*library, "TIFFFdOpenExt", t->fdOpenExt) &&
      bind(*library, "TIFFFlush", t->flush) &&
      bind(*library, "TIFFClose", t->close) &&
      bind(*library, "TIFFReadDirectory", t->readDirectory) &&
      bind(*library, "TIFFSetDirectory", t->setDirectory) &&
      bind(*library, "TIFFCurrentDirOffset", t->currentDirOffset) &&
      bind(*library, "TIFFWriteDirectory", t->writeDirectory) &&
      bind(*library, "TIFFIsBigEndian", t->isBigEndian) &&
      bind(*library, "TIFFIsBigTIFF", t->isBigTIFF) &&
      bind(*library, "TIFFIsByteSwapped", t->isByteSwapped) &&
      bind(*library, "TIFFGetField", t->getField) &&
      bind(*library, "TIFFGetFieldDefaulted", t->getFieldDefaulted) &&
      bind(*library, "TIFFSetField", t->setField) &&
      bind(*library, "TIFFFindField", t->findField) &&
      bind(*library, "TIFFFieldWithTag", t->fieldWithTag) &&
      bind(*library, "TIFFMergeFieldInfo", t->mergeFieldInfo) &&
      bind(*library, "TIFFFieldDataType", t->fieldDataType) &&
      bind(*library, "TIFFFieldIsAnonymous", t->fieldIsAnonymous) &&
      bind(*library, "TIFFFieldPassCount", t->fieldPassCount) &&
      bind(*library, "TIFFFieldReadCount", t->fieldReadCount) &&
      bind(*library, "TIFFFieldSetGetCountSize", t->fieldSetGetCountSize) &&
      bind(*library, "TIFFFieldSetGetSize", t->fieldSetGetSize) &&
      bind(*library, "TIFFIsTiled", t->isTiled) &&
      bind(*library, "TIFFNumberOfStrips", t->numberOfStrips) &&
      bind(*library, "TIFFComputeTile", t->computeTile) &&
      bind(*library, "TIFFScanlineSize64", t->scanlineSize64) &&
      bind(*library, "TIFFVStripSize64", t->vStripSize64) &&
      bind(*library, "TIFFTileSize64", t->tileSize64) &&
      bind(*library, "TIFFTileRowSize64", t->tileRowSize64) &&
      bind(*library, "TIFFReadScanline", t->readScanline) &&
      bind(*library, "TIFFReadTile", t->readTile) &&
      bind(*library, "TIFFReadRawStrip", t->readRawStrip) &&
      bind(*library, "TIFFReadFromUserBuffer", t->readFromUserBuffer) &&
      bind(*library, "TIFFRGBAImageOK", t->rgbaImageOK) &&
      bind(*library, "TIFFRGBAImageBegin", t->rgbaImageBegin) &&
      bind(*library, "TIFFRGBAImageGet", t->rgbaImageGet) &&
      bind(*library, "TIFFRGBAImageEnd", t->rgbaImageEnd) &&
      bind(*library, "TIFFWriteScanline", t->writeScanline) &&
      bind(*library, "TIFFWriteEncodedTile", t->writeEncodedTile);
  if (!bound) return nullptr;
  t->library_ = std::move(library);
  return t;
}

const TiffLibrary* TiffLibrary::get() {
  static std::once_flag once;
  // Never unloaded: libtiff keeps the GeoTIFF tag extender, and handles
  // may still close while the process exits.
  static TiffLibrary* loaded = nullptr;
  std::call_once(once, [] { loaded = load(ZEL_TIFF_SONAME).release(); });
  return loaded;
}

const TiffLibrary& tiff() {
  const TiffLibrary* library = TiffLibrary::get();
  // Unreachable without a handle, and no handle opens without the library.
  if (!library) std::abort();
  return *library;
}

}  // namespace Tessa
