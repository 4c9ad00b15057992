#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <memory>
#include <vector>

#include "zelcore/ZELOutputStream.h"
#include "zelcore/ZELString.h"
#include "zelcore/ZELUUID.h"

namespace ZELCore {
class ZELBufferOutputStream;
class ZELUTF8EncodingOutputStream;
class ZELXMLEncodingOutputStream;
} // namespace ZELCore

namespace ZELToolkit {

class ZELEntryNames;

// A streaming XML writer: one line, no declaration, UTF-8. Names and values
// are escaped; the markup around them is not. Empty attribute values are
// left out, and an element without children closes as "<x/>".
class ZELTOOLKIT_EXPORT ZELXMLSerializer {
public:
    // `generator` (not owned) gives new identifiers to objects written
    // without one; `names` (not owned, may be null) is the set of archive
    // entry names already taken in the package being written.
    explicit ZELXMLSerializer(ZELCore::ZELUUID& generator, ZELEntryNames* names = nullptr);
    ZELXMLSerializer(const ZELXMLSerializer&) = delete;
    ZELXMLSerializer& operator=(const ZELXMLSerializer&) = delete;
    ~ZELXMLSerializer();

    // Finishes any previous output, then writes to `stream` (not owned).
    void attach(ZELCore::ZELOutputStream* stream);
    // Flushes everything written so far into the stream and lets it go.
    void detach();
    // Lets the stream go without writing what is still held: for when the
    // stream failed or is about to be destroyed on an error path.
    void abandon();

    void startElement(const ZELCore::ZELString& name, const ZELCore::ZELString& prefix);
    void addAttribute(const ZELCore::ZELString& name, const ZELCore::ZELString& value,
                      const ZELCore::ZELString& prefix = ZELCore::ZELString());
    void endElement();

    ZELCore::ZELUUID& generator() { return m_generator; }
    // A new identifier in its 22-character form.
    ZELCore::ZELString newIdentifier();
    ZELEntryNames* entryNames() const { return m_names; }
    size_t depth() const { return m_stack.size(); }

private:
    void _require(const char* function) const;
    void _literal(const char16_t* text);
    void _escaped(const ZELCore::ZELString& text);
    void _closeStartTag();

    ZELCore::ZELUUID& m_generator;
    ZELEntryNames* m_names;
    std::unique_ptr<ZELCore::ZELBufferOutputStream> m_buffer;
    std::unique_ptr<ZELCore::ZELUTF8EncodingOutputStream> m_utf8;
    std::unique_ptr<ZELCore::ZELXMLEncodingOutputStream> m_escaper;
    std::vector<ZELCore::ZELString> m_stack;
    // The stack depth of the element whose start tag still lacks its ">",
    // or 0. Kept as a position so that nothing points into the stack.
    size_t m_openTagDepth = 0;
};

// Number texts that do not depend on the locale: the number is formatted
// with a printf format, and a decimal comma between digits becomes a point.
ZELTOOLKIT_EXPORT ZELCore::ZELString ZELFormatDouble(const char* format, double value);
ZELTOOLKIT_EXPORT ZELCore::ZELString ZELFormatInt(int64_t value);
// Values formatted with "%.17g" and separated by single spaces.
ZELTOOLKIT_EXPORT ZELCore::ZELString ZELFormatDoubles(const double* values, size_t count);
ZELTOOLKIT_EXPORT bool ZELAllZero(const double* values, size_t count);

} // namespace ZELToolkit
