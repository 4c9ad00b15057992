#pragma once

namespace ZELCore {

// Iterators handed out by the libraries belong to the caller, who deletes
// them. They stay valid while their container is not changed.
template <typename T>
class ZELIterator {
public:
    virtual ~ZELIterator() = default;
    // Back to the first element.
    virtual void reset() = 0;
    virtual bool valid() = 0;
    // Advances, then answers valid().
    virtual bool next() = 0;
    virtual T& get() = 0;
};

template <typename K, typename V>
class ZELKVIterator {
public:
    virtual ~ZELKVIterator() = default;
    virtual void reset() = 0;
    virtual bool valid() = 0;
    virtual bool next() = 0;
    virtual K& key() = 0;
    virtual V& value() = 0;
};

} // namespace ZELCore
