#pragma once

#include "tessa/tessa_export.h"

// The imaging library's failure reports. They are created with `new` and
// thrown as pointers; the catch site deletes them:
//
//   try { ... } catch (Tessa::TESSAException* e) { std::unique_ptr<Tessa::TESSAException> owned(e); ... }

#include <cstdint>
#include <string>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class TESSA_EXPORT TESSAException {
 public:
  explicit TESSAException(const std::string& message);
  virtual ~TESSAException();
  virtual const StringBuffer& message() const;

  std::string text() const { return message_.text(); }

 private:
  StringBuffer message_;
};

// Every concrete report carries a numeric code beside its message.
class TESSA_EXPORT TESSACodedException : public TESSAException {
 public:
  TESSACodedException(int32_t code, const std::string& message);
  virtual int32_t code() const;

 private:
  int32_t code_;
};

#define TESSA_DECLARE_EXCEPTION(Name, Base)                   \
  class TESSA_EXPORT Name : public Base {                     \
   public:                                                    \
    Name(int32_t code, const std::string& message)            \
        : Base(code, message) {}                              \
  };

TESSA_DECLARE_EXCEPTION(FileDescriptorException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(ImageFilterException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(FileIOException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(SystemException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(TESSASettingsException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(TemporaryFilePagingSystemException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(ImageException, TESSACodedException)
TESSA_DECLARE_EXCEPTION(ImageConstructionException, ImageException)
TESSA_DECLARE_EXCEPTION(ImageContextException, ImageException)
TESSA_DECLARE_EXCEPTION(RgbPalettedModelException, TESSACodedException)
// Codec failures: 6 "Invalid parameter", 7 "Invalid bits used per pixel",
// 8 "Corrupt image file"; codecs may add their own codes.
TESSA_DECLARE_EXCEPTION(FormatCodecException, TESSACodedException)

#undef TESSA_DECLARE_EXCEPTION

// Codes and texts shared across the library.
namespace ExceptionText {
inline constexpr const char* kDescriptorConstruct = "FileReadDescriptorImp::construct";
inline constexpr const char* kDescriptorCopy = "FileReadDescriptor::FileReadDescriptor";
inline constexpr const char* kInitNotCalled = "Init has not been called";
inline constexpr const char* kNoValidInputs = "No valid inputs";
inline constexpr const char* kTooManyInputs = "Too many connected inputs";
inline constexpr const char* kInitAlreadyCalled = "Init has already been called";
inline constexpr const char* kTemporaryFile = "Unable to create temporary file";
inline constexpr const char* kInvalidPageVolume = "Invalid Page Volume";
inline constexpr const char* kBeforeLoadingImages = "Must be called before loading any images";
inline constexpr const char* kImageConstruct = "TiledImage::construct";
inline constexpr const char* kInvalidParameter = "Invalid parameter";
inline constexpr const char* kInvalidBitsUsed = "Invalid bits used per pixel";
inline constexpr const char* kCorruptImage = "Corrupt image file";
}  // namespace ExceptionText

// FormatCodecException codes.
enum FormatCodecError : int32_t {
  kInvalidParameter = 6,
  kInvalidBitsUsed = 7,
  kCorruptImage = 8,
};

}  // namespace Tessa
