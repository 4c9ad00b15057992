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

std::string badZipFileMessage(const ZipError& error)
{
    std::string reason = error.what();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' && reason.compare(0, 4, "Zip ") != 0)
        reason[0] = char(reason[0] - 'A' + 'a');
    return reason.empty() ? std::string("Bad zip file") : "Bad zip file: " + reason;
}

void raiseZipError(const ZipError& error, const char* function, const char16_t* generalMessage)
{
    if (error.kind() == ZipErrorKind::BadPassword)
        throw ZELInvalidPasswordException(u"Bad password provided", function, ZEL_WFILE, __LINE__);
    if (*error.what() == '\0')
        throw ZELIOException(generalMessage, function, ZEL_WFILE, __LINE__);
    raiseIOException(error.what(), function);
}

} // namespace zip
} // namespace ZELCore
