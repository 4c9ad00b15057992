// The module's start routine on Windows: the loader calls it, serialised,
// when the module is loaded into a process and when it is unloaded.

#include "zelplatform/com_server.h"

namespace ZELShell {
void StartModule();
void StopModule();
}  // namespace ZELShell

namespace {
constexpr unsigned long kProcessDetach = 0;
constexpr unsigned long kProcessAttach = 1;
}  // namespace

extern "C" int DllMain(void* module, unsigned long reason, void*) {
    if (reason == kProcessAttach) {
        zelplatform::disableThreadNotifications(module);
        ZELShell::StartModule();
    } else if (reason == kProcessDetach) {
        ZELShell::StopModule();
    }
    return 1;
}
