/*
 * Counts the locks held on the module in one atomic number that threads share.
 */
#include "zelshell/module_lock.h"

#include <atomic>

namespace ZELShell {

namespace {
std::atomic<long> locks{0};
}

void LockModule() { locks.fetch_add(1); }
void UnlockModule() { locks.fetch_sub(1); }
long ModuleLockCount() { return locks.load(); }

}  // namespace ZELShell
