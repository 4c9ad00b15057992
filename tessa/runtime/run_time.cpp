/*
 * Serves the library's system requests through zelplatform and keeps two tables: open files by
 * number, and a fixed pool of transfer tickets. A transfer takes a ticket, looks up the file
 * number, moves the bytes before returning and reports through the ticket. The caller tests a
 * successful ticket and gives it back with releaseTicket. Nothing here locks either table, so one
 * thread at a time may use the object.
 */
#include "tessa/runtime/run_time.h"

#include <cmath>
#include <cstring>
#include <new>

#include "tessa/runtime/heap.h"
#include "tessa/session/exceptions.h"
#include "zelplatform/runtime_files.h"
#include "zelplatform/runtime_memory.h"
#include "zelplatform/runtime_threads.h"

namespace Tessa {

const char* const WindowsRunTime::kVersionRecord = ",1,0,1,0,0589,TessaWindowsRunTimeST,ST";

FileIOTicket::~FileIOTicket() = default;
RunTimeInterface::~RunTimeInterface() = default;

void* WinFileIOTicket::buffer() const { return buffer_; }

// Never waits, whatever the timeout. A successful ticket stays kPending until this is called, so
// state() alone does not show that the transfer has ended; a failed one keeps kFailed.
bool WinFileIOTicket::test(int32_t) {
  if (result_ == kSuccess) state_ = kComplete;
  return state_ == kComplete;
}

bool WinFileIOTicket::testWithoutLimit() { return test(-1); }
int32_t WinFileIOTicket::state() const { return state_; }
int32_t WinFileIOTicket::result() const { return result_; }

WindowsRunTime::WindowsRunTime() = default;

// Closes the handles that closeFile has not already removed from the map.
WindowsRunTime::~WindowsRunTime() {
  for (auto& entry : files_) zelplatform::closeFile(entry.second.handle);
}

double WindowsRunTime::hypot(double a, double b) const { return std::hypot(a, b); }

ReadManyWriteOneLock* WindowsRunTime::createReadWriteLock() {
  return new (std::nothrow) WinReadWriteLock();
}
MutexLock* WindowsRunTime::createMutexLock() { return new (std::nothrow) WinMutexLock(); }
Event* WindowsRunTime::createEvent() { return new (std::nothrow) WinEvent(); }

bool WindowsRunTime::memoryStatus(int64_t& totalKiB, int64_t& availableKiB) const {
  uint64_t total = 0, available = 0;
  zelplatform::physicalMemory(total, available);
  totalKiB = static_cast<int64_t>(total >> 10);
  availableKiB = static_cast<int64_t>(available >> 10);
  return true;
}

// A heap without its address range is deleted here, so a caller gets either a reserved heap or
// null, also when the count comes out as 0.
Heap* WindowsRunTime::createHeap(int32_t elementKiB, int64_t wantedElements) {
  int64_t total = 0, available = 0;
  memoryStatus(total, available);
  WinHeap* heap = new (std::nothrow) WinHeap(elementKiB, wantedElements, total, available);
  if (heap && !heap->isReserved()) {
    delete heap;
    return nullptr;
  }
  return heap;
}

// The smaller of the format's file limit and the free space. A FAT volume with 10 GiB free gives
// 4294967294 bytes, with 1 GiB free just that 1 GiB. A negative freeBytes sets no limit.
int64_t WindowsRunTime::volumeLimit(const FileSpecifier& file) const {
  zelplatform::VolumeInfo info = zelplatform::volumeInfo(file.path());
  int64_t limit = INT64_MAX;
  if (info.fat) limit = 0xFFFFFFFELL;
  if (info.freeBytes >= 0 && info.freeBytes < limit) limit = info.freeBytes;
  return limit;
}

// Numbers only count up and are not reused after closeFile, so an old number finds no entry
// instead of another file.
int32_t WindowsRunTime::addFile(int handle, const std::string& name) {
  int32_t number = nextFileNumber_++;
  files_[number] = OpenFile{handle, name};
  return number;
}

int32_t WindowsRunTime::openForReading(const FileSpecifier& file) {
  if (!file.isUsableLocalPath()) return -1;
  int handle = zelplatform::openFileForReading(file.path());
  return handle < 0 ? -1 : addFile(handle, file.path());
}

int32_t WindowsRunTime::createForWriting(const FileSpecifier& file) {
  if (!file.isUsableLocalPath()) return -1;
  int handle = zelplatform::createFileExclusive(file.path());
  return handle < 0 ? -1 : addFile(handle, file.path());
}

int32_t WindowsRunTime::createPageFile(const FileSpecifier& file) {
  int32_t failure = 0;
  return createPageFile(file, failure);
}

// `failure` has a meaning only when the result is -1: it is preset to kPageFileOtherFailure and
// keeps that value on success. An empty name is answered as path not found without asking the
// platform.
int32_t WindowsRunTime::createPageFile(const FileSpecifier& file, int32_t& failure) {
  failure = kPageFileOtherFailure;
  if (file.name().isEmpty()) {
    failure = kPageFilePathNotFound;
    return -1;
  }
  zelplatform::FileError error = zelplatform::FileError::kNone;
  int handle = zelplatform::createPrivatePageFile(file.path(), error);
  if (handle < 0) {
    switch (error) {
      case zelplatform::FileError::kNotFound: failure = kPageFilePathNotFound; break;
      case zelplatform::FileError::kAccessDenied: failure = kPageFileAccessDenied; break;
      case zelplatform::FileError::kWriteProtected: failure = kPageFileWriteProtected; break;
      default: failure = kPageFileOtherFailure; break;
    }
    return -1;
  }
  return addFile(handle, file.path());
}

int64_t WindowsRunTime::setFileSize(int32_t fileNumber, int64_t size) {
  auto it = files_.find(fileNumber);
  if (it == files_.end()) return -1;
  return zelplatform::setFileLength(it->second.handle, size);
}

void WindowsRunTime::closeFile(int32_t fileNumber) {
  auto it = files_.find(fileNumber);
  if (it == files_.end()) return;
  zelplatform::closeFile(it->second.handle);
  // The entry must go with the handle, or the destructor would close it a second time.
  files_.erase(it);
}

// A non-null buffer_ is the mark of a taken ticket. The first free one is reset completely, so no
// state or result of its previous transfer shows through. The exception is thrown as a pointer and
// has to be caught as one.
WinFileIOTicket* WindowsRunTime::takeTicket(void* buffer, int64_t offset) {
  for (WinFileIOTicket& t : tickets_) {
    if (!t.buffer_) {
      t.buffer_ = buffer;
      t.offset_ = offset;
      t.state_ = FileIOTicket::kPending;
      t.result_ = FileIOTicket::kSuccess;
      return &t;
    }
  }
  // Transfers finish at once here, so every ticket being taken means the
  // callers never released them; waiting would never end.
  throw new SystemException(3, "No free file transfer ticket");
}

FileIOTicket* WindowsRunTime::transfer(void* buffer, int32_t count, int64_t offset,
                                       int32_t fileNumber, bool writing) {
  // A ticket always holds a non-null buffer while taken.
  static char placeholder;
  WinFileIOTicket* t = takeTicket(buffer ? buffer : &placeholder, offset);
  // Clearing buffer_ puts a failed ticket back in the pool at once. The caller can still read its
  // state and result, but only until a later transfer takes it again.
  auto fail = [t](int32_t result) {
    t->result_ = result;
    t->state_ = FileIOTicket::kFailed;
    t->buffer_ = nullptr;
    return t;
  };
  auto it = files_.find(fileNumber);
  if (it == files_.end()) return fail(FileIOTicket::kUnknownFile);
  // A null buffer is accepted with a count of 0; that request still goes to the platform.
  if (count < 0 || offset < 0 || (count > 0 && !buffer)) return fail(FileIOTicket::kOtherFailure);
  zelplatform::TransferStatus status =
      writing ? zelplatform::writeAt(it->second.handle, buffer, count, offset)
              : zelplatform::readAt(it->second.handle, buffer, count, offset);
  switch (status) {
    case zelplatform::TransferStatus::kDone: return t;
    case zelplatform::TransferStatus::kEndOfFile: return fail(FileIOTicket::kEndOfFile);
    case zelplatform::TransferStatus::kDiskFull: return fail(FileIOTicket::kDiskFull);
    default: return fail(FileIOTicket::kOtherFailure);
  }
}

FileIOTicket* WindowsRunTime::read(void* buffer, int32_t count, int64_t offset, int32_t fileNumber) {
  return transfer(buffer, count, offset, fileNumber, false);
}

FileIOTicket* WindowsRunTime::write(const void* buffer, int32_t count, int64_t offset,
                                    int32_t fileNumber) {
  // transfer has one pointer type for both directions; with `writing` true the buffer is passed to
  // writeAt and not to readAt.
  return transfer(const_cast<void*>(buffer), count, offset, fileNumber, true);
}

// Compares addresses with the pool, so null or a foreign pointer changes nothing. The ticket comes
// back with its result intact, but its buffer() is null from now on.
FileIOTicket* WindowsRunTime::releaseTicket(FileIOTicket* ticket) {
  for (WinFileIOTicket& t : tickets_)
    if (&t == ticket) t.buffer_ = nullptr;
  return ticket;
}

void WindowsRunTime::assertionFailed(const char* expression, const char* file, int32_t line) {
  zelplatform::reportAssertion(expression, file, line);
}

void WindowsRunTime::logLine(const char* text) {
  if (log_) *log_ << "Thread:: " << zelplatform::currentThreadId() << " -> " << (text ? text : "") << '\n';
}

int32_t WindowsRunTime::hook1() { return 0; }
int32_t WindowsRunTime::hook2() { return 0; }
void WindowsRunTime::hook3() {}

// Only the exact text "1" counts, not "10" or "true". The answer does not switch logLine or
// logText, which look at log_ alone.
bool WindowsRunTime::isLoggingEnabled() const {
  char value[256];
  if (!zelplatform::readEnvironment("TESSALOGGING", value, sizeof value)) return false;
  return std::strcmp(value, "1") == 0;
}

void WindowsRunTime::logText(const char* text) {
  if (log_) *log_ << (text ? text : "");
}

}  // namespace Tessa
