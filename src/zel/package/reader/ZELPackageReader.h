#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>

#include "zelcore/ZELFile.h"
#include "zelcore/ZELInputStream.h"
#include "zelcore/ZELString.h"
#include "zelcore/zip/ZELZipFileDescriptor.h"

namespace ZELCore {
class ZELTempFile;
}

namespace ZELToolkit {

class ZELManifest;
class ZELManifestReader;
class ZELSectionBuilder;

// The single entry to an existing package on disk: its manifest, the bytes
// of any archive entry, and the section builder. Owns the manifest and all
// in it, and must outlive every stream it hands out. Nothing is opened
// until it is needed; the archive directory is read once per reader.
class ZELTOOLKIT_EXPORT ZELPackageReader {
public:
    ZELPackageReader(const ZELCore::ZELFile& file, const ZELCore::ZELString& password);
    ZELPackageReader(const ZELPackageReader&) = delete;
    ZELPackageReader& operator=(const ZELPackageReader&) = delete;
    virtual ~ZELPackageReader();

    // A new stream over an entry's uncompressed bytes; the caller deletes
    // it. With `cache`, the bytes are copied to a private temporary file as
    // they are read; once the entry has been read to its end, later
    // requests for it are served from that copy.
    virtual ZELCore::ZELInputStream* extract(const ZELCore::ZELString& name, bool cache = false);

    // The manifest, parsed on the first call and kept; never null. A filter
    // sees each value before the manifest takes it (first call only).
    ZELManifest* getManifest(ZELManifestReader* filter = nullptr);
    // Parses "manifest.xml" into a reader of the caller's.
    void getManifest(ZELManifestReader& reader);
    ZELSectionBuilder* sectionBuilder();

    const ZELCore::ZELFile& file() const { return m_file; }
    // Whether a complete copy of the entry is held.
    bool isCached(const ZELCore::ZELString& name) const;

protected:
    // A newly opened archive descriptor over the package file (the caller
    // owns it).
    virtual ZELCore::ZELZipFileDescriptor* _open();
    void _makeSectionBuilder();

private:
    friend class ZELEntryCacheMonitor;
    // Keeps a complete copy of an entry; an entry cached already keeps its
    // copy (a stream may be reading it) and the new one is dropped.
    void _cacheEntry(const ZELCore::ZELString& name, ZELCore::ZELTempFile* copy);

    std::map<ZELCore::ZELString, ZELCore::ZELTempFile*> m_cache;
    ZELCore::ZELFile m_file;
    ZELCore::ZELString m_password;
    ZELManifest* m_manifest = nullptr;
    ZELSectionBuilder* m_sectionBuilder = nullptr;
    ZELCore::ZELZipNameIndex m_index;
};

} // namespace ZELToolkit
