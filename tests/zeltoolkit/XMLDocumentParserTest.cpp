/*
 * Feeds short XML strings to zelParseXMLDocument and checks the element events that come out and
 * the exception that ends a failed parse. A MemoryStream serves the text and a Recorder collects
 * the callbacks as strings, so starts and ends can be compared as one ordered list. Tests that
 * expect a throw keep the Recorder in their own scope, so what arrived before the failure can
 * still be read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../zelcore/ExpectZELThrow.h"
#include "PackageFixture.h"
#include "zel/package/reader/ZELXMLDocumentParser.h"

using namespace ZELToolkit;
using zeltest::MemoryStream;

namespace {

// Records element starts and ends as "<name" and ">name".
struct Recorder : ZELXMLCallback {
    void onStartElement(const char* name, ZELAttributeList) override {
        events.push_back(std::string("<") + name);
        // The event is stored before this check, so throwAt counts from 1 and includes the event
        // that throws. The default 0 never matches, because the list already holds an entry here.
        if (throwAt == events.size())
            throw ZELCore::ZELUnexpectedException(u"from callback", "cb", ZEL_WFILE, 1);
    }
    void onEndElement(const char* name) override { events.push_back(std::string(">") + name); }
    void onStartNamespace(const char*, const char*) override {}
    void onEndNamespace(const char*) override {}
    void onCharacterData(const char*, int bytes) override { text += size_t(bytes); }
    std::vector<std::string> events;
    size_t throwAt = 0;
    size_t text = 0;
};

std::vector<std::string> parse(const std::string& xml, uint32_t chunk = 0) {
    MemoryStream stream(xml, chunk);
    Recorder recorder;
    zelParseXMLDocument(stream, recorder, false, "test");
    return recorder.events;
}

} // namespace

TEST(XMLDocumentParser, TrailingNulAndEmptyDocumentsParseAndUnfinishedOnesFail) {
    // Appending the character makes the NUL a real fifth byte of the document instead of the end
    // of a C string.
    EXPECT_EQ(parse(std::string("<a/>") + '\0'), (std::vector<std::string>{"<a", ">a"}));
    EXPECT_TRUE(parse("").empty());
    // Chunk boundaries do not matter.
    EXPECT_EQ(parse("<root><child attr=\"v\"/></root>", 3).size(), 4u);
    // A document that stops with elements open is an error, in whatever
    // chunks it arrives; what came before it was still delivered.
    for (uint32_t chunk : {0u, 1u, 4u}) {
        MemoryStream stream("<a><b></b>", chunk);
        Recorder recorder;
        EXPECT_ZEL_THROW(zelParseXMLDocument(stream, recorder, false, "op"),
                         ZELCore::ZELIOException, u"no element found [line: 1]", "op");
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"<a", "<b", ">b"}));
    }
}

TEST(XMLDocumentParser, ParseErrorsNameExpatTextAndLine) {
    struct Case {
        std::string xml;
        std::u16string message;
    } cases[] = {
        {"<a>\n<b>\n</a>", u"mismatched tag [line: 3]"},
        {"<a x=\"1\" x=\"2\"/>", u"duplicate attribute [line: 1]"},
        {"<a>&undefined;</a>", u"undefined entity [line: 1]"},
    };
    for (const Case& c : cases) {
        MemoryStream stream(c.xml);
        Recorder recorder;
        EXPECT_ZEL_THROW(zelParseXMLDocument(stream, recorder, false, "op"),
                         ZELCore::ZELIOException, c.message, "op");
    }
}

TEST(XMLDocumentParser, EntityExpansionBombIsRefused) {
    // e0 is 16 characters and each later entity names the one before it ten times, so e11 would
    // grow to 16 * 10^11 characters from less than 1 KB of XML.
    std::string xml = "<!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 12; ++i)
        xml += "<!ENTITY e" + std::to_string(i) + " \"" +
               [&] {
                   std::string s;
                   for (int k = 0; k < 10; ++k)
                       s += "&e" + std::to_string(i - 1) + ";";
                   return s;
               }() +
               "\">";
    xml += "]><a>&e11;</a>";
    MemoryStream stream(xml);
    Recorder recorder;
    EXPECT_THROW(zelParseXMLDocument(stream, recorder, true, "op"), ZELCore::ZELIOException);
}

TEST(XMLDocumentParser, CallbackExceptionLeavesUnchangedAndStopsParsing) {
    MemoryStream stream("<a><b/><c/></a>");
    Recorder recorder;
    recorder.throwAt = 2;
    EXPECT_ZEL_THROW(zelParseXMLDocument(stream, recorder, false, "op"),
                     ZELCore::ZELUnexpectedException, u"from callback", "cb");
    // The throw came at the start of b, so a third entry would mean that parsing went on to the
    // end of b.
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST(XMLDocumentParser, StreamThatStallsRaisesInsteadOfSpinning) {
    MemoryStream stream("<a>", 0, 5);
    Recorder recorder;
    bool streamFailed = false;
    // The open a alone would also raise ZELIOException, as unfinished documents do above, so the
    // flag is needed to tell a failed read from bad XML.
    EXPECT_THROW(zelParseXMLDocument(stream, recorder, false, "op", &streamFailed),
                 ZELCore::ZELIOException);
    EXPECT_TRUE(streamFailed);
}

TEST(XMLDocumentParser, DeepNestingAndHugeAttributesAreHandled) {
    std::string xml;
    for (int i = 0; i < 20000; ++i)
        xml += "<e>";
    xml += "<big v=\"" + std::string(1 << 20, 'x') + "\"/>";
    for (int i = 0; i < 20000; ++i)
        xml += "</e>";
    MemoryStream stream(xml);
    Recorder recorder;
    recorder.text = 0;
    zelParseXMLDocument(stream, recorder, true, "op");
    // 20000 starts and 20000 ends of e, plus one start and one end of big.
    EXPECT_EQ(recorder.events.size(), 40002u);
}
