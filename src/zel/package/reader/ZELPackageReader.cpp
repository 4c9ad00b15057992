/*
 * Opens archive entries as streams, can keep complete copies of them in temporary files, and
 * parses the manifest once. A request goes to the cache first; otherwise a new archive descriptor
 * is opened for it and travels with the returned stream, so streams do not share a descriptor. The
 * name index and the section builder are shared by all of them. A caching stream reports its reads
 * to a monitor, which calls back into the reader when the copy is complete.
 */
#include "zel/package/reader/ZELPackageReader.h"

#include <memory>
#include <new>

#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELSectionBuilder.h"
#include "zel/package/reader/ZELXMLDocumentParser.h"
#include "zelcore/ZELException.h"
#include "zelcore/ZELMonitoredInputStream.h"
#include "zelcore/ZELTempFile.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"

namespace ZELToolkit {

using ZELCore::ZELString;
using ZELCore::ZELTempFile;

// Copies what is read from an entry into a temporary file, and hands the
// file to the reader's cache once the entry has been read to its end. A
// copy that is never finished is removed with the stream.
class ZELEntryCacheMonitor : public ZELCore::ZELInputStreamMonitor {
public:
    ZELEntryCacheMonitor(ZELPackageReader* reader, const ZELString& name, ZELTempFile* copy,
                         ZELCore::ZELInputStream* source)
        : m_reader(reader), m_name(name), m_copy(copy), m_source(source) {}
    // The copy is null here once it has been handed to the reader, so only an unfinished one is
    // deleted.
    ~ZELEntryCacheMonitor() override { delete m_copy; }

    void notify(const void* buffer, uint32_t, uint32_t read) override {
        if (!m_copy)
            return;
        if (read > 0) {
            ZELCore::ZELOutputStream* out = m_copy->getOutputStream();
            out->write(buffer, read);
            // Flushed on each read because the copy may enter the cache right below and be read
            // from then on.
            out->flush();
        }
        commitIfComplete();
    }

    void commitIfComplete() {
        if (m_copy && m_source->available() == 0) {
            // The pointer is cleared before the hand-over, so later notifications write nothing
            // and the destructor leaves the cached file alone.
            ZELTempFile* copy = m_copy;
            m_copy = nullptr;
            m_reader->_cacheEntry(m_name, copy);
        }
    }

private:
    ZELPackageReader* m_reader;
    ZELString m_name;
    ZELTempFile* m_copy;
    ZELCore::ZELInputStream* m_source;
};

ZELPackageReader::ZELPackageReader(const ZELCore::ZELFile& file, const ZELString& password)
    : m_file(file), m_password(password) {}

ZELPackageReader::~ZELPackageReader() {
    // The manifest was built with a pointer to this reader, so it goes first, while the cache and
    // the section builder still exist.
    delete m_manifest;
    for (auto& entry : m_cache)
        delete entry.second;
    delete m_sectionBuilder;
}

ZELCore::ZELZipFileDescriptor* ZELPackageReader::_open() {
    std::unique_ptr<ZELCore::ZELZipFileDescriptor> descriptor(new (std::nothrow)
                                                                  ZELCore::ZELZipFileDescriptor(
                                                                      m_file,
                                                                      ZELCore::ZELZipFileDescriptor::kReadMode));
    if (!descriptor)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate file descriptor",
                  "ZELToolkit::ZELPackageReader::_open");
    _makeSectionBuilder();
    // The index is a member, so what one open puts into it is there for the next.
    descriptor->openIndexed(m_index);
    return descriptor.release();
}

