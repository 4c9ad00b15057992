/*
 * Gets hold of an authoring application and keeps the first error of the conversation with it.
 * `AttachForRoute` builds on `AttachApplication` and adds the message and the report, so a caller
 * that gets a failure need not report it again.
 */
#include "authoring_attach.h"

#include "publish_support.h"
#include "zelplatform/automation.h"
#include "zelshell/resource_ids.h"

namespace ZELShell {

// Answers for this call alone: a success returns true even after an earlier failure, which
// `result` still keeps.
bool FirstFailure::check(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr))
        return true;
    fail(hr, std::string(what) + " failed (" + HexResult(hr) + ")");
    return false;
}

void FirstFailure::fail(HRESULT hr, const std::string& why) {
    if (SUCCEEDED(result)) {
        result = hr;
        reason = why;
    }
}

HRESULT AttachApplication(REFCLSID classId, REFIID riid, void** application, bool* wasRunning) {
    *application = nullptr;
    *wasRunning = false;
    IUnknown* running = nullptr;
    if (SUCCEEDED(zelplatform::GetActiveObject(classId, nullptr, &running)) && running) {
        const HRESULT hr = running->QueryInterface(riid, application);
        running->Release();
        // A running copy without `riid` counts as none: a new one is asked for and `wasRunning`
        // stays false.
        if (SUCCEEDED(hr) && *application) {
            *wasRunning = true;
            return S_OK;
        }
        *application = nullptr;
    }
    return zelplatform::CoCreateInstance(classId, nullptr, CLSCTX_ALL, riid, application);
}

HRESULT AttachForRoute(REFCLSID classId, REFIID riid, void** application, bool* wasRunning,
                       const PublishServices& services, const std::u16string& document, const char* name) {
    const HRESULT attached = AttachApplication(classId, riid, application, wasRunning);
    if (SUCCEEDED(attached) && *application)
        return S_OK;
    services.ui->showMessage(PublishText(services, kStringApplicationCannotStart));
    ReportFailure(services, document, std::string("the ") + name + " cannot be started");
    // Success with a null pointer becomes E_FAIL, so testing FAILED is enough for the caller.
    return FAILED(attached) ? attached : E_FAIL;
}

}  // namespace ZELShell
