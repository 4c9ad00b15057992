#pragma once

// What an in-process component server asks of the system's component run
// time, its registry and its type libraries. Only the Windows backend has
// these; identifiers and interfaces pass as plain pointers so that this
// header needs none of the system's types. Results are HRESULT values.

#include <cstdint>
#include <string>

namespace zelplatform {

// Turns off the module's thread attach and detach notifications.
void disableThreadNotifications(void* module);

// The full path of the module that holds this code, or empty when the
// system cannot name it in 260 characters (a cut path names another file).
std::u16string serverModulePath();

// Writes a string value (an empty name is the key's default value) under
// HKEY_CLASSES_ROOT, creating the key and those above it.
bool setClassesValue(const std::u16string& key, const std::u16string& name, const std::u16string& value);
// Removes a key of HKEY_CLASSES_ROOT with everything below it; true when
// it is gone afterwards.
bool removeClassesKey(const std::u16string& key);

// Registers the type library held by the module at `path` (resource
// "TYPELIB" 1), or removes the registration of library `libraryId`.
std::int32_t registerTypeLibrary(const std::u16string& path);
std::int32_t unregisterTypeLibrary(const void* libraryId, std::uint16_t major, std::uint16_t minor);

// The type information of interface `interfaceId` in the type library of
// the module that holds this code, with a reference for the caller.
std::int32_t serverTypeInfo(const void* interfaceId, void** typeInfo);
// The dispatch identifiers of names, and a call, through type information.
std::int32_t dispatchIdsOfNames(void* typeInfo, char16_t** names, std::uint32_t count, std::int32_t* ids);
std::int32_t dispatchInvoke(void* object, void* typeInfo, std::int32_t member, std::uint16_t flags, void* params,
                            void* result, void* exception, std::uint32_t* argumentError);
void releaseInterface(void* object);

}  // namespace zelplatform
