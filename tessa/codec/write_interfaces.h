#pragma once

#include "tessa/tessa_export.h"

// Writing goes write file -> write frame, fed by a row iterator.

#include <cstdint>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class FormatCodecPropertyInterface;
class FormatCodecPropertySetIterator;
class ImageFormatCodec;
class RowIteratorInterface;
class WriteImageFileFrameInterface;

class TESSA_EXPORT WriteImageFileInterface {
 public:
  virtual ~WriteImageFileInterface();
  // A new frame to fill; the caller owns it.
  virtual WriteImageFileFrameInterface* createFrame() = 0;
  virtual ImageFormatCodec* codec() const = 0;
  // False for a specifier of a kind other than 0.
  virtual bool setFileSpecifier(const FileSpecifier& file) = 0;
  virtual const FileSpecifier& fileSpecifier() const = 0;
  virtual bool writeFileFlag() const;  // true
  virtual FileSpecifier getFileSpecifier() const;
  // Writes the file from the frame's settings and the iterator's rows; at
  // most once per write file.
  virtual void writeFrame(WriteImageFileFrameInterface& frame, RowIteratorInterface& rows) = 0;
};

// Settings a format cannot honour raise FormatCodecException (6, 7).
class TESSA_EXPORT WriteImageFileFrameInterface {
 public:
  virtual ~WriteImageFileFrameInterface();
  virtual void setSize(int32_t height, int32_t width) = 0;
  // Also starts a fresh property set.
  virtual void setColourKind(int32_t kind) = 0;
  virtual void setBitsPerPixel(int32_t bits) = 0;
  virtual void setBitsUsed(int32_t bits) = 0;
  virtual void setPaletteCount(int32_t count) = 0;
  virtual void setPalette(const uint8_t* triples) = 0;
  // The properties the format offers for writing, with their defaults.
  virtual FormatCodecPropertySetIterator* defaultProperties() const = 0;
  virtual FormatCodecPropertyInterface* createProperty(const StringBuffer& name) const = 0;
  virtual FormatCodecPropertyInterface* createProperty(int32_t type) const = 0;
  // Adds a copy when the format accepts it.
  virtual bool addProperty(const FormatCodecPropertyInterface& property) = 0;
  virtual void clearProperties() = 0;
  // Size, colour kind and bits set.
  virtual bool isReady() const = 0;
};

}  // namespace Tessa
