#include "zelcore/zip/NameIndex.h"

#include <algorithm>

namespace ZELCore {
namespace zip {

namespace {

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

std::string normalizeEntryName(std::string_view name)
{
    size_t start = 0;
    while (start < name.size() && isSeparator(name[start]))
        ++start;
    std::string out(name.substr(start));
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

int compareFolded(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = fold(static_cast<unsigned char>(a[i]));
        unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void NameIndex::build(std::vector<Entry> entries)
{
    // Folded order first so case variants sit together; exact bytes and then
    // the entry number make the order total, so duplicates resolve to the
    // first entry of the central directory.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        int c = compareFolded(a.name, b.name);
        if (c != 0)
            return c < 0;
        if (a.name != b.name)
            return a.name < b.name;
        return a.number < b.number;
    });
    entries_ = std::move(entries);
    built_ = true;
}

NameIndex::Match NameIndex::lookup(std::string_view wanted) const
{
    const std::string name = normalizeEntryName(wanted);
    Match match;
    auto lo = std::lower_bound(entries_.begin(), entries_.end(), std::string_view(name),
                               [](const Entry& e, std::string_view n) { return compareFolded(e.name, n) < 0; });
    auto hi = std::upper_bound(lo, entries_.end(), std::string_view(name),
                               [](std::string_view n, const Entry& e) { return compareFolded(n, e.name) < 0; });
    // The stored bytes themselves: the first such entry of the directory.
    for (auto it = lo; it != hi; ++it)
        if (it->stored == wanted && (!match.entry || it->number < match.entry->number))
            match.entry = &*it;
    if (match.entry)
        return match;
    // Looser steps; at each, entries stored under the very same bytes are one
    // name (the first counts), different stored names are ambiguous.
    auto looser = [&](auto matches) {
        for (auto it = lo; it != hi; ++it) {
            if (!matches(*it))
                continue;
            if (!match.entry || (it->stored == match.entry->stored && it->number < match.entry->number))
                match.entry = &*it;
            else if (it->stored != match.entry->stored && !match.other)
                match.other = &*it;
        }
        return match.entry != nullptr;
    };
    if (looser([&](const Entry& e) { return e.name == name; }))
        return match;
    looser([](const Entry&) { return true; });
    return match;
}

} // namespace zip
} // namespace ZELCore
