#pragma once
// Turns the format layer's ZipError into the library's exceptions at one
// place: a wrong password, the facts the caller must see (checksum, sizes,
// format limits) with the entry named, and everything else as the given
// general message.

#include "zelcore/zip/ZipError.h"

namespace ZELCore {
namespace zip {

[[noreturn]] void raiseZipError(const ZipError& error, const char* function, const char16_t* generalMessage);

// Raises ZELIOException with a message built at run time.
[[noreturn]] void raiseIOException(const std::string& message, const char* function);

} // namespace zip
} // namespace ZELCore
