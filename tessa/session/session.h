#pragma once

#include "tessa/tessa_export.h"

// The process-wide imaging session: settings, the page volume, the memory
// budget and the registry of format codecs. Set it up once, on one
// thread, before any image is opened:
//
//   Tessa::TESSASession* s = Tessa::TESSASession::initialize(pageFile, 0);
//   s->registerFormatCodec(&myCodec);   // codecs stay owned by the caller
//   ...
//   Tessa::TESSASession::terminate();   // then delete the codecs

#include <cstdint>
#include <map>
#include <memory>

#include "tessa/codec/format_codec.h"
#include "tessa/session/host_objects.h"
#include "tessa/session/string_buffer.h"

namespace Tessa {

class FormatCodecApiVersionInterface;
class Image;
class ImageImp;
class JobManager;
class MutexLock;
class WindowsJobManager;
class WindowsRunTime;
class WindowsTempPagingSystem;

class TESSA_EXPORT TESSASettingsInterface {
 public:
  virtual bool addPageFile(const FileSpecifier& file, int32_t maxBytes, int32_t& index) = 0;
  virtual void setMemoryLimit(int32_t kilobytes) = 0;
  virtual int32_t memoryLimit() const = 0;
  virtual bool isApiVersionSupported(const FormatCodecApiVersionInterface& version) const = 0;
  virtual bool registerFormatCodec(ImageFormatCodec* codec) = 0;
  virtual int32_t numFormatCodecs() const = 0;
  virtual ImageFormatCodec* formatCodec(int32_t index) const = 0;
  virtual CompanionFileLocator* setCompanionFileLocator(CompanionFileLocator* locator) = 0;
  virtual PageFileProvider* setPageFileProvider(PageFileProvider* provider) = 0;
  virtual ProgressMonitor* setProgressMonitor(ProgressMonitor* monitor) = 0;
  virtual void setDelayLoadMode(int32_t mode) = 0;
  virtual int32_t delayLoadMode() const = 0;
  virtual void setDirectTileReadDisabled(bool disabled) = 0;
  virtual bool isDirectTileReadEnabled() const = 0;
  virtual void setDescriptorRetention(int32_t value) = 0;
  virtual int32_t descriptorRetention() const = 0;
  virtual void flushImage(Image& image) = 0;
  virtual void getVersion(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& build) const = 0;
  virtual ~TESSASettingsInterface();
};

class TESSA_EXPORT TESSASession : public TESSASettingsInterface {
 public:
  // The existing session (arguments ignored), or a new one whose first
  // page file is made from `pageFile`. Raises FileIOException "Unable to
  // create temporary file" (codes 1, 3, 9, 10) when the page file cannot
  // be created; no session exists afterwards.
  static TESSASession* initialize(const FileSpecifier& pageFile, int64_t pageFileLimit);
  static TESSASession* instance();
  static void terminate();

  bool addPageFile(const FileSpecifier& file, int32_t maxBytes, int32_t& index) override;
  void setMemoryLimit(int32_t kilobytes) override;
  int32_t memoryLimit() const override;
  bool isApiVersionSupported(const FormatCodecApiVersionInterface& version) const override;
  // Appends a codec of API major version 3 (after earlier ones; the
  // registry keeps registration order, the order identification asks in).
  bool registerFormatCodec(ImageFormatCodec* codec) override;
  int32_t numFormatCodecs() const override;
  ImageFormatCodec* formatCodec(int32_t index) const override;
  // The session owns the new locator.
  CompanionFileLocator* setCompanionFileLocator(CompanionFileLocator* locator) override;
  PageFileProvider* setPageFileProvider(PageFileProvider* provider) override;
  ProgressMonitor* setProgressMonitor(ProgressMonitor* monitor) override;
  // Raises TESSASettingsException code 0 once any image exists.
  void setDelayLoadMode(int32_t mode) override;
  int32_t delayLoadMode() const override;
  void setDirectTileReadDisabled(bool disabled) override;
  bool isDirectTileReadEnabled() const override;
  void setDescriptorRetention(int32_t value) override;
  int32_t descriptorRetention() const override;
  void flushImage(Image& image) override;
  void getVersion(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& build) const override;
  ~TESSASession() override;

  // Asks the registered codecs: first the strong-signature ones in
  // registration order (the first answer other than kNotRecognized wins),
  // then the weak ones for kReadable, then again for kUnsupportedVariant.
  // `codec` is written only when one is chosen. Never raises.
  IdentifyResult identifyFormat(const FileSpecifier& file, ImageFormatCodec*& codec) const;

  CompanionFileLocator* companionFileLocator() const { return locator_.get(); }
  PageFileProvider* pageFileProvider() const { return pageFileProvider_; }
  ProgressMonitor* progressMonitor() const { return progressMonitor_; }
  WindowsRunTime& runTime() const { return *runTime_; }
  JobManager& jobManager() const;
  // Raises SystemException code 2 "Invalid Page Volume" without one.
  WindowsTempPagingSystem& pageVolume() const;
  int32_t registryCapacity() const { return capacity_; }
  // Counts sessions over the process's life, so that an object outliving
  // its session never mistakes a later one at the same address for it.
  uint64_t generation() const { return generation_; }

  // The live images, by identifier.
  int64_t registerImage(ImageImp* image);
  void unregisterImage(int64_t id);
  bool hasImages() const { return !images_.empty(); }

 private:
  TESSASession();
  void construct(const FileSpecifier& pageFile, int64_t pageFileLimit);

  std::unique_ptr<WindowsTempPagingSystem> pageVolume_;
  ImageFormatCodec** codecs_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  std::unique_ptr<CompanionFileLocator> locator_;
  PageFileProvider* pageFileProvider_ = nullptr;
  ProgressMonitor* progressMonitor_ = nullptr;
  std::unique_ptr<WindowsRunTime> runTime_;
  std::unique_ptr<WindowsJobManager> jobManager_;
  std::map<int64_t, ImageImp*> images_;
  int64_t nextImageId_ = 1;
  int32_t descriptorRetention_ = 1;
  int32_t delayLoadMode_ = 0;
  bool directTileReadDisabled_ = false;
  std::unique_ptr<MutexLock> lock_;
  uint64_t generation_ = 0;
};

}  // namespace Tessa
