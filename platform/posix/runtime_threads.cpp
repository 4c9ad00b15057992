/*
 * Small process services: the kernel's thread id, copying an environment variable into a caller's
 * buffer, and ending the process on a failed assertion.
 */
#include "zelplatform/runtime_threads.h"

#include <assert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelplatform {

int64_t currentThreadId() { return static_cast<int64_t>(::syscall(SYS_gettid)); }

bool readEnvironment(const char* name, char* buffer, size_t size) {
  if (!name || !buffer || size == 0) return false;
  const char* value = ::getenv(name);
  if (!value) return false;
  size_t n = ::strlen(value);
  // The terminator must fit too: "abc" needs 4 bytes. A longer value is refused whole, leaving the
  // buffer untouched.
  if (n + 1 > size) return false;
  ::memcpy(buffer, value, n + 1);
  return true;
}

void reportAssertion(const char* expression, const char* file, int line) {
  ::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression ? expression : "?",
            file ? file : "?", line);
  ::abort();
}

}  // namespace zelplatform
