/*
 * Holds the viewer constants and reads an interface's identity from XML attributes.
 */
#include "zel/package/ZELInterface.h"

#include "zel/package/ZELAttributes.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

const char16_t kZELEFolioInterfaceId[] = u"4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860";
// ZELEVolumeSection::buildInterface puts this into its interfaces, and ZELManifest uses it as the
// key for dropping duplicates.
const char16_t kZELEVolumeInterfaceId[] = u"9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D";
const char16_t kZELViewerAddress[] = u"https://viewer.kestrane.example/zel";

void ZELInterface::parseAttributeList(ZELAttributeList attributes) {
    if (!attributes)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException, u"No attributes provided",
                  "ZELToolkit::ZELInterface::parseAttributeList");
    zelForEachFirstAttribute(attributes, kZELPrefixZel, {"objectId", "name", "href"},
                             [&](size_t which, const char* value) {
                                 // The order must match the name list above, because the position
                                 // of a name picks the field: position 2 is "href" and writes
                                 // m_href.
                                 ZELCore::ZELString* fields[] = {&m_objectId, &m_name, &m_href};
                                 *fields[which] = value;
                             });
}

} // namespace ZELToolkit
