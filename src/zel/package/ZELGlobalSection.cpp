/*
 * Implements sections for package-wide content and the factories for their kinds. A general
 * factory passes on whatever type it was given, while the two specific ones build subclasses whose
 * constructors fix the type. All share the descriptor handling of ZELGlobalSection: readDescriptor
 * starts the parse, and the accept methods forward values to ZELSection or, for bookmarks, store
 * the root here. That root is owned by the section and deleted with it.
 */
#include "zel/package/ZELGlobalSection.h"

#include <new>

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELProperty.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

const char16_t kZELEFolioGlobalType[] = u"com.kestrane.zel.eFolioGlobal";
const char16_t kZELEVolumeGlobalType[] = u"com.kestrane.zel.eVolumeGlobal";

namespace {

// Shared by the two specific factories. T needs a constructor taking name, title and reader, and
// must convert to ZELSection.
template <typename T>
ZELSection* buildKind(const char* function, const ZELString& name, const ZELString& title,
                      ZELPackageReader* reader) {
    auto* section = new (std::nothrow) T(name, title, reader);
    // The function name comes from the caller, so the exception names the factory that failed; the
    // line number is the one in this template for both kinds.
    if (!section)
        throw ZELCore::ZELMemoryException(u"Failed to allocate new section", function, ZEL_WFILE,
                                          __LINE__);
    return section;
}

} // namespace

ZELSection* ZELGlobalSection::Factory::build(const ZELString& name, const ZELString& title,
                                             ZELPackageReader* reader) {
    // The type comes from the factory object and not from a constant, which lets one class serve
    // types chosen at run time.
    auto* section = new (std::nothrow) ZELGlobalSection(type(), name, title, reader);
    if (!section)
        ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate new section",
                  "ZELToolkit::ZELGlobalSection::Factory::build");
    return section;
}

ZELSection* ZELEFolioGlobalSection::Factory::build(const ZELString& name, const ZELString& title,
                                                   ZELPackageReader* reader) {
    return buildKind<ZELEFolioGlobalSection>("ZELToolkit::ZELEFolioGlobalSection::Factory::build",
                                             name, title, reader);
}

ZELSection* ZELEVolumeGlobalSection::Factory::build(const ZELString& name, const ZELString& title,
                                                    ZELPackageReader* reader) {
    return buildKind<ZELEVolumeGlobalSection>(
        "ZELToolkit::ZELEVolumeGlobalSection::Factory::build", name, title, reader);
}

// The section hands itself to its reader base as the element builder, so no separate builder has
// to be created or kept alive.
ZELGlobalSection::ZELGlobalSection(const ZELString& type, const ZELString& name,
                                   const ZELString& title, ZELPackageReader* reader)
    : ZELSection(type, name, title, reader),
      ZELGlobalSectionDescriptorReader(reader, kAllBits, static_cast<ZELXMLElementBuilder*>(this)) {}

ZELGlobalSection::~ZELGlobalSection() {
    delete m_rootBookmark;
}

ZELEFolioGlobalSection::ZELEFolioGlobalSection(const ZELString& name, const ZELString& title,
                                               ZELPackageReader* reader)
    : ZELGlobalSection(kZELEFolioGlobalType, name, title, reader) {}

ZELEVolumeGlobalSection::ZELEVolumeGlobalSection(const ZELString& name, const ZELString& title,
                                                 ZELPackageReader* reader)
    : ZELGlobalSection(kZELEVolumeGlobalType, name, title, reader) {}

ZELResource* ZELGlobalSection::readDescriptor(ZELSectionDescriptorReader* reader) {
    // Null makes the section read for itself, so its own accept methods receive the content.
    return ZELSection::readDescriptor(reader ? reader : this);
}

const char* ZELGlobalSection::acceptName(const char* name) {
    // Stored as the title; the section's name, under which ZELManifest files it, is a separate
    // value.
    setTitle(ZELString(name));
    return name;
}

double ZELGlobalSection::acceptVersion(double version) {
    setVersion(version);
    return version;
}

ZELProperty* ZELGlobalSection::acceptProperty(ZELProperty* property) {
    if (property)
        addProperty(property, true);
    return property;
}

ZELResource* ZELGlobalSection::acceptResource(ZELResource* resource) {
    // This and the three typed variants below end in the same call and return the pointer they
    // were given, so a change to how resources are taken over belongs in _adoptResource.
    _adoptResource(resource);
    return resource;
}

ZELFontResource* ZELGlobalSection::acceptFontResource(ZELFontResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELGraphicResource* ZELGlobalSection::acceptGraphicResource(ZELGraphicResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELImageResource* ZELGlobalSection::acceptImageResource(ZELImageResource* resource) {
    _adoptResource(resource);
    return resource;
}

ZELBookmark* ZELGlobalSection::acceptBookmark(ZELBookmark* bookmark) {
    // The comparison keeps a root that is handed in again from being deleted while still in use. A
    // different bookmark replaces and deletes the old one, and null clears the root. With A held,
    // passing A changes nothing, while passing B deletes A and keeps B.
    if (bookmark != m_rootBookmark) {
        delete m_rootBookmark;
        m_rootBookmark = bookmark;
    }
    return bookmark;
}

} // namespace ZELToolkit
