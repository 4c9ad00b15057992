#pragma once

// Attaching to an authoring application: the copy already running (from
// the running-object table), or a new one created from its class.

#include "zelplatform/com.h"

namespace ZELShell {

// `application` receives the interface `riid`; `wasRunning` tells whether
// a running copy answered. A failure means neither could be had.
HRESULT AttachApplication(REFCLSID classId, REFIID riid, void** application, bool* wasRunning);

}  // namespace ZELShell
