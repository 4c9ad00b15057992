/*
 * Checks the exact XML that package objects write, by serializing one object at a time into a
 * memory buffer and comparing the text with a literal or searching it for fragments. The xml
 * helper builds a new generator, stream and serializer for each call, so between two calls only
 * the object under test carries state. Objects are filled through constructors, setters or
 * parseAttributeList, which takes names and values in turn up to a null pointer. The flags choose
 * between descriptor and manifest form and, for some objects, the element prefix.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELDefinedObject.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/writer/ZELXMLSerializer.h"
#include "zelcore/ZELBufferOutputStream.h"
#include "zelcore/ZELException.h"

namespace {

using ZELCore::ZELString;
using namespace ZELToolkit;

// What one object writes with the given flags.
std::string xml(ZELXMLSerializable& object, int flags) {
    ZELCore::ZELUUID generator;
    ZELCore::ZELBufferOutputStream out(nullptr, false, 64);
    ZELXMLSerializer serializer(generator);
    serializer.attach(&out);
    // An exception thrown here leaves the helper before detach and reaches the caller; the
    // manifest test depends on that.
    object.serializeXML(serializer, flags);
    serializer.detach();
    // The byte count bounds the copy, so the buffer needs no terminating zero.
    return std::string(reinterpret_cast<const char*>(out.data()), out.bytes());
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(SerializeXML, EFolioPageAttributes) {
    // The first argument, S, does not show up in the expected text; the second comes out as the
    // name attribute.
    ZELEFolioSection section(ZELString(u"S"), ZELString(u"Title"), nullptr);
    std::string page = xml(section, kZELSerializeDescriptor);
    // Never set: color black, plot order -1, version 0.
    EXPECT_EQ(page, "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:0.0\" version=\"0.0\" name=\"Title\" "
                    "plotOrder=\"-1\" color=\"0 0 0\"/>");
    // White makes the color attribute disappear from the second text, while the unset black was
    // written as 0 0 0. The version goes into both the namespace and the version attribute, 1 as
    // 1.0.
    section.acceptColor(0xFFFFFF);
    section.acceptVersion(1);
    section.setPlotOrder(3);
    page = xml(section, kZELSerializeDescriptor);
    EXPECT_EQ(page, "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:1.0\" version=\"1.0\" name=\"Title\" "
                    "plotOrder=\"3\"/>");
}

TEST(SerializeXML, PaperAndGraphicDefaults) {
    ZELPaper paper;
    // Xyz is no known unit and comes out as in. A paper's white is written, unlike a page's.
    const char* units[] = {"units", "Xyz", nullptr};
    paper.parseAttributeList(units);
    EXPECT_EQ(xml(paper, kZELSerializeDescriptor | kZELSerializeEFolio),
              "<eFolio:Paper units=\"in\" width=\"0\" height=\"0\" color=\"255 255 255\"/>");

    ZELGraphicResource graphic(nullptr);
    // The value no is read as a boolean and written back as false. The transform was never set, so
    // the sixteen numbers of the identity matrix appear.
    const char* attributes[] = {"role", "2d streaming graphics", "href", "g", "show", "no", nullptr};
    graphic.parseAttributeList(attributes);
    EXPECT_EQ(xml(graphic, kZELSerializeDescriptor),
              "<zel:GraphicResource role=\"2d streaming graphics\" href=\"g\" show=\"false\" "
              "transform=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\"/>");

    ZELFontResource font(nullptr);
    // An unknown privilege does not fail the parse: it comes out as noEmbedding, next to the
    // defaults for request and characterCode.
    const char* fontAttributes[] = {"role", "font", "privilege", "bogus", nullptr};
    font.parseAttributeList(fontAttributes);
    EXPECT_EQ(xml(font, kZELSerializeDescriptor | kZELSerializeEVolume),
              "<eVolume:FontResource role=\"font\" request=\"0\" privilege=\"noEmbedding\" "
              "characterCode=\"unicode\"/>");
}

TEST(SerializeXML, ResourcesAndPropertiesOfADescriptor) {
    ZELEVolumeSection section(ZELString(u"S"), ZELString(), nullptr);
    auto* descriptor = new ZELResource(ZELString(), ZELString(u"descriptor"), ZELString(u"text/xml"),
                                       ZELString(u"S\\descriptor.xml"));
    section.addResource(descriptor);
    // Only a descriptor, no properties: neither list is written.
    EXPECT_FALSE(contains(xml(section, kZELSerializeDescriptor), "Resources"));
    EXPECT_FALSE(contains(xml(section, kZELSerializeDescriptor), "Properties"));

    // One property is enough to make the list appear. Its three empty arguments leave no
    // attributes in the expected element.
    section.addProperty(new ZELProperty(ZELString(u"n"), ZELString(u"v"), ZELString(), ZELString(), ZELString()));
    ZELPropertyContainer shared1, shared2;
    section.addPropertyContainerReference(&shared1);
    section.addPropertyContainerReference(&shared2);
    const std::string text = xml(section, kZELSerializeDescriptor);
    EXPECT_TRUE(contains(text, "<eVolume:Properties id=\"")) << text;
    // Each identifier is followed by a space, the last one too, so the space before the closing
    // quote is part of the expected value. The identifiers are read from the containers because
    // they are not known beforehand.
    const std::string refs = "refs=\"" + shared1.identifier().toUTF8() + " " + shared2.identifier().toUTF8() + " \"";
    EXPECT_EQ(shared1.identifier().chars(), 22u);
    EXPECT_TRUE(contains(text, refs)) << text;
    EXPECT_TRUE(contains(text, "<eVolume:Property name=\"n\" value=\"v\"/>")) << text;
}

TEST(SerializeXML, ManifestNeedsAnInterfaceAndWritesThemInOrder) {
    ZELManifest manifest(ZELString(u""));
    // This check has to come before the first acceptInterface, as it is the empty interface list
    // that makes the manifest throw.
    EXPECT_THROW(xml(manifest, kZELSerializeManifest), ZELCore::ZELDoesNotExistException);
    // Added as b, a but expected as A, B. Names and object ids sort alike here, so the test does
    // not tell which of them decides the order. Empty Properties and Sections elements are still
    // written in a manifest.
    manifest.acceptInterface(new ZELInterface(ZELString(u"b"), ZELString(u"h"), ZELString(u"B")));
    manifest.acceptInterface(new ZELInterface(ZELString(u"a"), ZELString(u"h"), ZELString(u"A")));
    EXPECT_EQ(xml(manifest, kZELSerializeManifest),
              "<zel:Manifest xmlns:zel=\"ZEL-Manifest:6.0\" version=\"6.0\"><zel:Interfaces>"
              "<zel:Interface objectId=\"A\" name=\"a\" href=\"h\"/><zel:Interface objectId=\"B\" "
              "name=\"b\" href=\"h\"/></zel:Interfaces><zel:Properties/><zel:Sections/></zel:Manifest>");
}

TEST(SerializeXML, BookmarksAndObjectChildrenKeepTheirOrder) {
    // The root gets no attributes, and none are written for it.
    ZELBookmark root;
    auto* first = new ZELBookmark;
    const char* a[] = {"name", "A", "href", "1", nullptr};
    first->parseAttributeList(a);
    auto* inner = new ZELBookmark;
    const char* c[] = {"name", "C", nullptr};
    inner->parseAttributeList(c);
    // C hangs below A, so A needs a closing tag, while the childless C and B close themselves.
    first->addChild(inner);
    auto* second = new ZELBookmark;
    const char* b[] = {"name", "B", nullptr};
    second->parseAttributeList(b);
    root.addChild(first);
    root.addChild(second);
    EXPECT_EQ(xml(root, kZELSerializeDescriptor | kZELSerializeEFolio),
              "<eFolio:Bookmark><eFolio:Bookmark name=\"A\" href=\"1\"><eFolio:Bookmark name=\"C\"/>"
              "</eFolio:Bookmark><eFolio:Bookmark name=\"B\"/></eFolio:Bookmark>");

    // The children are added as z, y, against the alphabet, to show that they are not sorted as
    // the manifest's interfaces are. Each id is again followed by a space.
    ZELDefinedObject parent, z, y;
    const char* ids[][3] = {{"id", "P", nullptr}, {"id", "z", nullptr}, {"id", "y", nullptr}};
    parent.parseAttributeList(ids[0]);
    z.parseAttributeList(ids[1]);
    y.parseAttributeList(ids[2]);
    parent.addChild(&z);
    parent.addChild(&y);
    EXPECT_EQ(xml(parent, kZELSerializeDescriptor), "<zel:Object id=\"P\" children=\"z y \"/>");
}

} // namespace
