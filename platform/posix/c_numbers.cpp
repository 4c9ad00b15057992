/*
 * Switches the calling thread to the "C" locale while a scope object lives, then restores the
 * previous locale.
 */
#include "zelplatform/c_numbers.h"

#include <locale.h>

namespace zelplatform {

CNumberScope::CNumberScope() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  previous_ = c ? uselocale(c) : nullptr;
}

CNumberScope::~CNumberScope() {
  if (previous_) uselocale(static_cast<locale_t>(previous_));
}

}  // namespace zelplatform
