#pragma once

#include "zelcore/ZELCoreExport.h"

// The archive format layer reports failures with one exception type whose
// kind tells the descriptor and stream classes which library exception and
// message to raise. The detail text names the entry and the fact that was
// wrong.

#include <stdexcept>
#include <string>

namespace ZELCore {
namespace zip {

enum class ZipErrorKind {
    BadArchive,     // the end record or central directory is damaged
    BadEntry,       // an entry's local header or sizes cannot be trusted
    BadPassword,    // the entry does not decrypt with the given password
    DataError,      // the compressed data is damaged
    CrcMismatch,    // the entry was read whole but its checksum differs
    Truncated,      // the entry's data ends before its declared size
    TooLong,        // the entry inflates past its declared size
    FormatLimit,    // what is being written does not fit the 32-bit format
    Io,             // the byte source or sink failed
    Ambiguous,      // a name matches two different entries loosely
    Internal        // the compression library failed unexpectedly
};

class ZELCORE_EXPORT ZipError : public std::runtime_error {
public:
    ZipError(ZipErrorKind kind, const std::string& detail)
        : std::runtime_error(detail), kind_(kind) {}
    ZipErrorKind kind() const { return kind_; }

private:
    ZipErrorKind kind_;
};

} // namespace zip
} // namespace ZELCore
