#pragma once
// Turns the format layer's ZipError into the library's exceptions at one
// place: a wrong password, and every other failure with its own reason
// (the entry named and the fact that was wrong), so that the reason reaches
// whoever shows the message; the general message serves only a failure that
// gives none.

#include "zelcore/zip/ZipError.h"

#include <string>

namespace ZELCore {
namespace zip {

[[noreturn]] void raiseZipError(const ZipError& error, const char* function, const char16_t* generalMessage);

// "Bad zip file: " and the reason, for an archive whose records are damaged.
std::string badZipFileMessage(const ZipError& error);

// Raises ZELIOException with a message built at run time.
[[noreturn]] void raiseIOException(const std::string& message, const char* function);

} // namespace zip
} // namespace ZELCore
