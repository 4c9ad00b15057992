#include "zelplatform/c_numbers.h"

#include <locale.h>

#include <string>

namespace zelplatform {

namespace {

// What the scope restores: the run time's per-thread setting and the
// thread's locale before the switch.
struct PreviousLocale {
  int perThread = -1;
  std::string name;
};

}  // namespace

// The run time's locale is made per thread first, so that other threads
// keep theirs while this one formats in the C locale.
CNumberScope::CNumberScope() : previous_(nullptr) {
  auto* previous = new (std::nothrow) PreviousLocale;
  if (!previous) return;
  previous->perThread = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
  if (const char* current = setlocale(LC_ALL, nullptr)) previous->name = current;
  setlocale(LC_ALL, "C");
  previous_ = previous;
}

CNumberScope::~CNumberScope() {
  auto* previous = static_cast<PreviousLocale*>(previous_);
  if (!previous) return;
  if (!previous->name.empty()) setlocale(LC_ALL, previous->name.c_str());
  if (previous->perThread != -1) _configthreadlocale(previous->perThread);
  delete previous;
}

}  // namespace zelplatform
