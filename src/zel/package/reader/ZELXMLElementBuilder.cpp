/*
 * Builds every model object through one template that allocates it, lets it read its attributes
 * and hands it over as a raw pointer. The public operations differ only in the type built, the
 * extra constructor arguments and the operation name reported when memory runs out. The builder
 * keeps no state between calls.
 */
#include "zel/package/reader/ZELXMLElementBuilder.h"

#include <memory>
#include <new>

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELDependency.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSource.h"
#include "zel/package/ZELUnits.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

namespace {

// The trailing arguments go to T's constructor, before any attribute is read. `function` is used
// only for the allocation error; exceptions from parsing the attributes carry whatever they were
// raised with.
template <typename T, typename... Args>
T* _build(ZELAttributeList attributes, const char* function, Args&&... args) {
    // nothrow turns a failed allocation into null, so callers get ZELMemoryException for it
    // instead of std::bad_alloc.
    std::unique_ptr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    if (!object)
        throw ZELCore::ZELMemoryException(u"Failed to allocate ZELXMLBuildable object", function,
                                          ZEL_WFILE, __LINE__);
    // The unique_ptr still owns the object here, so a throw from parsing deletes it. Releasing
    // before this call would leak it.
    object->parseAttributeList(attributes);
    return object.release();
}

} // namespace

// The four resource operations pass the package reader to the constructor, so the object already
// has received it when its attributes are parsed.
ZELResource* ZELXMLElementBuilder::buildResource(ZELAttributeList a, ZELPackageReader* r) {
    return _build<ZELResource>(a, "_build", r);
}

ZELFontResource* ZELXMLElementBuilder::buildFontResource(ZELAttributeList a,
                                                         ZELPackageReader* r) {
    return _build<ZELFontResource>(a, "_build", r);
}

ZELImageResource* ZELXMLElementBuilder::buildImageResource(ZELAttributeList a,
                                                           ZELPackageReader* r) {
    return _build<ZELImageResource>(a, "_build", r);
}

ZELGraphicResource* ZELXMLElementBuilder::buildGraphicResource(ZELAttributeList a,
                                                               ZELPackageReader* r) {
    return _build<ZELGraphicResource>(a, "_build", r);
}

// Sees the attributes of one element only; nested bookmarks have to be built separately and
// attached by the caller.
ZELBookmark* ZELXMLElementBuilder::buildBookmark(ZELAttributeList a) {
    return _build<ZELBookmark>(a, "_build");
}

ZELDefinedObject* ZELXMLElementBuilder::buildDefinedObject(ZELAttributeList a) {
    return _build<ZELDefinedObject>(a, "_build");
}

// The sequence number is supplied by the caller through the constructor and is not taken from the
// attribute list.
ZELDefinedObjectInstance* ZELXMLElementBuilder::buildDefinedObjectInstance(ZELAttributeList a,
                                                                           int32_t sequence) {
    return _build<ZELDefinedObjectInstance>(
        a, "ZELToolkit::ZELXMLElementBuilder::buildDefinedObjectInstance", sequence);
}

ZELDependency* ZELXMLElementBuilder::buildDependency(ZELAttributeList a) {
    return _build<ZELDependency>(a, "_build");
}

ZELInterface* ZELXMLElementBuilder::buildInterface(ZELAttributeList a) {
    return _build<ZELInterface>(a, "_build");
}

ZELPaper* ZELXMLElementBuilder::buildPaper(ZELAttributeList a) {
    return _build<ZELPaper>(a, "_build");
}

ZELProperty* ZELXMLElementBuilder::buildProperty(ZELAttributeList a) {
    return _build<ZELProperty>(a, "_build");
}

ZELSource* ZELXMLElementBuilder::buildSource(ZELAttributeList a) {
    return _build<ZELSource>(a, "_build");
}

ZELUnits* ZELXMLElementBuilder::buildUnits(ZELAttributeList a) {
    return _build<ZELUnits>(a, "_build");
}

} // namespace ZELToolkit
