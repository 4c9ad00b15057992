/*
 * Fills one table of libtiff function pointers and hands it to the rest of the codec. The table
 * comes either from a shared library, bound by name at run time, or, when ZEL_TIFF_LINKED is
 * defined, from functions linked into the binary. TiffLibrary::get() picks the source at compile
 * time, runs it once per process and keeps the result, null included. TiffHandle::open calls get()
 * first and gives up on null; code that already holds a handle uses tiff(), which returns a
 * reference and treats a missing table as a broken precondition.
 */
#include "tessa/codecs/tiff/tiff_library.h"

#include <cstdlib>
#include <mutex>

namespace Tessa {

// Works all or nothing: a caller gets either a table with each entry bound or null, so code using
// the table need not test single pointers. A new member in the header needs a bind line here and
// an assignment in linkedLibrary().
std::unique_ptr<TiffLibrary> TiffLibrary::load(const std::string& soname) {
  std::unique_ptr<zelplatform::SharedLibrary> library = zelplatform::SharedLibrary::load(soname);
  if (!library) return nullptr;
  std::unique_ptr<TiffLibrary> t(new TiffLibrary());
  // The && chain stops at the first name that fails to bind, leaving the later pointers unset. The
  // compiler cannot check that a name string belongs to the member beside it, so a mismatched pair
  // would call one function through another's prototype.
  const bool bound =
      library->bind("TIFFOpenOptionsAlloc", t->openOptionsAlloc) &&
      library->bind("TIFFOpenOptionsFree", t->openOptionsFree) &&
      library->bind("TIFFOpenOptionsSetMaxSingleMemAlloc", t->openOptionsSetMaxSingleMemAlloc) &&
      library->bind("TIFFOpenOptionsSetErrorHandlerExtR", t->openOptionsSetErrorHandlerExtR) &&
      library->bind("TIFFOpenOptionsSetWarningHandlerExtR", t->openOptionsSetWarningHandlerExtR) &&
      library->bind("TIFFOpenExt", t->openExt) &&
      library->bind("TIFFFdOpenExt", t->fdOpenExt) &&
      library->bind("TIFFFlush", t->flush) &&
      library->bind("TIFFClose", t->close) &&
      library->bind("TIFFReadDirectory", t->readDirectory) &&
      library->bind("TIFFSetDirectory", t->setDirectory) &&
      library->bind("TIFFCurrentDirOffset", t->currentDirOffset) &&
      library->bind("TIFFWriteDirectory", t->writeDirectory) &&
      library->bind("TIFFIsBigEndian", t->isBigEndian) &&
      library->bind("TIFFIsBigTIFF", t->isBigTIFF) &&
      library->bind("TIFFIsByteSwapped", t->isByteSwapped) &&
      library->bind("TIFFGetField", t->getField) &&
      library->bind("TIFFGetFieldDefaulted", t->getFieldDefaulted) &&
      library->bind("TIFFSetField", t->setField) &&
      library->bind("TIFFFindField", t->findField) &&
      library->bind("TIFFFieldWithTag", t->fieldWithTag) &&
      library->bind("TIFFMergeFieldInfo", t->mergeFieldInfo) &&
      library->bind("TIFFFieldDataType", t->fieldDataType) &&
      library->bind("TIFFFieldIsAnonymous", t->fieldIsAnonymous) &&
      library->bind("TIFFFieldPassCount", t->fieldPassCount) &&
      library->bind("TIFFFieldReadCount", t->fieldReadCount) &&
      library->bind("TIFFFieldSetGetCountSize", t->fieldSetGetCountSize) &&
      library->bind("TIFFFieldSetGetSize", t->fieldSetGetSize) &&
      library->bind("TIFFIsTiled", t->isTiled) &&
      library->bind("TIFFNumberOfStrips", t->numberOfStrips) &&
      library->bind("TIFFComputeTile", t->computeTile) &&
      library->bind("TIFFScanlineSize64", t->scanlineSize64) &&
      library->bind("TIFFVStripSize64", t->vStripSize64) &&
      library->bind("TIFFTileSize64", t->tileSize64) &&
      library->bind("TIFFTileRowSize64", t->tileRowSize64) &&
      library->bind("TIFFReadScanline", t->readScanline) &&
      library->bind("TIFFReadTile", t->readTile) &&
      library->bind("TIFFReadRawStrip", t->readRawStrip) &&
      library->bind("TIFFReadFromUserBuffer", t->readFromUserBuffer) &&
      library->bind("TIFFRGBAImageOK", t->rgbaImageOK) &&
      library->bind("TIFFRGBAImageBegin", t->rgbaImageBegin) &&
      library->bind("TIFFRGBAImageGet", t->rgbaImageGet) &&
      library->bind("TIFFRGBAImageEnd", t->rgbaImageEnd) &&
      library->bind("TIFFWriteScanline", t->writeScanline) &&
      library->bind("TIFFWriteEncodedTile", t->writeEncodedTile);
  // The partly filled table and the library object are both released on this return.
  if (!bound) return nullptr;
  // The table takes ownership of the library, since the bound pointers are only good while it
  // stays loaded. Without this move, the local would be destroyed on return and take the library
  // with it.
  t->library_ = std::move(library);
  return t;
}

#ifdef ZEL_TIFF_LINKED
namespace {

// libtiff linked into the binary (the Windows build): the table points at
// the linked functions.
TiffLibrary* linkedLibrary() {
  // Static, so the returned address stays valid after the call. Its library_ stays null because
  // there is no shared library to own.
  static TiffLibrary t;
  // The compiler checks each assignment against the member's type, but not that the list is
  // complete: a member left out here stays null, with no run-time check as in load().
  t.openOptionsAlloc = &::TIFFOpenOptionsAlloc;
  t.openOptionsFree = &::TIFFOpenOptionsFree;
  t.openOptionsSetMaxSingleMemAlloc = &::TIFFOpenOptionsSetMaxSingleMemAlloc;
  t.openOptionsSetErrorHandlerExtR = &::TIFFOpenOptionsSetErrorHandlerExtR;
  t.openOptionsSetWarningHandlerExtR = &::TIFFOpenOptionsSetWarningHandlerExtR;
  t.openExt = &::TIFFOpenExt;
  t.fdOpenExt = &::TIFFFdOpenExt;
  t.flush = &::TIFFFlush;
  t.close = &::TIFFClose;
  t.readDirectory = &::TIFFReadDirectory;
  t.setDirectory = &::TIFFSetDirectory;
  t.currentDirOffset = &::TIFFCurrentDirOffset;
  t.writeDirectory = &::TIFFWriteDirectory;
  t.isBigEndian = &::TIFFIsBigEndian;
  t.isBigTIFF = &::TIFFIsBigTIFF;
  t.isByteSwapped = &::TIFFIsByteSwapped;
  t.getField = &::TIFFGetField;
  t.getFieldDefaulted = &::TIFFGetFieldDefaulted;
  t.setField = &::TIFFSetField;
  t.findField = &::TIFFFindField;
  t.fieldWithTag = &::TIFFFieldWithTag;
  t.mergeFieldInfo = &::TIFFMergeFieldInfo;
  t.fieldDataType = &::TIFFFieldDataType;
  t.fieldIsAnonymous = &::TIFFFieldIsAnonymous;
  t.fieldPassCount = &::TIFFFieldPassCount;
  t.fieldReadCount = &::TIFFFieldReadCount;
  t.fieldSetGetCountSize = &::TIFFFieldSetGetCountSize;
  t.fieldSetGetSize = &::TIFFFieldSetGetSize;
  t.isTiled = &::TIFFIsTiled;
  t.numberOfStrips = &::TIFFNumberOfStrips;
  t.computeTile = &::TIFFComputeTile;
  t.scanlineSize64 = &::TIFFScanlineSize64;
  t.vStripSize64 = &::TIFFVStripSize64;
  t.tileSize64 = &::TIFFTileSize64;
  t.tileRowSize64 = &::TIFFTileRowSize64;
  t.readScanline = &::TIFFReadScanline;
  t.readTile = &::TIFFReadTile;
  t.readRawStrip = &::TIFFReadRawStrip;
  t.readFromUserBuffer = &::TIFFReadFromUserBuffer;
  t.rgbaImageOK = &::TIFFRGBAImageOK;
  t.rgbaImageBegin = &::TIFFRGBAImageBegin;
  t.rgbaImageGet = &::TIFFRGBAImageGet;
  t.rgbaImageEnd = &::TIFFRGBAImageEnd;
  t.writeScanline = &::TIFFWriteScanline;
  t.writeEncodedTile = &::TIFFWriteEncodedTile;
  return &t;
}

}  // namespace
#endif

// Threads that arrive during the first call wait in call_once and then see the same pointer. A
// failed load is remembered as well: later calls return null without another attempt.
const TiffLibrary* TiffLibrary::get() {
  static std::once_flag once;
  // Never unloaded: libtiff keeps the GeoTIFF tag extender, and handles
  // may still close while the process exits.
  static TiffLibrary* loaded = nullptr;
#ifdef ZEL_TIFF_LINKED
  std::call_once(once, [] { loaded = linkedLibrary(); });
#else
  // release() gives up the unique_ptr's ownership, so no destructor runs for the table at process
  // exit.
  std::call_once(once, [] { loaded = load(ZEL_TIFF_SONAME).release(); });
#endif
  return loaded;
}

// Returns a reference so that callers can write tiff().flush(tif) without a null test.
// TiffHandle::close() depends on this: it reaches the call only with an open tif_, which open()
// creates only after get() succeeded.
const TiffLibrary& tiff() {
  const TiffLibrary* library = TiffLibrary::get();
  // Unreachable without a handle, and no handle opens without the library.
  if (!library) std::abort();
  return *library;
}

}  // namespace Tessa
