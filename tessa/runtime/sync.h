#pragma once
// Locks and events of the library. The run time hands them out; in the
// single-threaded run time every operation does nothing and never blocks.

#include <cstdint>

namespace Tessa {

class ReadManyWriteOneLock {
 public:
  virtual ~ReadManyWriteOneLock();
  virtual bool lockForReading() = 0;
  virtual void unlockForReading() = 0;
  virtual bool lockForWriting() = 0;
  virtual void unlockForWriting() = 0;
};

class MutexLock {
 public:
  virtual ~MutexLock();
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class Event {
 public:
  virtual ~Event();
  virtual bool wait() = 0;
  virtual bool signal() = 0;
  virtual void reset() = 0;
};

// Holds a mutex for a scope (a null lock is allowed).
class MutexGuard {
 public:
  explicit MutexGuard(MutexLock* lock) : lock_(lock) {
    if (lock_) lock_->lock();
  }
  ~MutexGuard() {
    if (lock_) lock_->unlock();
  }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;

 private:
  MutexLock* lock_;
};

// The single-threaded forms.
class WinReadWriteLock : public ReadManyWriteOneLock {
 public:
  bool lockForReading() override;
  void unlockForReading() override;
  bool lockForWriting() override;
  void unlockForWriting() override;
};

class WinMutexLock : public MutexLock {
 public:
  void lock() override;
  void unlock() override;
};

class WinEvent : public Event {
 public:
  bool wait() override;
  bool signal() override;
  void reset() override;
};

}  // namespace Tessa
