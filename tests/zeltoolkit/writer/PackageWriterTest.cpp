/*
 * Checks the XML serializer, the number formatting and the package writer by what they produce.
 * Serializer output is caught in a memory buffer and compared as text; packages go to a scratch
 * directory and are judged by their leading bytes, by their entry names or by reading them back
 * with ZELPackageReader. Sections are handed to a writer with addSection, and only write then
 * produces the file. Sections made in memory that a writer accepts are allocated with new, because
 * its manifest takes them over, while those it must refuse live on the stack.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include "../PackageFixture.h"
#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/writer/ZELPackageWriter.h"
#include "zel/package/writer/ZELPackageVersionExtension.h"
#include "zel/package/writer/ZELXMLSerializer.h"
#include "zelcore/ZELBufferOutputStream.h"
#include "zelcore/ZELException.h"

namespace {

using namespace zeltest;
using ZELCore::ZELString;
using ZELToolkit::ZELPackageWriter;

// A file that cannot be opened reads as an empty string, so a missing target fails a comparison
// with "old" instead of needing its own check.
std::string readFile(const std::string& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// What a serializer writes for one object.
template <typename Write>
std::string serialized(Write write) {
    // The generator and the buffer are declared before the serializer, so they are destroyed after
    // it and outlast its use of them.
    ZELCore::ZELUUID generator;
    ZELCore::ZELBufferOutputStream out(nullptr, false, 64);
    ZELToolkit::ZELXMLSerializer serializer(generator);
    serializer.attach(&out);
    write(serializer);
    serializer.detach();
    return std::string(reinterpret_cast<const char*>(out.data()), out.bytes());
}

// A resource made in memory whose bytes come from a string; `stall` makes
// it state more bytes than it delivers.
class MemoryResource : public ZELToolkit::ZELResource {
public:
    MemoryResource(const char16_t* role, const char16_t* href, std::string bytes, uint32_t stall = 0)
        : ZELResource(ZELString(), ZELString(role), ZELString(u"image/png"), ZELString(href)),
          m_bytes(std::move(bytes)), m_stall(stall) {}
    ZELCore::ZELInputStream* getInputStream(bool) override {
        // Each call makes a new stream, so the resource can be read more than once; the caller has
        // to delete it.
        return new MemoryStream(m_bytes, 0, m_stall);
    }

private:
    std::string m_bytes;
    uint32_t m_stall;
};

TEST(XMLSerializer, WritesOneLineWithEscapedValuesAndSelfClosingLeaves) {
    const std::string text = serialized([](ZELToolkit::ZELXMLSerializer& s) {
        s.startElement(ZELString(u"Page"), ZELString(u"eFolio:"));
        // The value mixes markup characters, a newline and a character outside the 16-bit range.
        // The newline must become a character reference, because an XML parser turns a raw one in
        // an attribute into a space; U+1F600 is two UTF-16 units but one UTF-8 sequence of four
        // bytes.
        s.addAttribute(ZELString(u"name"), ZELString(u"a&b<c\"d\ne\U0001F600"));
        // The expected text has no trace of this attribute: one without a value is left out.
        s.addAttribute(ZELString(u"empty"), ZELString());
        s.startElement(ZELString(u"Leaf"), ZELString());
        s.endElement();
        // Whether a start tag ends in a slash is known only at the next call: Leaf is ended at
        // once and closes itself, while Inner gets a child and needs a separate end tag.
        s.startElement(ZELString(u"Inner"), ZELString());
        s.startElement(ZELString(u"Leaf"), ZELString());
        s.endElement();
        s.endElement();
        // endElement takes no name, so the serializer has to remember the open elements, here
        // including the eFolio prefix of Page.
        s.endElement();
    });
    EXPECT_EQ(text,
              "<eFolio:Page name=\"a&amp;b&lt;c&quot;d&#x0A;e\xF0\x9F\x98\x80\"><Leaf/><Inner><Leaf/>"
              "</Inner></eFolio:Page>");
}

TEST(XMLSerializer, RefusesUseWithoutStream) {
    ZELCore::ZELUUID generator;
    ZELToolkit::ZELXMLSerializer serializer(generator);
    EXPECT_THROW(serializer.startElement(ZELString(u"a"), ZELString()), ZELCore::ZELUnexpectedException);
    EXPECT_THROW(serializer.endElement(), ZELCore::ZELUnexpectedException);
}

TEST(XMLSerializer, NumbersIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // A locale that is not installed gives null and changes nothing, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale here";
    const double clip[4] = {0.5, 1, 2.25, -3};
    // The # flag keeps trailing zeros, so two significant digits of 6 give 6.0; without it, as in
    // the %.17g case below, -1.0 prints as -1.
    EXPECT_EQ(ZELToolkit::ZELFormatDouble("%#2.2g", 6.0).toUTF8(), "6.0");
    EXPECT_EQ(ZELToolkit::ZELFormatDouble("%#2.2g", 0.0).toUTF8(), "0.0");
    EXPECT_EQ(ZELToolkit::ZELFormatDouble("%#0.2g", 1.0).toUTF8(), "1.0");
    EXPECT_EQ(ZELToolkit::ZELFormatDoubles(clip, 4).toUTF8(), "0.5 1 2.25 -3");
    EXPECT_EQ(ZELToolkit::ZELFormatDouble("%.17g", -1.0).toUTF8(), "-1");
    // Failed EXPECT checks do not leave the test, so this line is still reached and later tests
    // get their old locale back.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct Written {
    std::string header;
    std::vector<std::string> names;
};

// Writes sections made in memory (which its manifest then owns) and answers
// the header and entry names.
Written writeSections(const ScratchDir& dir, std::vector<ZELToolkit::ZELSection*> sections) {
    const std::string path = dir.file("out.zel");
    {
        // The inner block destroys the writer before the finished file is opened for reading.
        ZELPackageWriter writer(ZELCore::ZELFile(path.c_str()), ZELString(), nullptr);
        for (ZELToolkit::ZELSection* section : sections)
            writer.addSection(section, nullptr);
        writer.write(ZELString(), ZELString(), ZELString(), ZELString(), ZELString(), 9);
    }
    Written written;
    // The version text is the first 12 bytes of the file itself, in front of what the archive
    // reader lists, so it is taken from the raw bytes.
    written.header = readFile(path).substr(0, 12);
    ZELCore::ZELZipFileDescriptor archive(ZELCore::ZELFile(path.c_str()), ZELCore::ZELZipFileDescriptor::kReadMode);
    archive.open();
    // The three known names are looked up one by one, so the result follows this order and not
    // that of the archive, and entries with other names are not reported.
    for (const char* name : {"4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860.TYPEINFO",
                             "9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D.TYPEINFO", "manifest.xml"})
        if (archive.locate(ZELString(name)))
            written.names.push_back(name);
    return written;
}

TEST(PackageWriter, VersionAndTypeInformationFollowTheSectionKinds) {
    ScratchDir dir;
    // Each package gets new sections, because the manifest of the earlier writer owned the ones it
    // was given.
    auto folio = [] { return new ZELToolkit::ZELEFolioSection(ZELString(u"F"), ZELString(u"f"), nullptr); };
    auto volume = [] { return new ZELToolkit::ZELEVolumeSection(ZELString(u"V"), ZELString(u"v"), nullptr); };

    Written onlyFolio = writeSections(dir, {folio()});
    EXPECT_EQ(onlyFolio.header, "(ZEL V06.00)");
    EXPECT_EQ(onlyFolio.names, std::vector<std::string>{"manifest.xml"});

    Written onlyVolume = writeSections(dir, {volume()});
    EXPECT_EQ(onlyVolume.header, "(ZEL V06.01)");
    EXPECT_EQ(onlyVolume.names,
              (std::vector<std::string>{"9B06E4F3-2C58-4A17-BD39-E0F6A2C8571D.TYPEINFO", "manifest.xml"}));

    // With both kinds present the version changes again and a single type entry is written, a
    // different one from that of the volume alone.
    Written both = writeSections(dir, {folio(), volume()});
    EXPECT_EQ(both.header, "(ZEL V06.11)");
    EXPECT_EQ(both.names,
              (std::vector<std::string>{"4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860.TYPEINFO", "manifest.xml"}));
    EXPECT_EQ(dir.count("out.zel.zel-partial"), 0);
}

TEST(PackageWriter, RefusesSectionsItCannotDescribeOrName) {
    ScratchDir dir;
    ZELPackageWriter writer(ZELCore::ZELFile(dir.file("x.zel").c_str()), ZELString(), nullptr);
    // A refused section stays with the caller; if the writer kept it, its manifest would later
    // delete an object on the stack.
    ZELToolkit::ZELSection plain(ZELString(u"custom"), ZELString(u"P"), ZELString(), nullptr);
    EXPECT_THROW(writer.addSection(&plain, nullptr), ZELCore::ZELInvalidTypeException);
    ZELToolkit::ZELGlobalSection plainGlobal(ZELString(u"custom"), ZELString(u"G"), ZELString(), nullptr);
    EXPECT_THROW(writer.addSection(&plainGlobal, nullptr), ZELCore::ZELInvalidTypeException);

    // Covers a parent reference, both path separators, a drive colon, an empty name, a control
    // character and a name of 201 characters.
    const std::u16string names[] = {u"..", u"a\\b", u"c:d", u"a/b", u"", u"x\ty", std::u16string(201, u'g')};
    for (const std::u16string& name : names) {
        ZELToolkit::ZELEFolioGlobalSection global(ZELString(name.c_str()), ZELString(), nullptr);
        EXPECT_THROW(writer.addGlobalSection(&global), ZELCore::ZELInvalidArgumentException);
    }
    ZELToolkit::ZELEFolioGlobalSection second(ZELString(u"G2"), ZELString(), nullptr);
    writer.addGlobalSection(new ZELToolkit::ZELEFolioGlobalSection(ZELString(u"G1"), ZELString(), nullptr));
    try {
        writer.addGlobalSection(&second);
        ADD_FAILURE() << "a second eFolio global section was taken";
    } catch (const ZELCore::ZELUnexpectedException& e) {
        // The names G1 and G2 differ, so the clash is one of type, and the message names that
        // type.
        EXPECT_EQ(std::u16string(e.message()), u"Global section already exists [com.kestrane.zel.eFolioGlobal]");
    }
    // write was never called, and making a writer or adding sections to it must not create the
    // file.
    EXPECT_EQ(dir.count("x.zel"), 0);
}

TEST(PackageWriter, FailedWriteLeavesTheTargetAndNoStrayFile) {
    ScratchDir dir;
    const std::string path = dir.file("out.zel");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("old", f);
    std::fclose(f);
    auto* folio = new ZELToolkit::ZELEFolioSection(ZELString(u"F"), ZELString(u"f"), nullptr);
    folio->addResource(new MemoryResource(u"thumbnail", u"t.png", "good bytes"));
    // This resource states more bytes than it delivers, so addSection succeeds and the failure
    // comes only while write copies the data.
    folio->addResource(new MemoryResource(u"preview", u"p.png", "short", 10));
    ZELPackageWriter writer(ZELCore::ZELFile(path.c_str()), ZELString(), nullptr);
    writer.addSection(folio, nullptr);
    EXPECT_THROW(writer.write(ZELString(), ZELString(), ZELString(), ZELString(), ZELString(), 9),
                 ZELCore::ZELIOException);
    EXPECT_EQ(readFile(path), "old");
    // The writer is still alive here, so the partial file must have been removed by the failing
    // write and not by the destructor.
    EXPECT_EQ(dir.count("out.zel.zel-partial"), 0);
}

// A write that fails inside the manifest (here: no section, so no document
// interface) used to flush the serializer into the destroyed entry stream.
TEST(PackageWriter, AFailureWhileWritingTheManifestIsAnErrorNotACrash) {
    ScratchDir dir;
    const std::string path = dir.file("out.zel");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("old", f);
    std::fclose(f);
    {
        ZELPackageWriter writer(ZELCore::ZELFile(path.c_str()), ZELString(),
                                new ZELToolkit::ZELPackageVersionTypeInfoExtension(
                                    ZELString(u"4E27B19C-83A5-4D6F-9C02-B5E1F7A3D860")));
        writer.getManifest();
        EXPECT_THROW(writer.write(ZELString(), ZELString(), ZELString(), ZELString(), ZELString(), 9),
                     ZELCore::ZELException);
    }
    // Checked after the writer is gone, so its destructor must leave the old file alone as well.
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(dir.count("out.zel.zel-partial"), 0);
}

// Resources whose objectIds cannot name an entry are still written whole,
// under fresh names that our reader finds.
TEST(PackageWriter, HostileObjectIdsGiveReadablePackages) {
    ScratchDir dir;
    const std::string longId(300, 'x');
    // The ids try a parent path, a rooted path, a drive, a length of 300, the name of the
    // section's own descriptor and the same id twice. The index of an id also numbers its entry
    // and its content, so 5 and 6 are the two duplicates.
    const std::vector<std::string> ids = {"..\\x", "/x", "C:x", longId, "descriptor", "dup", "dup"};
    std::string resources;
    Entries entries;
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::string href = "S\\r" + std::to_string(i);
        resources += "<eFolio:Resource role=\"preview\" mime=\"" +
                     std::string(ids[i] == "descriptor" ? "text/xml" : "image/png") + "\" href=\"" + href +
                     "\" objectId=\"" + ids[i] + "\"/>";
        entries.push_back({"S\\r" + std::to_string(i), "bytes of " + std::to_string(i)});
    }
    // The manifest names only the descriptor; the seven preview resources are listed inside
    // descriptor.xml.
    entries.push_back({"manifest.xml",
                       manifestText("<zel:Interfaces/><zel:Sections><zel:Section type=\"com.kestrane.zel.eFolio\" "
                                    "name=\"S\"><zel:Toc><zel:Resource role=\"descriptor\" mime=\"text/xml\" "
                                    "href=\"S\\descriptor.xml\"/></zel:Toc></zel:Section></zel:Sections>")});
    entries.push_back({"S\\descriptor.xml", "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:1.0\"><eFolio:Resources>" +
                                                resources + "</eFolio:Resources></eFolio:Page>"});
    Package input(dir, entries, "in.zel");
    ZELToolkit::ZELManifest* manifest = input.reader->getManifest();
    ASSERT_EQ(manifest->sections().size(), 1u);
    ZELToolkit::ZELSection* section = manifest->sections()[0];
    // The previews become known to the section only here, so this must come before the section is
    // given to the writer.
    section->readDescriptor(nullptr);
    const std::string out = dir.file("out.zel");
    {
        ZELPackageWriter writer(ZELCore::ZELFile(out.c_str()), ZELString(), nullptr);
        writer.addSection(section, nullptr);
        writer.write(ZELString(), ZELString(), ZELString(), ZELString(), ZELString(), 9);
    }
    ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(out.c_str()), ZELString());
    // at throws on an empty list, so a package without sections fails the test instead of reading
    // past the end.
    ZELToolkit::ZELSection* merged = reader.getManifest()->sections().at(0);
    merged->readDescriptor(nullptr);
    std::vector<std::string> contents;
    // The iterator belongs to the caller, hence the unique_ptr.
    std::unique_ptr<ZELToolkit::ZELResourceContainer::ResourceIterator> previews(
        merged->getResourcesByRole(ZELString(u"preview")));
    for (; previews->valid(); previews->next()) {
        ZELToolkit::ZELResource* resource = previews->get();
        const std::string href = resource->href().toUTF8();
        EXPECT_EQ(href.find(".."), std::string::npos) << href;
        // rfind from position 0 matches only at the start, so this asks whether the href begins
        // with the section name and a backslash.
        EXPECT_EQ(href.rfind(merged->name().toUTF8() + "\\", 0), 0u) << href;
        // The id of 300 characters cannot pass this bound unless it was replaced or shortened.
        EXPECT_LE(href.size(), 255u);
        std::unique_ptr<ZELCore::ZELInputStream> stream(resource->getInputStream(false));
        ASSERT_TRUE(stream) << href;
        contents.push_back(readAll(*stream));
    }
    // The two resources with one objectId both survive.
    EXPECT_EQ(contents.size(), ids.size());
    // The count alone would also be right if one duplicate had been stored twice, so the bytes of
    // both are looked for.
    EXPECT_NE(std::find(contents.begin(), contents.end(), "bytes of 6"), contents.end());
    EXPECT_NE(std::find(contents.begin(), contents.end(), "bytes of 5"), contents.end());
}

} // namespace

namespace {

class CountingObserver : public ZELToolkit::ZELWriteObserver {
public:
    void progress(uint64_t bytesDone, uint64_t bytesTotal, uint32_t resourcesDone,
                  uint32_t resourcesTotal) override {
        // Each report replaces the one before, so after write the fields hold the final state.
        lastBytes = bytesDone;
        totalBytes = bytesTotal;
        lastResources = resourcesDone;
        totalResources = resourcesTotal;
        ++calls;
    }
    uint64_t lastBytes = 0, totalBytes = 0;
    uint32_t lastResources = 0, totalResources = 0;
    int calls = 0;
};

TEST(PackageWriter, TextsAndProductPropertiesComeBackAsWritten) {
    ScratchDir dir;
    const std::string path = dir.file("out.zel");
    const ZELString title(u"a&b<c\"d\ne\U0001F600");
    // Declared outside the block so that it outlives the writer, which is given a pointer to it.
    CountingObserver observer;
    {
        ZELPackageWriter writer(ZELCore::ZELFile(path.c_str()), ZELString(), nullptr);
        writer.setObserver(&observer);
        auto* folio = new ZELToolkit::ZELEFolioSection(ZELString(u"F"), title, nullptr);
        folio->addResource(new MemoryResource(u"thumbnail", u"t.png", "0123456789"));
        folio->addResource(new MemoryResource(u"preview", u"p.png", "abc"));
        writer.addSection(folio, nullptr);
        writer.write(ZELString(u"Vendor"), ZELString(), ZELString(), ZELString(), ZELString(u"2"), 9);
    }
    // 10 bytes of the thumbnail and 3 of the preview; the descriptor and the manifest are not
    // counted.
    EXPECT_EQ(observer.lastBytes, 13u);
    EXPECT_EQ(observer.totalBytes, 13u);
    EXPECT_EQ(observer.lastResources, 2u);
    EXPECT_EQ(observer.totalResources, 2u);

    ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(path.c_str()), ZELString());
    ZELToolkit::ZELManifest* manifest = reader.getManifest();
    ZELToolkit::ZELSection* section = manifest->sections().at(0);
    EXPECT_EQ(section->title(), title);
    section->readDescriptor(nullptr);
    // The same title is expected before and after the descriptor is read, so reading it must not
    // damage the text taken from the manifest.
    EXPECT_EQ(section->title(), title);
    // Nothing in this test sets a plot order, so 1.0 is what a lone section ends up with.
    EXPECT_EQ(section->plotOrder(), 1.0);
    EXPECT_TRUE(manifest->getProperty(ZELString(u"SourceProductVendor")));
    // No product name was passed to write, and such a property is left out instead of being stored
    // empty.
    EXPECT_FALSE(manifest->getProperty(ZELString(u"SourceProductName")));
    // ASSERT ends the test here if the property is missing, because the next line dereferences it.
    ASSERT_TRUE(manifest->getProperty(ZELString(u"ZELToolkitVersion")));
    EXPECT_EQ(manifest->getProperty(ZELString(u"ZELToolkitVersion"))->value(), ZELString(u"7.1.0.278"));
}

} // namespace
