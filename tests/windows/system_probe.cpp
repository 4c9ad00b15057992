#include "system_probe.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

namespace system_probe {

std::uint32_t stringBytes(const char16_t* text) {
    return SysStringByteLen(reinterpret_cast<BSTR>(const_cast<char16_t*>(text)));
}

char16_t* allocString(const char16_t* text) {
    return reinterpret_cast<char16_t*>(SysAllocString(reinterpret_cast<const OLECHAR*>(text)));
}

void freeString(char16_t* text) { SysFreeString(reinterpret_cast<BSTR>(text)); }

bool runningObjectTableHas(const void* classId) {
    wchar_t name[40] = {};
    if (StringFromGUID2(*static_cast<const GUID*>(classId), name, 40) == 0)
        return false;
    IRunningObjectTable* table = nullptr;
    if (FAILED(GetRunningObjectTable(0, &table)))
        return false;
    IMoniker* moniker = nullptr;
    bool running = false;
    if (SUCCEEDED(CreateItemMoniker(L"!", name, &moniker))) {
        running = table->IsRunning(moniker) == S_OK;
        moniker->Release();
    }
    table->Release();
    return running;
}

Apartment currentApartment() {
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return Apartment::kNone;
    switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
        return Apartment::kSingleThreaded;
    case APTTYPE_MTA:
        return qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA ? Apartment::kNone : Apartment::kMultithreaded;
    default:
        return Apartment::kOther;
    }
}

bool enterMultithreadedApartment() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }

void leaveApartment() { CoUninitialize(); }

}  // namespace system_probe
