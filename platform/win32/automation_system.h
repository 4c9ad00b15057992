#pragma once

// The system's component run time (ole32) and automation (oleaut32) with
// plain types, for the files behind our automation headers, which cannot
// include the system's headers beside ours. Every pointer is to our type
// of the same name (a GUID, an IUnknown, a VARIANT, a SAFEARRAY), whose
// layout both sides check against automation_layout.h.

#include <cstdint>

namespace zelplatform {
namespace automation_system {

using Result = std::int32_t;

// Strings: the system's BSTRs, length-prefixed and freed by the system.
char16_t* allocString(const char16_t* text, std::uint32_t length);
void freeString(char16_t* text);
std::uint32_t stringLength(const char16_t* text);

// Values.
void variantInit(void* value);
Result variantClear(void* value);
Result variantCopy(void* target, const void* source);

// Arrays. `bounds` come first dimension first, as SafeArrayCreate takes them.
void* arrayCreate(std::uint16_t type, std::uint32_t dimensions, const void* bounds);
void* arrayCreateVector(std::uint16_t type, std::int32_t lowerBound, std::uint32_t elements);
Result arrayDestroy(void* array);
Result arrayCopy(const void* array, void** copy);
Result arrayVartype(const void* array, std::uint16_t* type);
std::uint32_t arrayDimensions(const void* array);
Result arrayLowerBound(const void* array, std::uint32_t dimension, std::int32_t* bound);
Result arrayUpperBound(const void* array, std::uint32_t dimension, std::int32_t* bound);
Result arrayPut(void* array, const std::int32_t* indices, const void* element);
Result arrayGet(const void* array, const std::int32_t* indices, void* element);

// The running-object table and class objects of running servers.
Result registerActiveObject(void* object, const void* classId, std::uint32_t flags, std::uint32_t* token);
Result revokeActiveObject(std::uint32_t token);
Result getActiveObject(const void* classId, void** object);
Result registerClassObject(const void* classId, void* factory, std::uint32_t context, std::uint32_t flags,
                           std::uint32_t* token);
Result revokeClassObject(std::uint32_t token);
Result createInstance(const void* classId, void* outer, std::uint32_t context, const void* riid, void** object);

}  // namespace automation_system
}  // namespace zelplatform
