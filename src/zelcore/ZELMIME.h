#pragma once

#include "zelcore/ZELCoreExport.h"

namespace ZELCore {

// The fixed table from a resource's MIME type to the extension under which
// the resource is stored in a package.
class ZELCORE_EXPORT ZELMIME {
public:
    // The extension without the point, or null for a type not in the table.
    // Types are compared exactly (case-sensitive).
    static const char16_t* extension(const char16_t* mimeType);
};

} // namespace ZELCore
