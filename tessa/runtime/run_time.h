#pragma once
// The imaging library's one road to the operating system: locks, events,
// memory facts, heaps, page-file handles, positioned transfers, and the
// assertion and logging hooks. The session owns the one run time.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "tessa/runtime/sync.h"
#include "tessa/session/string_buffer.h"

namespace Tessa {

class Heap;

// The result of one transfer. The single-threaded run time transfers at
// once, so a ticket is never reported complete before its transfer ended.
class FileIOTicket {
 public:
  enum State : int32_t { kFailed = 0, kComplete = 1, kPending = 2 };
  enum Result : int32_t {
    kSuccess = 0,
    kUnknownFile = 1,
    kEndOfFile = 2,
    kDiskFull = 3,
    kOtherFailure = 4,
  };

  virtual ~FileIOTicket();
  virtual void* buffer() const = 0;
  virtual bool test(int32_t timeoutMs) = 0;
  virtual bool testWithoutLimit() = 0;
  virtual int32_t state() const = 0;
  virtual int32_t result() const = 0;
};

class WinFileIOTicket : public FileIOTicket {
 public:
  void* buffer() const override;
  bool test(int32_t timeoutMs) override;
  bool testWithoutLimit() override;
  int32_t state() const override;
  int32_t result() const override;

 private:
  friend class WindowsRunTime;
  void* buffer_ = nullptr;
  int64_t offset_ = 0;
  int32_t state_ = kPending;
  int32_t result_ = kSuccess;
};

class RunTimeInterface {
 public:
  virtual ~RunTimeInterface();
  virtual double hypot(double a, double b) const = 0;
  // New objects owned by the caller; null when they cannot be allocated.
  virtual ReadManyWriteOneLock* createReadWriteLock() = 0;
  virtual MutexLock* createMutexLock() = 0;
  virtual Event* createEvent() = 0;
  // Physical memory in KiB.
  virtual bool memoryStatus(int64_t& totalKiB, int64_t& availableKiB) const = 0;
  virtual Heap* createHeap(int32_t elementKiB, int64_t wantedElements) = 0;
  // The largest page file the specifier's volume can hold, in bytes.
  virtual int64_t volumeLimit(const FileSpecifier& file) const = 0;
  // File numbers count from 0; -1 on failure.
  virtual int32_t openForReading(const FileSpecifier& file) = 0;
  virtual int32_t createForWriting(const FileSpecifier& file) = 0;
  virtual int32_t createPageFile(const FileSpecifier& file) = 0;
  virtual int64_t setFileSize(int32_t fileNumber, int64_t size) = 0;
  virtual void closeFile(int32_t fileNumber) = 0;
  virtual FileIOTicket* read(void* buffer, int32_t count, int64_t offset, int32_t fileNumber) = 0;
  virtual FileIOTicket* write(const void* buffer, int32_t count, int64_t offset,
                              int32_t fileNumber) = 0;
  // Returns the ticket to the pool.
  virtual FileIOTicket* releaseTicket(FileIOTicket* ticket) = 0;
  virtual void assertionFailed(const char* expression, const char* file, int32_t line) = 0;
  virtual void logLine(const char* text) = 0;
  virtual int32_t hook1() = 0;
  virtual int32_t hook2() = 0;
  virtual void hook3() = 0;
  // True only when TESSALOGGING exists, fits in 256 bytes and is "1".
  virtual bool isLoggingEnabled() const = 0;
  virtual void logText(const char* text) = 0;
};

// Page-file creation failure reasons.
enum PageFileFailure : int32_t {
  kPageFilePathNotFound = 0,
  kPageFileAccessDenied = 1,
  kPageFileWriteProtected = 2,
  kPageFileOtherFailure = 3,
};

// The single-threaded run time.
class WindowsRunTime : public RunTimeInterface {
 public:
  static constexpr int32_t kTicketCount = 200;
  static const char* const kVersionRecord;

  WindowsRunTime();
  WindowsRunTime(const WindowsRunTime&) = delete;
  WindowsRunTime& operator=(const WindowsRunTime&) = delete;
  ~WindowsRunTime() override;

  double hypot(double a, double b) const override;
  ReadManyWriteOneLock* createReadWriteLock() override;
  MutexLock* createMutexLock() override;
  Event* createEvent() override;
  bool memoryStatus(int64_t& totalKiB, int64_t& availableKiB) const override;
  Heap* createHeap(int32_t elementKiB, int64_t wantedElements) override;
  int64_t volumeLimit(const FileSpecifier& file) const override;
  int32_t openForReading(const FileSpecifier& file) override;
  int32_t createForWriting(const FileSpecifier& file) override;
  int32_t createPageFile(const FileSpecifier& file) override;
  int64_t setFileSize(int32_t fileNumber, int64_t size) override;
  void closeFile(int32_t fileNumber) override;
  FileIOTicket* read(void* buffer, int32_t count, int64_t offset, int32_t fileNumber) override;
  FileIOTicket* write(const void* buffer, int32_t count, int64_t offset,
                      int32_t fileNumber) override;
  FileIOTicket* releaseTicket(FileIOTicket* ticket) override;
  void assertionFailed(const char* expression, const char* file, int32_t line) override;
  void logLine(const char* text) override;
  int32_t hook1() override;
  int32_t hook2() override;
  void hook3() override;
  bool isLoggingEnabled() const override;
  void logText(const char* text) override;

  // As createPageFile, also telling why it failed (a PageFileFailure).
  int32_t createPageFile(const FileSpecifier& file, int32_t& failure);
  // Log output goes nowhere unless a stream is set (nothing sets one).
  void setLogStream(std::ostream* stream) { log_ = stream; }

 private:
  struct OpenFile {
    int handle;
    std::string name;
  };

  int32_t addFile(int handle, const std::string& name);
  WinFileIOTicket* takeTicket(void* buffer, int64_t offset);
  FileIOTicket* transfer(void* buffer, int32_t count, int64_t offset, int32_t fileNumber,
                         bool writing);

  WinFileIOTicket tickets_[kTicketCount];
  std::map<int32_t, OpenFile> files_;
  int32_t nextFileNumber_ = 0;
  std::ostream* log_ = nullptr;
};

}  // namespace Tessa
