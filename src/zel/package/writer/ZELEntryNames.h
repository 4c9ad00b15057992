#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <set>
#include <string>

#include "zelcore/ZELString.h"

namespace ZELToolkit {

// The archive entry names of a package being written. Every part of a
// name that comes from a section or resource is checked to be a single
// path component, so that no input can reach outside its section's folder
// or shadow another entry; every name is unique and short enough for the
// reader to look it up.
class ZELTOOLKIT_EXPORT ZELEntryNames {
public:
    // Longest entry name, in UTF-8 bytes, that is accepted.
    static constexpr size_t kMaxNameBytes = 255;

    // Non-empty, not "." or "..", and free of '\', '/', ':' and control
    // characters.
    static bool isComponent(const ZELCore::ZELString& text);

    // Whether `name` is short enough and not taken yet.
    bool available(const ZELCore::ZELString& name) const;
    // Takes `name`; false when it was not available.
    bool reserve(const ZELCore::ZELString& name);
    bool contains(const ZELCore::ZELString& name) const;

private:
    static std::string _key(const ZELCore::ZELString& name);

    std::set<std::string> m_taken;
};

} // namespace ZELToolkit
