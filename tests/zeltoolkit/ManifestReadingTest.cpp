/*
 * Parses manifests from memory strings and checks the objects a ZELManifest builds from them.
 * ReadManifest feeds the text to the manifest, which is itself the parser's handler, and an
 * optional filter sees values before they are stored. The tests then compare the ordered section
 * list, the lookups by name and type, and the interface map, including after an object has been
 * deleted elsewhere. The last cases use the manifest's accept method and iterator directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../zelcore/ExpectZELThrow.h"
#include "PackageFixture.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELXMLDocumentParser.h"

using namespace ZELToolkit;
using ZELCore::ZELString;
using zeltest::MemoryStream;
using zeltest::utf8;

namespace {

// A manifest read from memory; sections are built through a reader whose
// package file is never opened.
struct ReadManifest {
    // The reader is declared before the manifest because the manifest receives its address, and so
    // it also outlives it. Its path does not need to exist, as parsing takes the stream and the
    // tests read no package content.
    explicit ReadManifest(const std::string& xml, ZELManifestReader* filter = nullptr)
        : reader(ZELCore::ZELFile("/nonexistent.zel"), ZELString()), manifest(&reader) {
        // The filter has to be in place before parsing, since values are offered to it while the
        // document is read.
        manifest.setFilter(filter);
        MemoryStream stream(xml);
        zelParseXMLDocument(stream, manifest, false, "test");
    }
    std::vector<std::string> sectionNames() {
        std::vector<std::string> names;
        std::unique_ptr<ZELManifest::SectionIterator> it(manifest.getSectionIterator());
        for (; it->valid(); it->next())
            names.push_back(utf8(it->get()->name()));
        return names;
    }
    ZELPackageReader reader;
    ZELManifest manifest;
};

// Mixes the cases that matter for indexing: two sections named A, a global section, and a type the
// library does not know. The first A also carries a source, a plain resource and a font resource.
const char* kSections =
    "<zel:Sections>"
    "<zel:Section type=\"com.kestrane.zel.eFolio\" name=\"A\" title=\"Sheet A\">"
    "<zel:Source href=\"a.drawing\" provider=\"cad\" objectId=\"S1\"/>"
    "<zel:Toc><zel:Resource role=\"thumbnail\" mime=\"image/png\" href=\"A\\t.png\"/>"
    "<zel:FontResource role=\"font\" href=\"A\\f.ttf\"/></zel:Toc></zel:Section>"
    "<zel:Section type=\"com.kestrane.zel.eFolioGlobal\" name=\"G\" title=\"\"/>"
    "<zel:Section type=\"com.example.unknown\" name=\"B\" title=\"other\"/>"
    "<zel:Section type=\"com.kestrane.zel.eFolio\" name=\"A\" title=\"Second A\"/>"
    "</zel:Sections>";

} // namespace

TEST(ManifestReading, ReadsVersionIdInterfacesPropertiesAndSections) {
    ReadManifest m(zeltest::manifestText(
        "<zel:Interfaces>"
        "<zel:Interface objectId=\"9B\" name=\"eVolume\" href=\"h2\"/>"
        "<zel:Interface objectId=\"4E\" name=\"eFolio\" href=\"h1\"/>"
        "<zel:Interface objectId=\"4E\" name=\"duplicate\" href=\"h3\"/>"
        "</zel:Interfaces>"
        "<zel:Properties><zel:Property name=\"SourceProductName\" value=\"CAD &amp; co\"/>"
        "</zel:Properties>"
        "<zel:Dependencies><zel:Dependency name=\"x\"/></zel:Dependencies>" +
            std::string(kSections),
        "version=\"6.11\" zel:version=\"1\" objectId=\"PKG\""));
    // Both version and zel:version are present; the unprefixed attribute is the one that counts.
    EXPECT_DOUBLE_EQ(m.manifest.version(), 6.11);
    EXPECT_EQ(utf8(m.manifest.objectId()), "PKG");

    // Duplicates by objectId keep the first; iteration is by objectId.
    ASSERT_EQ(m.manifest.interfaces().size(), 2u);
    // 4E sorts before 9B although it was read second, and its name is "eFolio" because the later
    // "duplicate" entry was dropped.
    EXPECT_EQ(utf8(m.manifest.interfaces().begin()->second->name()), "eFolio");

    ZELProperty* property = m.manifest.getProperty(ZELString(u"SourceProductName"));
    ASSERT_NE(property, nullptr);
    // The entity in the attribute arrives decoded.
    EXPECT_EQ(utf8(property->value()), "CAD & co");

    // Both sections named A are kept in order; the name index holds the
    // later one; the global section is not iterated.
    EXPECT_EQ(m.sectionNames(), (std::vector<std::string>{"A", "B", "A"}));
    EXPECT_EQ(utf8(m.manifest.getSectionByName(ZELString(u"A"))->title()), "Second A");
    ASSERT_EQ(m.manifest.globalSections().size(), 1u);
    EXPECT_NE(dynamic_cast<ZELEFolioGlobalSection*>(m.manifest.globalSections()[0]), nullptr);

    // Goes by position, since a lookup by name would return the second A, which has no source or
    // resources.
    ZELSection* first = m.manifest.sections()[0];
    EXPECT_NE(dynamic_cast<ZELEFolioSection*>(first), nullptr);
    EXPECT_EQ(utf8(first->source().provider()), "cad");
    EXPECT_EQ(utf8(first->source().objectId()), "S1");
    // The manifest reads only plain Resource elements.
    EXPECT_EQ(first->resourceCount(), 1u);
    ZELResource* thumb = first->getResourceByHref(ZELString(u"A\\t.png"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(utf8(thumb->mimeType()), "image/png");

    ZELSection* plain = m.manifest.sections()[1];
    EXPECT_EQ(utf8(plain->type()), "com.example.unknown");
    // An unknown type still yields a section that keeps its type string, but there is no interface
    // to build for it.
    EXPECT_EQ(plain->buildInterface(), nullptr);
    // Counts the two sections named A. The global section's type merely starts with the same text,
    // so the match is on the whole string.
    EXPECT_EQ(m.manifest.getSectionsByType(ZELString(u"com.kestrane.zel.eFolio")).size(), 2u);
}

// The root may be written with the zel prefix or with none. A different prefix, or a different
// name under the right prefix, leaves the manifest empty even though the content inside is well
// formed.
TEST(ManifestReading, RootNameDecidesWhetherAnythingIsCollected) {
    struct Case {
        std::string root;
        bool collected;
    } cases[] = {{"zel:Manifest", true}, {"Manifest", true}, {"other:Manifest", false},
                 {"zel:Package", false}};
    for (const Case& c : cases) {
        ReadManifest m("<" + c.root + " version=\"6\" objectId=\"X\"><Sections>"
                       "<Section type=\"t\" name=\"n\"/></Sections></" + c.root + ">");
        // Comparing two booleans covers both outcomes in one line. It relies on a manifest built
        // from a reader not starting at version 6.
        EXPECT_EQ(m.manifest.version() == 6, c.collected) << c.root;
        EXPECT_EQ(m.manifest.objectId().empty(), !c.collected) << c.root;
        EXPECT_EQ(m.manifest.sections().size(), c.collected ? 1u : 0u) << c.root;
    }
}

// Each element is known but sits under the wrong parent, or under an unknown one. Source and Toc
// also appear with no section open, so the handler must not assume there is a current section.
TEST(ManifestReading, ElementsInTheWrongPlaceAreIgnored) {
    ReadManifest m(zeltest::manifestText(
        "<zel:Sections><zel:Interface objectId=\"I\"/><zel:Source href=\"lost\"/>"
        "<zel:Other><zel:Source/><zel:Toc><zel:Resource href=\"r\"/></zel:Toc></zel:Other>"
        "</zel:Sections>"
        "<zel:Interfaces><zel:Section type=\"t\" name=\"n\"/></zel:Interfaces>"
        "<zel:Source/><zel:Resource href=\"x\"/>"));
    EXPECT_TRUE(m.manifest.interfaces().empty());
    EXPECT_TRUE(m.manifest.sections().empty());
    EXPECT_TRUE(m.manifest.globalSections().empty());
}

// The filter's return value decides what is stored: the same object to keep it, null to drop it,
// or another value to replace it.
TEST(ManifestReading, FilterSeesAndMayVetoEachValue) {
    struct Veto : ZELManifestReader {
        Veto() : ZELManifestReader(nullptr, kAll) {}
        ZELInterface* acceptInterface(ZELInterface* i) override {
            ++seen;
            if (utf8(i->name()) == "drop") {
                // Returning null means the manifest never gets the object, so the filter has to
                // delete it here.
                delete i;
                return nullptr;
            }
            return i;
        }
        // A string literal lives for the whole program, so the returned pointer stays valid after
        // the call.
        const char* acceptObjectId(const char*) override { return "REPLACED"; }
        int seen = 0;
    } filter;
    ReadManifest m(zeltest::manifestText("<Interfaces><Interface objectId=\"1\" name=\"drop\"/>"
                                         "<Interface objectId=\"2\" name=\"keep\"/></Interfaces>",
                                         "objectId=\"orig\""),
                   &filter);
    // Both interfaces were offered, including the one that was dropped.
    EXPECT_EQ(filter.seen, 2);
    EXPECT_EQ(utf8(m.manifest.objectId()), "REPLACED");
    ASSERT_EQ(m.manifest.interfaces().size(), 1u);
    EXPECT_EQ(utf8(m.manifest.interfaces().begin()->second->name()), "keep");
}

TEST(ManifestReading, DeletedSectionAndPropertyAreForgotten) {
    ReadManifest m(zeltest::manifestText(std::string(kSections) +
                                         "<Properties><Property name=\"P\" value=\"v\"/>"
                                         "</Properties>"));
    ZELSection* b = m.manifest.getSectionByName(ZELString(u"B"));
    // Another owner takes the section over and deletes it: the manifest,
    // remembered as an earlier owner, is told and forgets it.
    ZELCore::ZELOwner other;
    b->own(&other);
    delete b;
    EXPECT_EQ(m.sectionNames(), (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(m.manifest.getSectionByName(ZELString(u"B")), nullptr);
    // The type lookup must forget the section as well as the list and the name index, or it would
    // hand out a dangling pointer.
    EXPECT_EQ(m.manifest.getSectionsByType(ZELString(u"com.example.unknown")).size(), 0u);

    ZELProperty* p = m.manifest.getProperty(ZELString(u"P"));
    // The same handover works for a property, which the manifest holds through its property
    // container interface.
    p->own(&other);
    delete p;
    EXPECT_EQ(m.manifest.getProperty(ZELString(u"P")), nullptr);
}

// Accepting a section again must neither list it twice nor delete it as a duplicate; the same
// pointer comes back both times.
TEST(ManifestReading, SectionAcceptedTwiceIsHeldOnce) {
    ZELManifest manifest(ZELString(u"id"));
    auto* section = new ZELSection(ZELString(u"t"), ZELString(u"n"), ZELString(), nullptr);
    EXPECT_EQ(manifest.acceptSection(section), section);
    EXPECT_EQ(manifest.acceptSection(section), section);
    EXPECT_EQ(manifest.sections().size(), 1u);
    // A manifest created from an id alone, with nothing parsed, reports version 6.0.
    EXPECT_DOUBLE_EQ(manifest.version(), 6.0);
}

TEST(ManifestReading, IteratorPastTheEndRaises) {
    ReadManifest m(zeltest::manifestText(""));
    std::unique_ptr<ZELManifest::SectionIterator> it(m.manifest.getSectionIterator());
    EXPECT_FALSE(it->valid());
    // Reading without a valid element raises an exception instead of returning null, so callers
    // have to test valid() first.
    EXPECT_ZEL_THROW(it->get(), ZELCore::ZELDoesNotExistException, u"No more elements",
                     "ZELToolkit::ZELManifest::SectionIterator::get");
}
