#pragma once
// The page volume: tiles that do not fit the memory budget are written to
// page files and read back on demand. Tile places are named by handles.

#include <cstdint>
#include <map>
#include <vector>

#include "tessa/session/string_buffer.h"

namespace Tessa {

class PageFileProvider;
class WindowsRunTime;

class PagingSystemInterface {
 public:
  virtual ~PagingSystemInterface();
  // A place for `bytes` bytes, or -1 when no page file has room.
  virtual int64_t allocate(int32_t bytes) = 0;
  virtual bool write(int64_t handle, const void* data, int32_t bytes) = 0;
  virtual bool read(int64_t handle, void* data, int32_t bytes) = 0;
  virtual void release(int64_t handle) = 0;
};

class WindowsTempPagingSystem : public PagingSystemInterface {
 public:
  static const char* const kVersionRecord;

  // Creates the first page file from `pageFile` (see
  // WindowsRunTime::createPageFile). Raises
  // TemporaryFilePagingSystemException: code 0 "Unable to create file."
  // for an empty name; else the failure reason with "Unable to create
  // file: <path>\n".
  WindowsTempPagingSystem(WindowsRunTime& runTime, const FileSpecifier& pageFile);
  WindowsTempPagingSystem(const WindowsTempPagingSystem&) = delete;
  WindowsTempPagingSystem& operator=(const WindowsTempPagingSystem&) = delete;
  ~WindowsTempPagingSystem() override;

  int64_t allocate(int32_t bytes) override;
  bool write(int64_t handle, const void* data, int32_t bytes) override;
  bool read(int64_t handle, void* data, int32_t bytes) override;
  void release(int64_t handle) override;

  // Adds a further page file limited to maxBytes (capped at what its
  // volume allows; 0 or less: the volume's limit).
  bool addPageFile(const FileSpecifier& file, int64_t maxBytes, int32_t& index);
  // Caps at what the volume allows; false for an unknown index or a
  // non-positive limit.
  bool setPageFileLimit(int32_t index, int64_t maxBytes);
  int64_t pageFileLimit(int32_t index) const;
  int32_t numPageFiles() const { return static_cast<int32_t>(files_.size()); }
  void setPageFileProvider(PageFileProvider* provider) { provider_ = provider; }
  const FileSpecifier& firstPageFile() const { return first_; }

 private:
  struct PageFile {
    int32_t fileNumber;
    int64_t limit;
    int64_t size;  // bytes handed out so far
    int64_t volumeLimit;
  };
  struct Place {
    int32_t file;
    int64_t offset;
    int32_t bytes;
  };

  int64_t placeIn(int32_t bytes);
  bool transfer(int64_t handle, void* data, int32_t bytes, bool writing);

  WindowsRunTime& runTime_;
  FileSpecifier first_;
  PageFileProvider* provider_ = nullptr;
  std::vector<PageFile> files_;
  std::map<int64_t, Place> places_;
  // Freed places by size, reused before a file grows.
  std::multimap<int32_t, Place> free_;
  int64_t nextHandle_ = 0;
};

}  // namespace Tessa
