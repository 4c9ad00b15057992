#include "tessa/runtime/sync.h"

namespace Tessa {

ReadManyWriteOneLock::~ReadManyWriteOneLock() = default;
MutexLock::~MutexLock() = default;
Event::~Event() = default;

// Images, their tiles and the page file are used by one thread at a time,
// so these take nothing.
bool WinReadWriteLock::lockForReading() { return true; }
void WinReadWriteLock::unlockForReading() {}
bool WinReadWriteLock::lockForWriting() { return true; }
void WinReadWriteLock::unlockForWriting() {}
void WinMutexLock::lock() {}
void WinMutexLock::unlock() {}
bool WinEvent::wait() { return true; }
bool WinEvent::signal() { return true; }
void WinEvent::reset() {}

}  // namespace Tessa
