#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <map>

#include "zel/package/ZELSection.h"
#include "zel/package/ZELXMLBuildable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

class ZELPackageReader;

// Turns a manifest Section element into a section of the kind registered
// for its type; types without a factory become plain sections.
class ZELTOOLKIT_EXPORT ZELSectionBuilder {
public:
    ZELSectionBuilder() = default;
    ZELSectionBuilder(const ZELSectionBuilder&) = delete;
    ZELSectionBuilder& operator=(const ZELSectionBuilder&) = delete;
    virtual ~ZELSectionBuilder();

    // Takes the factory; answers the one registered for that type before
    // (or null), which then belongs to the caller.
    ZELSection::Factory* addFactory(ZELSection::Factory* factory);
    // A new section, owned by the caller.
    ZELSection* buildSection(ZELAttributeList attributes, ZELPackageReader* reader);

private:
    std::map<ZELCore::ZELString, ZELSection::Factory*> m_factories;
};

} // namespace ZELToolkit
