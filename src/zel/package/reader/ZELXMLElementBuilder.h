/*
 * Offers one virtual factory operation per model class, so that a reader given a subclass of this
 * builder gets that subclass's objects for the elements it meets. The class is usable as it
 * stands, since no operation is pure; a section descriptor reader that is given no builder makes a
 * plain one.
 */
#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstdint>

#include "zel/package/ZELXMLBuildable.h"

namespace ZELToolkit {

class ZELPackageReader;
class ZELResource;
class ZELFontResource;
class ZELImageResource;
class ZELGraphicResource;
class ZELBookmark;
class ZELDefinedObject;
class ZELDefinedObjectInstance;
class ZELDependency;
class ZELInterface;
class ZELPaper;
class ZELProperty;
class ZELSource;
class ZELUnits;

// Creates a model object from an element's attribute list. Each operation
// answers a new object that the caller owns; if reading the attributes
// fails, the object is released and the exception passes on.
class ZELTOOLKIT_EXPORT ZELXMLElementBuilder {
public:
    // Virtual because a reader holds its builder as a pointer to this base and may own it.
    virtual ~ZELXMLElementBuilder() = default;
    virtual ZELResource* buildResource(ZELAttributeList attributes, ZELPackageReader* reader);
    virtual ZELFontResource* buildFontResource(ZELAttributeList attributes,
                                               ZELPackageReader* reader);
    virtual ZELImageResource* buildImageResource(ZELAttributeList attributes,
                                                 ZELPackageReader* reader);
    virtual ZELGraphicResource* buildGraphicResource(ZELAttributeList attributes,
                                                     ZELPackageReader* reader);
    virtual ZELBookmark* buildBookmark(ZELAttributeList attributes);
    virtual ZELDefinedObject* buildDefinedObject(ZELAttributeList attributes);
    // The builder has no fields and so cannot count instances; the caller supplies the sequence
    // number.
    virtual ZELDefinedObjectInstance* buildDefinedObjectInstance(ZELAttributeList attributes,
                                                                 int32_t sequence);
    virtual ZELDependency* buildDependency(ZELAttributeList attributes);
    virtual ZELInterface* buildInterface(ZELAttributeList attributes);
    virtual ZELPaper* buildPaper(ZELAttributeList attributes);
    virtual ZELProperty* buildProperty(ZELAttributeList attributes);
    virtual ZELSource* buildSource(ZELAttributeList attributes);
    virtual ZELUnits* buildUnits(ZELAttributeList attributes);
};

} // namespace ZELToolkit
