/*
 * Makes an identifier with the system's UuidCreate and copies it byte for byte into the caller's
 * Guid, which stays untouched on failure.
 */
#include "zelplatform/uuid.h"

#include <windows.h>

#include <rpc.h>

#include <cstring>

namespace zelplatform {

static_assert(sizeof(Guid) == sizeof(UUID), "our identifier has the system's layout");

UuidResult createUuid(Guid* out) {
    if (!out)
        return UuidResult::NoAddress;
    UUID id;
    const RPC_STATUS status = UuidCreate(&id);
    // A local-only identifier is still usable; other statuses give none.
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY)
        return UuidResult::NoAddress;
    std::memcpy(out, &id, sizeof id);
    return status == RPC_S_OK ? UuidResult::Unique : UuidResult::LocalOnly;
}

}  // namespace zelplatform
