/*
 * Reads section descriptors out of small packages written to a scratch directory and checks what
 * ends up in the section objects. OneSection writes a manifest, a descriptor and a thumbnail, lets
 * the manifest create the section, and leaves the descriptor unread until the test calls
 * readDescriptor. With a null argument the values land in the section itself; with a reader they
 * go to that reader's accept methods. The cases cover typical content, malformed numbers, wrong
 * roots, deep nesting and a descriptor that replaces its own resource.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../zelcore/ExpectZELThrow.h"
#include "PackageFixture.h"
#include "zel/package/ZELBookmark.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELFontResource.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELGraphicResource.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELPaper.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELUnits.h"

using namespace ZELToolkit;
using ZELCore::ZELString;
using zeltest::Package;
using zeltest::ScratchDir;
using zeltest::utf8;

namespace {

// A package with one section of `type` whose descriptor is `descriptor`;
// the manifest lists the descriptor and a thumbnail "S\t.png".
struct OneSection {
    // Member order matters: the directory must exist before the package is written into it, and it
    // is destroyed after the package. The section pointer belongs to the manifest and stays usable
    // as long as this object lives.
    OneSection(const std::string& type, const std::string& descriptor)
        : package(dir, {{"manifest.xml",
                         zeltest::manifestText(
                             "<Sections><Section type=\"" + type +
                             "\" name=\"S\" title=\"manifest title\"><Toc>"
                             "<Resource role=\"descriptor\" mime=\"text/xml\" href=\"S\\d.xml\"/>"
                             "<Resource role=\"thumbnail\" mime=\"image/png\" href=\"S\\t.png\"/>"
                             "</Toc></Section></Sections>")},
                        {"S\\d.xml", descriptor},
                        {"S\\t.png", "PNG"}}) {
        ZELManifest* manifest = package.reader->getManifest();
        // Global section types are kept in a separate list, so an empty ordinary list means the
        // single section is a global one.
        section = manifest->sections().empty() ? manifest->globalSections().at(0)
                                               : manifest->sections().at(0);
    }
    ScratchDir dir;
    Package package;
    ZELSection* section;
};

template <typename T>
T* as(ZELSection* section) {
    // The cast verifies that the type string in the manifest led to the expected class.
    T* kind = dynamic_cast<T*>(section);
    EXPECT_NE(kind, nullptr);
    return kind;
}

} // namespace

// The descriptor lists four resources and the manifest two. They share the thumbnail's href, so
// the section ends with five: descriptor, thumbnail, font, graphic and image. Several attributes
// are deliberately out of range, too long or too short, to pin down how the parser treats them.
TEST(DescriptorReading, EFolioPageFillsTheSection) {
    OneSection s("com.kestrane.zel.eFolio",
                 "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:1.0\" name=\"Sheet 1\" version=\"1.0\" "
                 "plotOrder=\"3\" color=\"255 0 300\" objectId=\"OBJ\">"
                 "<eFolio:Paper units=\"Inches\" width=\"11\" height=\"8.5\" color=\"1 2 3\" "
                 "clip=\"1 2 3 4 5\" show=\"yes\"/>"
                 "<eFolio:Properties><eFolio:Property name=\"Author\" value=\"K\" "
                 "category=\"doc\"/></eFolio:Properties>"
                 "<eFolio:Resources>"
                 "<eFolio:Resource role=\"thumbnail\" mime=\"image/png\" href=\"S\\t.png\" "
                 "title=\"Thumb\" size=\"3\" objectId=\"T1\"><Properties>"
                 "<Property name=\"w\" value=\"64\"/></Properties></eFolio:Resource>"
                 "<eFolio:FontResource role=\"font\" href=\"S\\f.ttf\" privilege=\"bogus\" "
                 "characterCode=\"symbol\" request=\"99999999999\" logfontName=\"Arial\"/>"
                 "<eFolio:GraphicResource role=\"2d streaming graphics\" href=\"S\\g.bin\" "
                 "show=\"no\" zOrder=\"-4\" transform=\"2 0 0 0 0 2 0 0 0 0 1 0 0 0 0 1 9 9\" "
                 "extents=\"1 2\" orientation=\"decoupled\"/>"
                 "<eFolio:ImageResource role=\"texture\" href=\"S\\i.png\" "
                 "scannedResolution=\"300\" colorDepth=\"24\" scanned=\"true\"/>"
                 "</eFolio:Resources></eFolio:Page>");
    auto* page = as<ZELEFolioSection>(s.section);
    ASSERT_NE(page->readDescriptor(nullptr), nullptr);
    // The manifest had set "manifest title"; the name attribute of the descriptor's root overrides
    // it.
    EXPECT_EQ(utf8(page->title()), "Sheet 1");
    EXPECT_EQ(utf8(page->objectId()), "OBJ");
    EXPECT_DOUBLE_EQ(page->version(), 1.0);
    EXPECT_DOUBLE_EQ(page->plotOrder(), 3);
    // Each component keeps its low eight bits and is not clamped: 300 is 256 + 44, and 44 is 0x2C,
    // so "255 0 300" becomes 0xFF002C.
    EXPECT_EQ(page->color(), 0xFF002Cu);
    ASSERT_NE(page->paper(), nullptr);
    EXPECT_EQ(page->paper()->units(), ZELPaper::kInches);
    EXPECT_DOUBLE_EQ(page->paper()->height(), 8.5);
    EXPECT_EQ(page->paper()->color(), 0x010203u);
    // Five numbers were given for the clip; the surplus one does not disturb the fourth.
    EXPECT_DOUBLE_EQ(page->paper()->clip()[3], 4);
    EXPECT_TRUE(page->paper()->show());
    ASSERT_NE(page->getProperty(ZELString(u"Author"), ZELString(u"doc")), nullptr);

    // The descriptor's thumbnail replaced the manifest's.
    EXPECT_EQ(page->resourceCount(), 5u);
    ZELResource* thumb = page->getResourceByHref(ZELString(u"S\\t.png"));
    EXPECT_EQ(utf8(thumb->title()), "Thumb");
    EXPECT_EQ(thumb->size(), 3);
    EXPECT_NE(thumb->getProperty(ZELString(u"w")), nullptr);

    auto* font = dynamic_cast<ZELFontResource*>(page->getResourceByHref(ZELString(u"S\\f.ttf")));
    ASSERT_NE(font, nullptr);
    // An unknown privilege word falls back to the value that forbids embedding.
    EXPECT_EQ(font->privilege(), ZELFontResource::kNoEmbedding);
    EXPECT_EQ(font->characterCode(), ZELFontResource::kSymbol);
    // 99999999999 does not fit in 32 bits and saturates at 2147483647 instead of wrapping, unlike
    // the colour components.
    EXPECT_EQ(font->request(), INT32_MAX);

    auto* graphic =
        dynamic_cast<ZELGraphicResource*>(page->getResourceByHref(ZELString(u"S\\g.bin")));
    ASSERT_NE(graphic, nullptr);
    EXPECT_FALSE(graphic->show());
    EXPECT_EQ(graphic->zOrder(), -4);
    EXPECT_DOUBLE_EQ(graphic->transform()[5], 2);
    // The attribute holds eighteen numbers. Index 15 is the last of a 4 by 4 matrix and must still
    // be 1, not one of the trailing nines.
    EXPECT_DOUBLE_EQ(graphic->transform()[15], 1);
    EXPECT_DOUBLE_EQ(graphic->extents()[1], 2);
    // Just two extents were supplied, so the third reads as zero.
    EXPECT_DOUBLE_EQ(graphic->extents()[2], 0);
    EXPECT_EQ(graphic->orientation(), ZELGraphicResource::kDecoupled);

    auto* image = dynamic_cast<ZELImageResource*>(page->getResourceByHref(ZELString(u"S\\i.png")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->scannedResolution(), 300);
    EXPECT_EQ(image->colorDepth(), 24);
    EXPECT_TRUE(image->scanned());
}

TEST(DescriptorReading, EVolumeSpaceAndWrongRoot) {
    OneSection s("com.kestrane.zel.eVolume",
                 "<eVolume:Space name=\"Model\" plotOrder=\"2\"><eVolume:Units type=\"metric\"/>"
                 "<eVolume:Resources><eVolume:Resource role=\"metadata\" href=\"S\\m.xml\"/>"
                 "</eVolume:Resources></eVolume:Space>");
    // The same descriptor call works for this section class, with the units element filling an
    // object that otherwise stays null.
    auto* space = as<ZELEVolumeSection>(s.section);
    space->readDescriptor(nullptr);
    EXPECT_EQ(utf8(space->title()), "Model");
    ASSERT_NE(space->units(), nullptr);
    EXPECT_EQ(utf8(space->units()->type()), "metric");
    EXPECT_NE(space->getResourceByHref(ZELString(u"S\\m.xml")), nullptr);

    // A root of another name still gives its attributes, and nothing else.
    OneSection wrong("com.kestrane.zel.eVolume",
                     "<eVolume:Page name=\"Root name\"><eVolume:Units type=\"x\"/></eVolume:Page>");
    auto* other = as<ZELEVolumeSection>(wrong.section);
    other->readDescriptor(nullptr);
    EXPECT_EQ(utf8(other->title()), "Root name");
    // The nested units element is skipped because the root is a Page where a Space is expected,
    // although the root's name was still taken as the title.
    EXPECT_EQ(other->units(), nullptr);
}

TEST(DescriptorReading, GlobalBookmarksNestInDocumentOrder) {
    // Six hundred nested bookmarks, each the only child of the one around it, to exercise the
    // depth limit.
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "<Bookmark name=\"d\">";
    for (int i = 0; i < 600; ++i)
        deep += "</Bookmark>";
    OneSection s("com.kestrane.zel.eFolioGlobal",
                 "<eFolio:Global name=\"G\">"
                 "<Bookmark><Bookmark name=\"a\" href=\"1\"><Bookmark name=\"a1\">"
                 "<Bookmark name=\"a1x\"/></Bookmark></Bookmark>"
                 "<Bookmark name=\"b\"/></Bookmark>"
                 "<Properties><Bookmark name=\"misplaced\"/></Properties>"
                 "</eFolio:Global>");
    auto* global = as<ZELGlobalSection>(s.section);
    global->readDescriptor(nullptr);
    EXPECT_EQ(utf8(global->title()), "G");
    // The outermost Bookmark, which has no name, becomes the root. Its direct children are "a" and
    // "b"; the one inside Properties must not appear among them, hence a size of two.
    ZELBookmark* root = global->rootBookmark();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->children().size(), 2u);
    EXPECT_EQ(utf8(root->children()[0]->name()), "a");
    EXPECT_EQ(utf8(root->children()[1]->name()), "b");
    ASSERT_EQ(root->children()[0]->children().size(), 1u);
    // Follows a, then a1, then a1x, which shows that closing an element returns to the right
    // parent.
    EXPECT_EQ(utf8(root->children()[0]->children()[0]->children()[0]->name()), "a1x");

    OneSection d("com.kestrane.zel.eVolumeGlobal", "<Global><Bookmark>" + deep +
                                                       "</Bookmark></Global>");
    auto* deepGlobal = as<ZELGlobalSection>(d.section);
    deepGlobal->readDescriptor(nullptr);
    // Follows the first child from the root and counts the steps. Without a limit the count would
    // reach 600, so the check shows that nesting stops short of kMaxDepth.
    size_t depth = 0;
    for (ZELBookmark* b = deepGlobal->rootBookmark(); b && !b->children().empty();
         b = b->children()[0])
        ++depth;
    EXPECT_LT(depth, ZELBookmark::kMaxDepth);
}

// Adding a resource with a known href replaces the old object. Here the object replaced is the
// descriptor being read, so the method must return the new one and not a pointer to the deleted
// one.
TEST(DescriptorReading, DescriptorListingItsOwnHrefIsSafe) {
    OneSection s("com.kestrane.zel.eFolio",
                 "<Page name=\"P\"><Resources>"
                 "<Resource role=\"descriptor\" href=\"S\\d.xml\" title=\"self\"/>"
                 "</Resources></Page>");
    ZELResource* descriptor = s.section->readDescriptor(nullptr);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(utf8(descriptor->title()), "self");
    EXPECT_EQ(s.section->getResourceByHref(ZELString(u"S\\d.xml")), descriptor);
}

TEST(DescriptorReading, MissingDescriptorAndPlainSection) {
    // A plain section has no descriptor reader of its own to fall back on, so null is refused
    // before any descriptor is looked for.
    ZELSection plain(ZELString(u"t"), ZELString(u"n"), ZELString(), nullptr);
    EXPECT_ZEL_THROW(plain.readDescriptor(nullptr), ZELCore::ZELInvalidArgumentException,
                     u"A section descriptor reader interface must be provided",
                     "ZELToolkit::ZELSection::readDescriptor");
    // This class supplies its own reader, so null passes the first check and the call fails later,
    // on the absent descriptor.
    ZELEFolioSection page(ZELString(u"n"), ZELString(), nullptr);
    EXPECT_ZEL_THROW(page.readDescriptor(nullptr), ZELCore::ZELDoesNotExistException,
                     u"This section does not have a descriptor",
                     "ZELToolkit::ZELSection::readDescriptor");
    // The built interface belongs to the caller, hence the unique_ptr.
    EXPECT_EQ(utf8(std::unique_ptr<ZELInterface>(page.buildInterface())->name()), "eFolio");
}

TEST(DescriptorReading, ReaderWithClearedBitsStillAddsResourceProperties) {
    OneSection s("com.kestrane.zel.eFolio",
                 "<Page name=\"P\"><Properties><Property name=\"skip\"/></Properties>"
                 "<Resources><Resource role=\"thumbnail\" href=\"S\\t.png\"><Properties>"
                 "<Property name=\"kept\"/></Properties></Resource></Resources></Page>");
    // Stands in for the section as receiver. It keeps the last resource it accepts and deletes it
    // in the destructor, which is enough because the descriptor lists one.
    struct Collector : ZELEFolioSectionDescriptorReader {
        // Clears a single bit of the twelve: 0xFFF without 0x40 is 0xFBF.
        Collector() : ZELEFolioSectionDescriptorReader(nullptr, 0xFFF & ~0x40u) {}
        ~Collector() override { delete resource; }
        ZELResource* acceptResource(ZELResource* r) override { return resource = r; }
        ZELProperty* acceptProperty(ZELProperty* p) override {
            ++properties;
            delete p;
            return nullptr;
        }
        ZELResource* resource = nullptr;
        int properties = 0;
    } collector;
    s.section->readDescriptor(&collector);
    // The count stays zero for both properties: "skip" is not delivered at all, and "kept" goes
    // straight to its resource without passing through acceptProperty.
    EXPECT_EQ(collector.properties, 0);
    ASSERT_NE(collector.resource, nullptr);
    EXPECT_NE(collector.resource->getProperty(ZELString(u"kept")), nullptr);
}
