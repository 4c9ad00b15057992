#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELFile.h"
#include "zelcore/ZELFileInputStream.h"
#include "zelcore/ZELFileOutputStream.h"

namespace ZELCore {

// A new private file in the user's temporary folder: written first through
// its output stream, then read through any number of input streams, and
// removed on destruction when asked to.
class ZELCORE_EXPORT ZELTempFile {
public:
    // The name begins with `nameTemplate`; the rest is unpredictable.
    static ZELTempFile* Create(const ZELString& nameTemplate, bool deleteOnDestruction);

    ZELTempFile(const ZELTempFile&) = delete;
    ZELTempFile& operator=(const ZELTempFile&) = delete;
    ~ZELTempFile();

    // Still owned by the temporary file.
    ZELOutputStream* getOutputStream();
    // Ends writing (the first time) and answers a new reader, owned by the
    // caller.
    ZELFileInputStream* getInputStream();

    const ZELFile& file() const { return m_file; }

private:
    ZELTempFile(const ZELFile& file, ZELFileOutputStream* output, bool deleteOnDestruction);

    ZELFile m_file;
    ZELFileOutputStream* m_output;
    bool m_deleteOnDestruction;
};

} // namespace ZELCore
