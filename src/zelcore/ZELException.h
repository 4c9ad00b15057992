#pragma once

#include "zelcore/ZELCoreExport.h"

#include <cstdint>

#include "zelcore/ZELCoreMemory.h"

// The source file of the raising code as static wide text.
#define ZEL_WFILE_(x) u"" x
#define ZEL_WFILE ZEL_WFILE_(__FILE__)

// Throws an exception of the given class with a fixed message and the
// qualified name of the raising operation; file and line are filled in.
#define ZEL_THROW(ExceptionClass, message, function) \
    throw ExceptionClass((message), (function), ZEL_WFILE, __LINE__)

namespace ZELCore {

// The failure report of the package libraries. Thrown by value and caught
// by this base class. The function and file texts are not copied: they
// must be static (string literals).
class ZELCORE_EXPORT ZELException {
public:
    static constexpr int kMessageCapacity = 512;

    ZELException(const char16_t* message, const char* function, const char16_t* file, int32_t line);
    ZELException(const ZELException& other);
    ZELException& operator=(const ZELException& other);
    virtual ~ZELException();

    // The class name of the concrete exception.
    virtual const char16_t* type() const = 0;

    const char16_t* message() const { return m_message; }
    const char* function() const { return m_function; }
    const char16_t* file() const { return m_file; }
    int32_t line() const { return m_line; }

private:
    void setMessage(const char16_t* message);

    char16_t m_message[kMessageCapacity];
    const char* m_function;
    const char16_t* m_file;
    int32_t m_line;
};

#define ZEL_DECLARE_EXCEPTION(Name)                                                      \
    class ZELCORE_EXPORT Name : public ZELException, public ZELCoreMemory {              \
    public:                                                                              \
        Name(const char16_t* message, const char* function, const char16_t* file,        \
             int32_t line)                                                               \
            : ZELException(message, function, file, line) {}                             \
        const char16_t* type() const override { return u"" #Name; }                      \
    };

ZEL_DECLARE_EXCEPTION(ZELMemoryException)
ZEL_DECLARE_EXCEPTION(ZELOverflowException)
ZEL_DECLARE_EXCEPTION(ZELUnexpectedException)
ZEL_DECLARE_EXCEPTION(ZELInvalidArgumentException)
ZEL_DECLARE_EXCEPTION(ZELNotImplementedException)
ZEL_DECLARE_EXCEPTION(ZELIOException)
ZEL_DECLARE_EXCEPTION(ZELDoesNotExistException)
ZEL_DECLARE_EXCEPTION(ZELIllegalStateException)
ZEL_DECLARE_EXCEPTION(ZELTypeMismatchException)
ZEL_DECLARE_EXCEPTION(ZELNullPointerException)
ZEL_DECLARE_EXCEPTION(ZELInvalidTypeException)
ZEL_DECLARE_EXCEPTION(ZELStringException)
ZEL_DECLARE_EXCEPTION(ZELInvalidPasswordException)

#undef ZEL_DECLARE_EXCEPTION

} // namespace ZELCore
