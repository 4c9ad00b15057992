#pragma once

// The system's own component and automation calls, with plain types, for
// tests that check the platform layer's work against them rather than
// through the layer itself.

#include <cstdint>

namespace system_probe {

// oleaut32's reading and freeing of strings.
std::uint32_t stringBytes(const char16_t* text);  // SysStringByteLen
char16_t* allocString(const char16_t* text);      // SysAllocString
void freeString(char16_t* text);                  // SysFreeString

// Whether the running-object table has an object registered for the class
// (the item moniker "!{class}" that RegisterActiveObject makes).
bool runningObjectTableHas(const void* classId);

enum class Apartment { kNone, kSingleThreaded, kMultithreaded, kOther };
Apartment currentApartment();
// The calling thread into the multithreaded apartment, and out again.
bool enterMultithreadedApartment();
void leaveApartment();

}  // namespace system_probe
