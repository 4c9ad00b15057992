// A second process for the automation tests, which reaches the test's echo
// object through the system only:
//   zel_automation_client running|create {CLASS}
// "running" finds it in the running-object table, "create" has the class
// object of the running server make one. Either way it calls method 1
// with a string and a string array and prints the answer, units outside
// ASCII as \uXXXX. Exit status 0 when the call was answered.

#include "echo_call.h"
#include "zelplatform/automation.h"
#include "zelplatform/com_apartment.h"
#include "zelplatform/shell_interfaces.h"
#include "zelplatform/variant.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace zelplatform;

bool parseClass(const char* text, GUID* id) {
    unsigned parts[11] = {};
    if (std::strlen(text) != 38 ||
        std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &parts[0], &parts[1], &parts[2], &parts[3],
                    &parts[4], &parts[5], &parts[6], &parts[7], &parts[8], &parts[9], &parts[10]) != 11)
        return false;
    id->Data1 = parts[0];
    id->Data2 = uint16_t(parts[1]);
    id->Data3 = uint16_t(parts[2]);
    for (int i = 0; i < 8; ++i)
        id->Data4[i] = uint8_t(parts[3 + i]);
    return true;
}

int call(IDispatch* target) {
    VARIANT result;
    const HRESULT hr = CallEcho(target, &result);
    int status = 1;
    if (SUCCEEDED(hr) && result.vt == VT_BSTR) {
        for (UINT i = 0; i < SysStringLen(result.bstrVal); ++i) {
            const char16_t unit = result.bstrVal[i];
            if (unit >= 0x20 && unit < 0x7F)
                std::putchar(int(unit));
            else
                std::printf("\\u%04X", unsigned(unit));
        }
        std::putchar('\n');
        status = 0;
    } else {
        std::fprintf(stderr, "zel_automation_client: the call failed (0x%08X)\n", unsigned(hr));
    }
    VariantClear(&result);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    GUID id{};
    if (argc != 3 || !parseClass(argv[2], &id) ||
        (std::strcmp(argv[1], "running") != 0 && std::strcmp(argv[1], "create") != 0)) {
        std::fprintf(stderr, "usage: zel_automation_client running|create {CLASS}\n");
        return 2;
    }
    ComApartment apartment;
    IDispatch* target = nullptr;
    HRESULT hr = E_FAIL;
    if (std::strcmp(argv[1], "running") == 0) {
        IUnknown* found = nullptr;
        hr = GetActiveObject(id, nullptr, &found);
        if (SUCCEEDED(hr)) {
            hr = found->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&target));
            found->Release();
        }
    } else {
        hr = CoCreateInstance(id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&target));
    }
    if (FAILED(hr) || !target) {
        std::fprintf(stderr, "zel_automation_client: no object (0x%08X)\n", unsigned(hr));
        return 1;
    }
    const int status = call(target);
    target->Release();
    return status;
}
