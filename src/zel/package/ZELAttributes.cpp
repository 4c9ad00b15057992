/*
 * Turns raw attribute names and values into local names, flags, numbers and colours. Names are
 * compared after one prefix is cut, and values go through converters that answer false, zero or an
 * empty count for null instead of failing. The list and colour parsers split on spaces alone and
 * hand each part to the single-number converters.
 */
#include "zel/package/ZELAttributes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ZELToolkit {

const ZELPrefixSet kZELPrefixZel{{"zel:"}};
const ZELPrefixSet kZELPrefixAll{{"zel:", "eCommon:", "eFolio:", "eVolume:"}};
const ZELPrefixSet kZELPrefixEFolio{{"zel:", "eCommon:", "eFolio:"}};
const ZELPrefixSet kZELPrefixEVolume{{"zel:", "eCommon:", "eVolume:"}};

bool zelStrEqual(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

const char* zelLocalName(const char* name, const ZELPrefixSet& prefixes) {
    if (!name)
        return "";
    for (const char* prefix : prefixes.prefixes) {
        size_t n = std::strlen(prefix);
        // The result points into the caller's own text, so it lives only as long as the name does.
        if (std::strncmp(name, prefix, n) == 0)
            return name + n;
    }
    return name;
}

bool zelNameIs(const char* name, const char* local, const ZELPrefixSet& prefixes) {
    return zelStrEqual(zelLocalName(name, prefixes), local);
}

bool zelParseBool(const char* value) {
    if (!value)
        return false;
    switch (value[0]) {
    case '1': case 'T': case 'Y': case 't': case 'y':
        return true;
    default:
        return false;
    }
}

int32_t zelParseInt(const char* value) {
    if (!value)
        return 0;
    errno = 0;
    // Text beyond 64 bits saturates in strtoll and is then clamped below, so "99999999999" gives
    // 2147483647; text without leading digits gives 0.
    long long n = std::strtoll(value, nullptr, 10);
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(n);
}

double zelParseDouble(const char* value) {
    return ZELCore::ZELString::ParseDouble(value);
}

size_t zelParseDoubleList(const char* value, double* out, size_t count) {
    if (!value)
        return 0;
    size_t filled = 0;
    const char* p = value;
    std::string part;
    while (*p && filled < count) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        // The part is copied so that the converter sees a terminated string holding one number.
        part.assign(start, p);
        out[filled++] = zelParseDouble(part.c_str());
    }
    return filled;
}

uint32_t zelParseColor(const char* value) {
    int32_t parts[3] = {0, 0, 0};
    if (value) {
        const char* p = value;
        for (int i = 0; i < 3 && *p; ++i) {
            while (*p == ' ')
                ++p;
            parts[i] = zelParseInt(p);
            while (*p && *p != ' ')
                ++p;
        }
    }
    // Masking wraps instead of clamping: "255 128 0" gives 0xFF8000, but a red part of 300 becomes
    // 44.
    return (uint32_t(parts[0]) & 0xFF) << 16 | (uint32_t(parts[1]) & 0xFF) << 8 |
           (uint32_t(parts[2]) & 0xFF);
}

} // namespace ZELToolkit