ZELCore::ZELInputStream* ZELPackageReader::extract(const ZELString& name, bool cache) {
    // A complete copy is served without opening the archive, whatever `cache` says.
    auto cached = m_cache.find(name);
    if (cached != m_cache.end())
        return cached->second->getInputStream();

    std::unique_ptr<ZELCore::ZELZipFileDescriptor> descriptor(_open());
    if (!descriptor->locate(name))
        ZEL_THROW(ZELCore::ZELDoesNotExistException, u"Requested archive not found in ZEL package",
                  "ZELToolkit::ZELPackageReader::extract");
    std::unique_ptr<ZELCore::ZELUnzippingInputStream> entry(descriptor->unzip(name, m_password));
    // The stream takes over the descriptor, which must stay open as long as the entry is being
    // read.
    entry->attachDescriptor(descriptor.release(), true);
    if (!cache)
        return entry.release();

    std::unique_ptr<ZELTempFile> copy(ZELTempFile::Create(ZELString(u"_zelpkgreader_"), true));
    std::unique_ptr<ZELCore::ZELMonitoredInputStream> monitored(
        new (std::nothrow) ZELCore::ZELMonitoredInputStream(entry.get(), true));
    if (!monitored)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate stream monitor",
                  "ZELToolkit::ZELPackageReader::extract");
    // `entry` gives up the stream only now that its wrapper exists; had that allocation failed,
    // `entry` would still have freed it. The raw pointer is kept for the monitor, which asks it
    // how much is left but does not own it.
    ZELCore::ZELInputStream* source = entry.release();
    auto* monitor = new (std::nothrow) ZELEntryCacheMonitor(this, name, copy.get(), source);
    if (!monitor)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate stream monitor",
                  "ZELToolkit::ZELPackageReader::extract");
    // From here the monitor owns the copy. Releasing it before the null check would leak the file
    // when the monitor could not be allocated.
    copy.release();
    monitored->setMonitor(monitor, true);
    // An empty entry is complete before anything is read.
    monitor->commitIfComplete();
    return monitored.release();
}

void ZELPackageReader::_cacheEntry(const ZELString& name, ZELTempFile* copy) {
    // Two streams over one entry can be open before either is finished. The first to reach the end
    // fills the cache; for the second, emplace inserts nothing and its copy is deleted.
    auto inserted = m_cache.emplace(name, copy);
    if (!inserted.second)
        delete copy;
}

bool ZELPackageReader::isCached(const ZELString& name) const {
    return m_cache.count(name) != 0;
}

void ZELPackageReader::getManifest(ZELManifestReader& reader) {
    bool streamFailed = false;
    try {
        std::unique_ptr<ZELCore::ZELInputStream> stream;
        try {
            stream.reset(extract(ZELString(u"manifest.xml"), false));
        } catch (...) {
            // Marks a failure to get the stream at all; the parser sets the same flag through its
            // last argument. The outer handler needs it to tell delivery failures from parse
            // errors.
            streamFailed = true;
            throw;
        }
        zelParseXMLDocument(*stream, reader, false, "ZELToolkit::ZELPackageReader::getManifest",
                            &streamFailed);
    } catch (...) {
        // A manifest the package could not deliver is not kept as if it
        // were complete; parse errors keep what was read.
        if (streamFailed && &reader == m_manifest) {
            delete m_manifest;
            m_manifest = nullptr;
        }
        throw;
    }
}

ZELManifest* ZELPackageReader::getManifest(ZELManifestReader* filter) {
    if (!m_manifest) {
        // Stored in the member before parsing, because the other overload compares its reader with
        // m_manifest to decide whether it may delete it. A reader supplied by a caller is
        // therefore not deleted.
        m_manifest = new (std::nothrow) ZELManifest(this);
        if (!m_manifest)
            ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate manifest",
                      "ZELToolkit::ZELPackageReader::getManifest");
        m_manifest->setFilter(filter);
        ZELManifest* manifest = m_manifest;
        try {
            getManifest(*manifest);
        } catch (...) {
            // The call above may have deleted the manifest and set the member to null. If it is
            // still there, a later call returns it without parsing again.
            if (m_manifest)
                m_manifest->setFilter(nullptr);
            throw;
        }
        // The filter belongs to the caller and may be gone while the manifest lives on.
        m_manifest->setFilter(nullptr);
    }
    return m_manifest;
}

ZELSectionBuilder* ZELPackageReader::sectionBuilder() {
    _makeSectionBuilder();
    return m_sectionBuilder;
}

void ZELPackageReader::_makeSectionBuilder() {
    if (m_sectionBuilder)
        return;
    // The member is set only after the four factories are registered. If a step throws, the
    // builder is freed and the next call starts afresh.
    std::unique_ptr<ZELSectionBuilder> builder(new (std::nothrow) ZELSectionBuilder());
    if (!builder)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate section builder",
                  "ZELToolkit::ZELPackageReader::_makeSectionBuilder");
    builder->addFactory(new ZELEFolioSection::Factory());
    builder->addFactory(new ZELEVolumeSection::Factory());
    builder->addFactory(new ZELEFolioGlobalSection::Factory());
    builder->addFactory(new ZELEVolumeGlobalSection::Factory());
    m_sectionBuilder = builder.release();
}

} // namespace ZELToolkit
