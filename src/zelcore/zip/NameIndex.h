#pragma once

#include "zelcore/ZELCoreExport.h"

// The sorted index of an archive's entry names. Names are normalised (leading
// '/' and '\' dropped, '/' turned into '\') so that callers may use either
// separator, and ASCII letter case may differ. Lookup takes the entry whose
// stored bytes are the wanted name; only when there is none, a looser match:
// first one equal after normalising, then one that differs only in letter
// case. Where two different entries match at that looser step the lookup is
// ambiguous: resource ids are case-sensitive and '/' and '\' may both be
// stored, so guessing could hand out the bytes of another entry.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ZELCore {
namespace zip {

ZELCORE_EXPORT std::string normalizeEntryName(std::string_view name);

// Compares with ASCII letters folded to lower case; <0, 0 or >0.
ZELCORE_EXPORT int compareFolded(std::string_view a, std::string_view b);

class ZELCORE_EXPORT NameIndex {
public:
    struct Entry {
        std::string name; // normalised
        std::string stored; // the bytes as stored
        uint32_t number = 0;
        uint32_t centralOffset = 0; // from the start of the central directory
    };

    // Identifies the central directory an index was built from, so that an
    // index handed to another archive is not trusted.
    struct Fingerprint {
        uint32_t entries = 0;
        uint32_t directoryOffset = 0;
        uint32_t directorySize = 0;
        bool operator==(const Fingerprint& o) const
        {
            return entries == o.entries && directoryOffset == o.directoryOffset && directorySize == o.directorySize;
        }
    };

    bool built() const { return built_; }
    const Fingerprint& fingerprint() const { return fingerprint_; }
    void setFingerprint(const Fingerprint& f) { fingerprint_ = f; }
    size_t size() const { return entries_.size(); }

    // Takes the entries in any order; normalises nothing (names must already
    // be normalised).
    void build(std::vector<Entry> entries);

    struct Match {
        const Entry* entry = nullptr;  // null when nothing matches
        const Entry* other = nullptr;  // a second, different looser match: ambiguous
    };
    // `wanted` as the caller gave it; normalised here.
    Match lookup(std::string_view wanted) const;

private:
    std::vector<Entry> entries_;
    bool built_ = false;
    Fingerprint fingerprint_;
};

} // namespace zip
} // namespace ZELCore
