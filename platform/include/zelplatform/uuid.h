#pragma once

#include "zelplatform/export.h"

#include <cstdint>

namespace zelplatform {

// A 128-bit identifier in the layout of the platform's GUID: one 32-bit
// field, two 16-bit fields and eight bytes.
struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

enum class UuidResult {
    Unique,     // unique everywhere
    LocalOnly,  // unique on this computer only
    NoAddress,  // the system could not make one
};

// A new identifier from the system's UUID generator.
ZELPLATFORM_EXPORT UuidResult createUuid(Guid* out);

}  // namespace zelplatform
