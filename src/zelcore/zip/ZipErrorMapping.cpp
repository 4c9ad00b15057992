/*
 * Rethrows format-layer failures as library exceptions, choosing by kind whether the caller sees
 * the error's own detail text or the general message.
 */
#include "zelcore/zip/ZipErrorMapping.h"

#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"

namespace ZELCore {
namespace zip {

void raiseIOException(const std::string& message, const char* function)
{
    const ZELString text(message.c_str());
    throw ZELIOException(text, function, ZEL_WFILE, __LINE__);
}

void raiseZipError(const ZipError& error, const char* function, const char16_t* generalMessage)
{
    switch (error.kind()) {
    case ZipErrorKind::BadPassword:
        throw ZELInvalidPasswordException(u"Bad password provided", function, ZEL_WFILE, __LINE__);
    case ZipErrorKind::CrcMismatch:
    case ZipErrorKind::Truncated:
    case ZipErrorKind::TooLong:
    case ZipErrorKind::FormatLimit:
        // raiseIOException does not return, so control cannot fall through into the default branch
        // and lose the detail text.
        raiseIOException(error.what(), function);
    default:
        throw ZELIOException(generalMessage, function, ZEL_WFILE, __LINE__);
    }
}

} // namespace zip
} // namespace ZELCore
