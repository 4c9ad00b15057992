#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELString.h"

namespace ZELCore {

// A file name. Building one touches nothing on disk.
class ZELCORE_EXPORT ZELFile {
public:
    ZELFile() = default;
    ZELFile(const ZELString& name) : m_name(name) {}
    ZELFile(const char* utf8Name) : m_name(utf8Name) {}
    ZELFile(const ZELFile& other) = default;
    ZELFile& operator=(const ZELFile& other) = default;
    virtual ~ZELFile() = default;

    virtual const ZELString& name() const { return m_name; }

private:
    ZELString m_name;
};

} // namespace ZELCore
