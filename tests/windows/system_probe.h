#pragma once

// The system's own component and automation calls, with plain types, for
// tests that check the platform layer's work against them rather than
// through the layer itself.

#include <cstdint>
#include <string>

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

// Runs `commandLine` (the program's quoted path first) and answers its
// exit status, or -1 when it could not be started or had not ended after
// `limitMs` milliseconds (it is ended then). `output` gets what it wrote
// to standard output.
int runProgram(const std::u16string& commandLine, std::string* output, unsigned limitMs);

}  // namespace system_probe
