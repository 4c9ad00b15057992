#include "zelplatform/com_apartment.h"

namespace zelplatform {

// The portable automation layer serves every thread as it is.
ComApartment::ComApartment() = default;
ComApartment::~ComApartment() = default;
void ComApartment::leave() {}

}  // namespace zelplatform
