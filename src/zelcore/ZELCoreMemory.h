#pragma once

#include "zelcore/ZELCoreExport.h"

namespace ZELCore {

// Common base of the core library's heap objects. It carries no data; it
// marks the classes whose instances the library allocates and hands out.
class ZELCORE_EXPORT ZELCoreMemory {};

} // namespace ZELCore
