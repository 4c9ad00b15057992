#include "zel/package/reader/ZELXMLDocumentParser.h"

#include <expat.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "zelcore/ZELException.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

using ZELCore::ZELIOException;
using ZELCore::ZELString;

namespace {

// Documents are fed in chunks that start at 16 KiB and double up to 4 MiB.
// expat rescans a token that is still open from its start on every chunk,
// so a huge attribute fed in fixed small chunks costs time quadratic in its
// length; growing chunks keep that near linear.
constexpr uint32_t kFirstChunkBytes = 16384;
constexpr uint32_t kLargestChunkBytes = 4u << 20;

// What the C callbacks reach through the parser's user data. An exception
// thrown by the callback object must not unwind through expat's C frames:
// it is parked here, the parser is stopped, and it is rethrown afterwards.
struct ParseContext {
    XML_Parser parser;
    ZELXMLCallback* callback;
    std::exception_ptr failure;
};

template <typename Call>
void deliver(void* data, Call call) {
    auto* context = static_cast<ParseContext*>(data);
    if (context->failure)
        return;
    try {
        call(*context->callback);
    } catch (...) {
        context->failure = std::current_exception();
        XML_StopParser(context->parser, XML_FALSE);
    }
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    deliver(data, [&](ZELXMLCallback& c) { c.onStartElement(name, attributes); });
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    deliver(data, [&](ZELXMLCallback& c) { c.onEndElement(name); });
}

void XMLCALL onText(void* data, const XML_Char* text, int bytes) {
    deliver(data, [&](ZELXMLCallback& c) { c.onCharacterData(text, bytes); });
}

struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

} // namespace

uint32_t zelReadSome(ZELCore::ZELInputStream& stream, void* buffer, uint32_t bytes,
                     const char* function) {
    uint32_t n = stream.read(buffer, bytes);
    if (n == 0 && stream.available() > 0)
        throw ZELIOException(u"Stream delivered no data before its stated end", function,
                             ZEL_WFILE, __LINE__);
    return n;
}

void zelParseXMLDocument(ZELCore::ZELInputStream& stream, ZELXMLCallback& callback,
                         bool withCharacterData, const char* function, bool* streamFailed) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kFirstChunkBytes]);
    uint32_t chunkBytes = kFirstChunkBytes;
    if (!buffer)
        throw ZELCore::ZELMemoryException(u"Failed to allocate work buffer", function, ZEL_WFILE,
                                          __LINE__);
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw ZELCore::ZELMemoryException(u"Failed to allocate XML parser", function, ZEL_WFILE,
                                          __LINE__);
    ParseContext context{parser.get(), &callback, nullptr};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), onStart, onEnd);
    if (withCharacterData)
        XML_SetCharacterDataHandler(parser.get(), onText);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
    // Tokens are reported as soon as they are whole, not deferred to a
    // later chunk.
    XML_SetReparseDeferralEnabled(parser.get(), XML_FALSE);
#endif

    auto readChunk = [&]() -> uint32_t {
        try {
            return zelReadSome(stream, buffer.get(), chunkBytes, function);
        } catch (...) {
            if (streamFailed)
                *streamFailed = true;
            throw;
        }
    };
    auto check = [&](XML_Status status) {
        if (context.failure)
            std::rethrow_exception(context.failure);
        if (status == XML_STATUS_ERROR) {
            ZELString message(XML_ErrorString(XML_GetErrorCode(parser.get())));
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, " [line: %lu]",
                          static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())));
            message += suffix;
            throw ZELIOException(message, function, ZEL_WFILE, __LINE__);
        }
    };
    bool fed = false;
    for (bool first = true; stream.available() > 0; first = false) {
        if (!first && chunkBytes < kLargestChunkBytes) {
            std::unique_ptr<char[]> larger(new (std::nothrow) char[chunkBytes * 2]);
            if (larger) {
                buffer = std::move(larger);
                chunkBytes *= 2;
            }
        }
        uint32_t n = readChunk();
        if (n > 0 && buffer[n - 1] == '\0')
            --n;
        fed = fed || n > 0;
        check(XML_Parse(parser.get(), buffer.get(), static_cast<int>(n), XML_FALSE));
    }
    // The end of the stream is the end of the document: an element still
    // open there is an error of the document, not a complete one. A stream
    // of no bytes at all stays an empty document.
    if (fed)
        check(XML_Parse(parser.get(), buffer.get(), 0, XML_TRUE));
}

} // namespace ZELToolkit
