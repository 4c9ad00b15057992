#include "zel/package/writer/ZELXMLSerializer.h"

#include <cinttypes>
#include <cstdio>
#include <new>

#include "zelcore/ZELBufferOutputStream.h"
#include "zelcore/ZELEncodingOutputStream.h"
#include "zelcore/ZELException.h"

namespace ZELToolkit {

using namespace ZELCore;

namespace {

constexpr uint32_t kBufferBytes = 16384;

// The streams count in bytes, two for each UTF-16 unit, without the terminator: u"/>" gives 4.
uint32_t byteCount(const char16_t* text) {
    uint32_t n = 0;
    while (text[n])
        ++n;
    return n * 2;
}

} // namespace

ZELXMLSerializer::ZELXMLSerializer(ZELUUID& generator, ZELEntryNames* names)
    : m_generator(generator), m_names(names) {}

ZELXMLSerializer::~ZELXMLSerializer() {
    try {
        detach();
    } catch (const ZELException&) {
        // A destructor cannot report; the caller's detach would have.
    }
}

// Elements left open in the earlier output are forgotten, not closed. A null stream just ends that
// output and leaves the serializer unattached.
void ZELXMLSerializer::attach(ZELOutputStream* stream) {
    detach();
    m_stack.clear();
    m_openTagDepth = 0;
    if (!stream)
        return;
    try {
        m_buffer = std::make_unique<ZELBufferOutputStream>(stream, false, kBufferBytes);
        m_utf8 = std::make_unique<ZELUTF8EncodingOutputStream>(m_buffer.get(), false);
        m_escaper = std::make_unique<ZELXMLEncodingOutputStream>(m_utf8.get(), false, true);
    } catch (const std::bad_alloc&) {
        // Taken down from the outer end, because the escaper points to the encoder and the encoder
        // to the buffer.
        m_escaper.reset();
        m_utf8.reset();
        m_buffer.reset();
        ZEL_THROW(ZELMemoryException, u"Failed to allocate buffered stream",
                  "ZELToolkit::ZELXMLSerializer::attach");
    }
}

void ZELXMLSerializer::detach() {
    if (!m_buffer)
        return;
    // Released even when the flush fails, so that a later attach starts clean.
    std::unique_ptr<ZELXMLEncodingOutputStream> escaper = std::move(m_escaper);
    std::unique_ptr<ZELUTF8EncodingOutputStream> utf8 = std::move(m_utf8);
    std::unique_ptr<ZELBufferOutputStream> buffer = std::move(m_buffer);
    // The members are empty by now, so if this throws, the serializer already counts as detached
    // and the destructor's own detach returns at once.
    buffer->flush();
}

void ZELXMLSerializer::abandon() {
    m_escaper.reset();
    m_utf8.reset();
    m_buffer.reset();
    m_stack.clear();
    m_openTagDepth = 0;
}

// The buffer stands for all three streams, since attach and detach set and release them together.
void ZELXMLSerializer::_require(const char* function) const {
    if (!m_buffer)
        throw ZELUnexpectedException(u"No output stream attached", function, ZEL_WFILE, __LINE__);
}

void ZELXMLSerializer::_literal(const char16_t* text) {
    m_utf8->write(text, byteCount(text));
}

void ZELXMLSerializer::_escaped(const ZELString& text) {
    if (!text.empty())
        m_escaper->write(static_cast<const char16_t*>(text), text.chars() * 2);
}

void ZELXMLSerializer::_closeStartTag() {
    if (m_openTagDepth != 0) {
        _literal(u">");
        m_openTagDepth = 0;
    }
}

void ZELXMLSerializer::startElement(const ZELString& name, const ZELString& prefix) {
    _require("ZELToolkit::ZELXMLSerializer::startElement");
    _closeStartTag();
    ZELString full = prefix;
    full += name;
    m_stack.push_back(full);
    _literal(u"<");
    _escaped(full);
    // Taken after the push, so the outermost element has depth 1 and 0 stays free to mean that no
    // start tag is pending.
    m_openTagDepth = m_stack.size();
}

// Call it after startElement and before the first child, while the start tag is still pending;
// later the text would land in the element's content.
void ZELXMLSerializer::addAttribute(const ZELString& name, const ZELString& value,
                                    const ZELString& prefix) {
    _require("ZELToolkit::ZELXMLSerializer::addAttribute");
    if (value.empty())
        return;
    _literal(u" ");
    _escaped(prefix);
    _escaped(name);
    _literal(u"=\"");
    _escaped(value);
    _literal(u"\"");
}

void ZELXMLSerializer::endElement() {
    static const char* const kFunction = "ZELToolkit::ZELXMLSerializer::endElement";
    _require(kFunction);
    if (m_stack.empty())
        ZEL_THROW(ZELUnexpectedException, u"No element is open", kFunction);
    // With a child b inside a, ending b finds depth 2 on both sides and writes "/>". That sets the
    // pending depth to 0, so ending a compares 0 with 1 and writes "</a>".
    if (m_openTagDepth == m_stack.size()) {
        _literal(u"/>");
    } else {
        _literal(u"</");
        _escaped(m_stack.back());
        _literal(u">");
    }
    m_stack.pop_back();
    m_openTagDepth = 0;
}

ZELString ZELXMLSerializer::newIdentifier() {
    return m_generator.next(true);
}

ZELString ZELFormatDouble(const char* format, double value) {
    char narrow[64];
    int n = std::snprintf(narrow, sizeof narrow, format, value);
    if (n < 0)
        n = 0;
    // snprintf returns the length it wanted, not the length it wrote, so a longer text is cut to
    // the 63 characters that are really there.
    if (size_t(n) >= sizeof narrow)
        n = int(sizeof narrow) - 1;
    char16_t wide[64];
    for (int i = 0; i < n; ++i)
        wide[i] = char16_t(static_cast<unsigned char>(narrow[i]));
    wide[n] = 0;
    ZELString::NormalizeDecimalPoint(wide);
    return ZELString(wide);
}

ZELString ZELFormatInt(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return ZELString(text);
}

// A count of 0 gives an empty text, and addAttribute then leaves the attribute out.
ZELString ZELFormatDoubles(const double* values, size_t count) {
    ZELString text;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += u" ";
        text += ZELFormatDouble("%.17g", values[i]);
    }
    return text;
}

// Negative zero counts as zero, NaN does not, and an empty array answers true.
bool ZELAllZero(const double* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (values[i] != 0)
            return false;
    return true;
}

} // namespace ZELToolkit
