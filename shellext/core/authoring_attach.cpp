#include "authoring_attach.h"

#include "zelplatform/automation.h"

namespace ZELShell {

HRESULT AttachApplication(REFCLSID classId, REFIID riid, void** application, bool* wasRunning) {
    *application = nullptr;
    *wasRunning = false;
    IUnknown* running = nullptr;
    if (SUCCEEDED(zelplatform::GetActiveObject(classId, nullptr, &running)) && running) {
        const HRESULT hr = running->QueryInterface(riid, application);
        running->Release();
        if (SUCCEEDED(hr) && *application) {
            *wasRunning = true;
            return S_OK;
        }
        *application = nullptr;
    }
    return zelplatform::CoCreateInstance(classId, nullptr, CLSCTX_ALL, riid, application);
}

}  // namespace ZELShell
