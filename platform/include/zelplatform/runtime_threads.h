#pragma once
// Thread identity, environment and assertion reports for the imaging
// library's run time.

#include <cstddef>
#include <cstdint>

namespace zelplatform {

// A number identifying the calling thread.
int64_t currentThreadId();

// Copies the variable's value with its terminating zero into `buffer`;
// false when it is unset or does not fit.
bool readEnvironment(const char* name, char* buffer, size_t size);

// Hands a failed assertion to the standard library's report (which ends
// the process).
void reportAssertion(const char* expression, const char* file, int line);

}  // namespace zelplatform
