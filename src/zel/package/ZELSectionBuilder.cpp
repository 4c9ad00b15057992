/*
 * Keeps one factory per section type and uses it to build a section from an element's attributes.
 * addFactory fills the map that buildSection searches, so factories have to be registered before
 * the elements of their type are read.
 */
#include "zel/package/ZELSectionBuilder.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using ZELCore::ZELString;

ZELSectionBuilder::~ZELSectionBuilder() {
    for (auto& entry : m_factories)
        delete entry.second;
}

ZELSection::Factory* ZELSectionBuilder::addFactory(ZELSection::Factory* factory) {
    if (!factory)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No factory provided",
                  "ZELToolkit::ZELSectionBuilder::addFactory");
    ZELSection::Factory*& slot = m_factories[factory->type()];
    // Registering the same factory twice answers null; otherwise the caller would receive, and
    // might delete, a factory still held here.
    ZELSection::Factory* previous = slot == factory ? nullptr : slot;
    slot = factory;
    return previous;
}

ZELSection* ZELSectionBuilder::buildSection(ZELAttributeList attributes,
                                            ZELPackageReader* reader) {
    ZELString name, type, title;
    zelForEachFirstAttribute(attributes, kZELPrefixZel, {"name", "type", "title"},
                             [&](size_t which, const char* value) {
                                 ZELString* fields[] = {&name, &type, &title};
                                 *fields[which] = value;
                             });
    auto found = m_factories.find(type);
    // The type is not passed on, as it is the key the factory was registered under.
    if (found != m_factories.end())
        return found->second->build(name, title, reader);
    // Shared by all builders. Its own type is just the default, so the type that was read is
    // passed explicitly.
    static ZELSection::Factory plainFactory;
    return plainFactory.build(type, name, title, reader);
}

} // namespace ZELToolkit
