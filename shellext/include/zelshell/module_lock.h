#pragma once

// The module's lock count: live components, locks taken through the class
// object and background work that still runs. The module may be unloaded
// only at zero. Changed from any thread.

namespace ZELShell {

void LockModule();
void UnlockModule();
long ModuleLockCount();

}  // namespace ZELShell
