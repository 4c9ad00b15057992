#include "zelplatform/com_apartment.h"

#include <windows.h>

#include <objbase.h>

namespace zelplatform {

// S_FALSE (the thread was in a single-threaded apartment already) counts
// an entry as S_OK does, and both are undone once. RPC_E_CHANGED_MODE
// means the thread is in the multithreaded apartment, which stands.
ComApartment::ComApartment() : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() { leave(); }

void ComApartment::leave() {
    if (entered_)
        CoUninitialize();
    entered_ = false;
}

}  // namespace zelplatform
