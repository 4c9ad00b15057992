#pragma once

// Attaching to an authoring application: the copy already running (from
// the running-object table), or a new one created from its class.

#include "zelplatform/com.h"
#include "zelshell/publish.h"

#include <string>

namespace ZELShell {

// The first failure of a conversation with an application, which is its
// result: later calls (closing, quitting) do not hide it.
struct FirstFailure {
    HRESULT result = S_OK;
    std::string reason;

    // True when `hr` succeeded; otherwise notes it unless one came before.
    bool check(HRESULT hr, const char* what);
    void fail(HRESULT hr, const std::string& why);
};

// `application` receives the interface `riid`; `wasRunning` tells whether
// a running copy answered. A failure means neither could be had.
HRESULT AttachApplication(REFCLSID classId, REFIID riid, void** application, bool* wasRunning);

// The same for a route: when neither can be had, message 127 is shown and
// the failure reported for `document`.
HRESULT AttachForRoute(REFCLSID classId, REFIID riid, void** application, bool* wasRunning,
                       const PublishServices& services, const std::u16string& document, const char* name);

}  // namespace ZELShell
