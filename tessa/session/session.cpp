/*
 * Keeps one process-wide session in gSession and builds, serves and tears down what hangs from it.
 * initialize publishes the object, then construct creates the run time, job manager, page volume
 * and lock in that order, since the job manager and the page volume both take the run time by
 * reference. Codecs are registered next, and identifyFormat asks them about a file. Live images
 * are entered and removed by number, and while one is listed the delay-load mode cannot change.
 * terminate ends the session.
 */
#include "tessa/session/session.h"

#include <exception>
#include <utility>

#include "tessa/image/image.h"
#include "tessa/image/job_manager.h"
#include "tessa/image/paging_system.h"
#include "tessa/runtime/cpu_features.h"
#include "tessa/runtime/run_time.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/version_record.h"

namespace Tessa {

namespace {

TESSASession* gSession = nullptr;
uint64_t gGenerations = 0;

// Turns a page file failure into the code that initialize reports: path not found gives 1, access
// denied 3, write protected 9 and anything else 10.
int32_t fileIOCodeFor(int32_t pageFileFailure) {
  switch (pageFileFailure) {
    case kPageFilePathNotFound: return 1;
    case kPageFileAccessDenied: return 3;
    case kPageFileWriteProtected: return 9;
    default: return 10;
  }
}

// A codec's identify must not raise; one that does anyway counts as not
// recognising the file, so that identification keeps its promise.
IdentifyResult safeIdentify(const ImageFormatCodec& codec, const FileSpecifier& file,
                            CompanionFileLocator* locator) {
  try {
    return codec.identify(file, locator);
  } catch (TESSAException* e) {
    // Library exceptions arrive as pointers made with new, so this handler must delete the one it
    // swallows.
    delete e;
  } catch (const std::exception&) {
  }
  return kNotRecognized;
}

}  // namespace

TESSASettingsInterface::~TESSASettingsInterface() = default;

TESSASession::TESSASession() = default;

TESSASession* TESSASession::initialize(const FileSpecifier& pageFile, int64_t pageFileLimit) {
  if (gSession) return gSession;
  // The parts built below reach the session through instance(), so it is
  // published first; a failed construction clears it again.
  gSession = new TESSASession();
  // The counter moves even when construction then fails, so numbers can skip but two sessions
  // never share one.
  gSession->generation_ = ++gGenerations;
  try {
    gSession->construct(pageFile, pageFileLimit);
  } catch (...) {
    TESSASession* failed = gSession;
    gSession = nullptr;
    delete failed;
    throw;
  }
  return gSession;
}

TESSASession* TESSASession::instance() { return gSession; }

void TESSASession::terminate() {
  // The global is cleared before the delete, so instance() already returns null while the
  // destructor runs. Without a session this does nothing.
  TESSASession* s = gSession;
  gSession = nullptr;
  delete s;
}

void TESSASession::construct(const FileSpecifier& pageFile, int64_t pageFileLimit) {
  runTime_ = std::make_unique<WindowsRunTime>();
  jobManager_ = std::make_unique<WindowsJobManager>(*runTime_);
  try {
    pageVolume_ = std::make_unique<WindowsTempPagingSystem>(*runTime_, pageFile);
  } catch (TemporaryFilePagingSystemException* e) {
    // The code is copied out first because e is gone by the time the replacement exception is
    // built.
    int32_t code = fileIOCodeFor(e->code());
    delete e;
    throw new FileIOException(code, ExceptionText::kTemporaryFile);
  }
  if (pageFileLimit > 0) pageVolume_->setPageFileLimit(0, pageFileLimit);
  lock_.reset(runTime_->createMutexLock());
  processorFeatures();
}

// The job manager and page volume were built on a reference to the run time, so both go before it.
// Only the codec array is freed here, because the codecs belong to the caller.
TESSASession::~TESSASession() {
  jobManager_.reset();
  pageVolume_.reset();
  locator_.reset();
  runTime_.reset();
  delete[] codecs_;
  lock_.reset();
  images_.clear();
}

bool TESSASession::addPageFile(const FileSpecifier& file, int32_t maxBytes, int32_t& index) {
  return pageVolume().addPageFile(file, static_cast<int64_t>(maxBytes), index);
}

void TESSASession::setMemoryLimit(int32_t kilobytes) { jobManager_->setMemoryLimit(kilobytes); }
int32_t TESSASession::memoryLimit() const { return jobManager_->memoryLimit(); }

bool TESSASession::isApiVersionSupported(const FormatCodecApiVersionInterface& version) const {
  return version.majorVersion() == kCodecApiMajor;
}

bool TESSASession::registerFormatCodec(ImageFormatCodec* codec) {
  if (!codec) return false;
  int32_t major = 0, minor = 0;
  codec->getApiVersion(major, minor);
  if (major != kCodecApiMajor) return false;
  // The array grows by ten slots when full, so the 1st and 11th registrations allocate (capacity
  // 0, then 10, then 20). Pointers are copied across in order because position decides which codec
  // is asked first.
  if (count_ == capacity_) {
    int32_t grown = capacity_ + 10;
    auto** fresh = new ImageFormatCodec*[static_cast<size_t>(grown)]();
    for (int32_t i = 0; i < count_; ++i) fresh[i] = codecs_[i];
    delete[] codecs_;
    codecs_ = fresh;
    capacity_ = grown;
  }
  codecs_[count_++] = codec;
  return true;
}

int32_t TESSASession::numFormatCodecs() const { return count_; }

ImageFormatCodec* TESSASession::formatCodec(int32_t index) const {
  return index >= 0 && index < count_ ? codecs_[index] : nullptr;
}

CompanionFileLocator* TESSASession::setCompanionFileLocator(CompanionFileLocator* locator) {
  // The previous locator is handed back; the session keeps only the new.
  return std::exchange(locator_, std::unique_ptr<CompanionFileLocator>(locator)).release();
}

PageFileProvider* TESSASession::setPageFileProvider(PageFileProvider* provider) {
  PageFileProvider* previous = pageFileProvider_;
  pageFileProvider_ = provider;
  // The page volume is told as well; the session itself holds the provider without owning it.
  if (pageVolume_) pageVolume_->setPageFileProvider(provider);
  return previous;
}

ProgressMonitor* TESSASession::setProgressMonitor(ProgressMonitor* monitor) {
  return std::exchange(progressMonitor_, monitor);
}

void TESSASession::setDelayLoadMode(int32_t mode) {
  if (!images_.empty())
    throw new TESSASettingsException(0, ExceptionText::kBeforeLoadingImages);
  delayLoadMode_ = mode;
}

int32_t TESSASession::delayLoadMode() const { return delayLoadMode_; }
void TESSASession::setDirectTileReadDisabled(bool disabled) { directTileReadDisabled_ = disabled; }
bool TESSASession::isDirectTileReadEnabled() const { return !directTileReadDisabled_; }
void TESSASession::setDescriptorRetention(int32_t value) { descriptorRetention_ = value; }
int32_t TESSASession::descriptorRetention() const { return descriptorRetention_; }

void TESSASession::flushImage(Image& image) {
  MutexGuard guard(lock_.get());
  image.flush();
}

void TESSASession::getVersion(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& build) const {
  int32_t n[5];
  parseVersionRecord(kSessionVersionRecord, n);
  a = n[0];
  b = n[1];
  c = n[2];
  d = n[3];
  build = n[4];
}

IdentifyResult TESSASession::identifyFormat(const FileSpecifier& file,
                                            ImageFormatCodec*& codec) const {
  IdentifyResult result = kNotRecognized;
  if (count_ == 0) return result;
  CompanionFileLocator* locator = locator_.get();
  for (int32_t i = 0; i < count_; ++i) {
    if (codecs_[i]->hasWeakSignature()) continue;
    result = safeIdentify(*codecs_[i], file, locator);
    if (result != kNotRecognized) {
      codec = codecs_[i];
      return result;
    }
  }
  // Two rounds put a readable answer ahead of registration order: if the first weak codec says
  // kUnsupportedVariant and the second says kReadable, the second wins in round one. A weak codec
  // may therefore be asked twice about the same file.
  for (IdentifyResult wanted : {kReadable, kUnsupportedVariant}) {
    for (int32_t i = 0; i < count_; ++i) {
      if (!codecs_[i]->hasWeakSignature()) continue;
      result = safeIdentify(*codecs_[i], file, locator);
      if (result == wanted) {
        codec = codecs_[i];
        return result;
      }
    }
  }
  return result;
}

JobManager& TESSASession::jobManager() const { return *jobManager_; }

WindowsTempPagingSystem& TESSASession::pageVolume() const {
  if (!pageVolume_) throw new SystemException(2, ExceptionText::kInvalidPageVolume);
  return *pageVolume_;
}

int64_t TESSASession::registerImage(ImageImp* image) {
  // Numbers start at 1 and are not reused within a session, so an old id cannot name a newer
  // image.
  int64_t id = nextImageId_++;
  images_[id] = image;
  return id;
}

void TESSASession::unregisterImage(int64_t id) { images_.erase(id); }

}  // namespace Tessa
