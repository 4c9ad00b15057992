/*
 * Gives out places in one or more page files and moves data between them and memory. Allocation
 * first reuses a freed place, then extends a file that has room, and finally asks the optional
 * provider for another file. The returned handle leads through the place table to a file index and
 * offset, which reads and writes use. Releasing a handle moves its place to the free list, and the
 * files themselves stay open until destruction.
 */
#include "tessa/image/paging_system.h"

#include <algorithm>
#include <memory>

#include "tessa/runtime/run_time.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/host_objects.h"
#include "tessa/support/checked.h"

namespace Tessa {

const char* const WindowsTempPagingSystem::kVersionRecord =
    ",1,0,1,0,0589,TessaWindowsTempPagingSystemST,ST";

PagingSystemInterface::~PagingSystemInterface() = default;

WindowsTempPagingSystem::WindowsTempPagingSystem(WindowsRunTime& runTime,
                                                 const FileSpecifier& pageFile)
    : runTime_(runTime), first_(pageFile) {
  if (pageFile.name().isEmpty())
    throw new TemporaryFilePagingSystemException(0, "Unable to create file.");
  int32_t failure = 0;
  int32_t number = runTime_.createPageFile(pageFile, failure);
  if (number < 0)
    throw new TemporaryFilePagingSystemException(
        failure, "Unable to create file: " + pageFile.path() + "\n");
  // With no caller limit for the first file, the volume's limit serves as both its current limit
  // and the cap for later changes.
  int64_t volume = runTime_.volumeLimit(pageFile);
  files_.push_back(PageFile{number, volume, 0, volume});
}

WindowsTempPagingSystem::~WindowsTempPagingSystem() {
  for (const PageFile& f : files_) runTime_.closeFile(f.fileNumber);
}

bool WindowsTempPagingSystem::addPageFile(const FileSpecifier& file, int64_t maxBytes,
                                          int32_t& index) {
  int32_t failure = 0;
  int32_t number = runTime_.createPageFile(file, failure);
  if (number < 0) return false;
  int64_t volume = runTime_.volumeLimit(file);
  int64_t limit = maxBytes > 0 ? std::min(maxBytes, volume) : volume;
  files_.push_back(PageFile{number, limit, 0, volume});
  // Places refer to files by this index, so entries in files_ must not be removed or reordered
  // while places exist.
  index = static_cast<int32_t>(files_.size() - 1);
  return true;
}

bool WindowsTempPagingSystem::setPageFileLimit(int32_t index, int64_t maxBytes) {
  if (index < 0 || index >= numPageFiles() || maxBytes <= 0) return false;
  PageFile& f = files_[static_cast<size_t>(index)];
  // A limit below the bytes already handed out only stops growth; existing and freed places in the
  // file remain usable.
  f.limit = std::min(maxBytes, f.volumeLimit);
  return true;
}

int64_t WindowsTempPagingSystem::pageFileLimit(int32_t index) const {
  if (index < 0 || index >= numPageFiles()) return -1;
  return files_[static_cast<size_t>(index)].limit;
}

int64_t WindowsTempPagingSystem::placeIn(int32_t bytes) {
  // Only an exact size match is reused, so a freed place is neither split nor merged. It gets a
  // fresh handle, which keeps an old handle from reaching the new owner's data.
  auto reuse = free_.find(bytes);
  if (reuse != free_.end()) {
    Place p = reuse->second;
    free_.erase(reuse);
    int64_t handle = nextHandle_++;
    places_[handle] = p;
    return handle;
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    PageFile& f = files_[i];
    int64_t end = 0;
    // First file with room wins. At size 65536 and limit 98304, a 32768-byte request ends exactly
    // at the limit and fits; the next one would end at 131072 and moves on to the following file.
    if (!checkedAdd(f.size, bytes, end) || end > f.limit) continue;
    int64_t handle = nextHandle_++;
    places_[handle] = Place{static_cast<int32_t>(i), f.size, bytes};
    f.size = end;
    return handle;
  }
  return -1;
}

int64_t WindowsTempPagingSystem::allocate(int32_t bytes) {
  if (bytes <= 0) return -1;
  int64_t handle = placeIn(bytes);
  if (handle >= 0 || !provider_) return handle;
  FileSpecifier more;
  int64_t limit = 0;
  if (!provider_->providePageFile(bytes, more, limit)) return -1;
  int32_t index = 0;
  if (!addPageFile(more, limit, index)) return -1;
  // Tried once more without asking the provider again, so the result is still -1 if the added
  // file's limit is too small. That file stays in the list for smaller requests.
  return placeIn(bytes);
}

bool WindowsTempPagingSystem::transfer(int64_t handle, void* data, int32_t bytes, bool writing) {
  auto it = places_.find(handle);
  // A transfer may be shorter than its place but not longer, as extra bytes would run into the
  // neighbouring place.
  if (it == places_.end() || bytes <= 0 || bytes > it->second.bytes) return false;
  const Place& p = it->second;
  int32_t number = files_[static_cast<size_t>(p.file)].fileNumber;
  FileIOTicket* t = writing ? runTime_.write(data, bytes, p.offset, number)
                            : runTime_.read(data, bytes, p.offset, number);
  // The ticket is waited on before it is released, so the caller's buffer is needed only for the
  // duration of this call.
  bool ok = t->testWithoutLimit();
  runTime_.releaseTicket(t);
  return ok;
}

bool WindowsTempPagingSystem::write(int64_t handle, const void* data, int32_t bytes) {
  return transfer(handle, const_cast<void*>(data), bytes, true);
}

bool WindowsTempPagingSystem::read(int64_t handle, void* data, int32_t bytes) {
  return transfer(handle, data, bytes, false);
}

void WindowsTempPagingSystem::release(int64_t handle) {
  auto it = places_.find(handle);
  if (it == places_.end()) return;
  free_.emplace(it->second.bytes, it->second);
  places_.erase(it);
}

}  // namespace Tessa
