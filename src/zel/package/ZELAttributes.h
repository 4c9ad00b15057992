#pragma once

#include "zel/package/ZELToolkitExport.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "zel/package/ZELXMLBuildable.h"
#include "zelcore/ZELString.h"

namespace ZELToolkit {

// The namespace prefixes a reader or a record removes from element and
// attribute names before comparing them (at most one, the first that
// matches). Names with any other prefix match nothing.
struct ZELTOOLKIT_EXPORT ZELPrefixSet {
    std::initializer_list<const char*> prefixes;
};

extern ZELTOOLKIT_EXPORT const ZELPrefixSet kZELPrefixZel;       // "zel:"
extern ZELTOOLKIT_EXPORT const ZELPrefixSet kZELPrefixAll;       // "zel:", "eCommon:", "eFolio:", "eVolume:"
extern ZELTOOLKIT_EXPORT const ZELPrefixSet kZELPrefixEFolio;    // "zel:", "eCommon:", "eFolio:"
extern ZELTOOLKIT_EXPORT const ZELPrefixSet kZELPrefixEVolume;   // "zel:", "eCommon:", "eVolume:"

ZELTOOLKIT_EXPORT bool zelStrEqual(const char* a, const char* b);

// The name without the first prefix of the set that it starts with.
ZELTOOLKIT_EXPORT const char* zelLocalName(const char* name, const ZELPrefixSet& prefixes);
// True when the name, without a prefix of the set, is exactly `local`.
ZELTOOLKIT_EXPORT bool zelNameIs(const char* name, const char* local, const ZELPrefixSet& prefixes);

// Walks an attribute list and hands each attribute whose local name is in
// `names` to `take(index, value)`, once per name: later duplicates are
// ignored. A null list does nothing.
template <typename Take>
void zelForEachFirstAttribute(ZELAttributeList attributes, const ZELPrefixSet& prefixes,
                              std::initializer_list<const char*> names, Take take) {
    if (!attributes)
        return;
    uint64_t seen = 0;
    for (size_t i = 0; attributes[i]; i += 2) {
        const char* local = zelLocalName(attributes[i], prefixes);
        size_t index = 0;
        for (const char* wanted : names) {
            if (index < 64 && !(seen & (uint64_t(1) << index)) && zelStrEqual(local, wanted)) {
                seen |= uint64_t(1) << index;
                take(index, attributes[i + 1] ? attributes[i + 1] : "");
                break;
            }
            ++index;
        }
    }
}

// Attribute value conversions. Values are hostile text: numbers out of
// range are clamped, lists take at most the parts the record holds.
ZELTOOLKIT_EXPORT bool zelParseBool(const char* value);            // true for '1', 'T', 'Y', 't', 'y'
ZELTOOLKIT_EXPORT int32_t zelParseInt(const char* value);          // decimal, clamped to 32 bits
ZELTOOLKIT_EXPORT double zelParseDouble(const char* value);        // the core library's conversion
// Fills up to `count` numbers from space-separated text; parts beyond
// `count` are ignored, missing parts leave their slots unchanged.
ZELTOOLKIT_EXPORT size_t zelParseDoubleList(const char* value, double* out, size_t count);
// "R G B" as 0x00RRGGBB, each part cut to its low byte.
ZELTOOLKIT_EXPORT uint32_t zelParseColor(const char* value);

} // namespace ZELToolkit
