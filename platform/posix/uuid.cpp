#include "zelplatform/uuid.h"

#include <uuid/uuid.h>

namespace zelplatform {

UuidResult createUuid(Guid* out) {
    if (!out)
        return UuidResult::NoAddress;
    uuid_t bytes;
    uuid_generate(bytes);
    // libuuid gives the bytes in network order; the GUID's integer fields
    // are their big-endian reading.
    out->data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) |
                 (uint32_t(bytes[2]) << 8) | bytes[3];
    out->data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    out->data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        out->data4[i] = bytes[8 + i];
    return UuidResult::Unique;
}

}  // namespace zelplatform
