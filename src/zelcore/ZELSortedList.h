/*
 * Builds a sorted set on the skip list by storing each element twice in an entry, as key and as
 * value. Calls pass straight through to the list, and iterators are wrapped so that they yield the
 * key alone. Order and uniqueness therefore rest on the Equal and Less given here.
 */
#pragma once

#include "zelcore/ZELSkipList.h"

namespace ZELCore {

// An ordered set: each element is key and value of one skip-list entry.
template <typename T, typename Equal, typename Less, typename Empty>
class ZELSortedList {
    using List = ZELSkipList<T, T, Equal, Less, Empty>;

public:
    class Iterator : public ZELIterator<T> {
    public:
        // Takes ownership of the inner iterator, which must not be null, as the methods use it
        // unchecked; wrap sees to that.
        explicit Iterator(typename List::Iterator* inner) : m_inner(inner) {}
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;
        ~Iterator() override { delete m_inner; }
        void reset() override { m_inner->reset(); }
        bool valid() override { return m_inner->valid(); }
        bool next() override { return m_inner->next(); }
        T& get() override { return m_inner->key(); }

    private:
        typename List::Iterator* m_inner;
    };

    ZELSortedList() = default;
    ZELSortedList(const ZELSortedList&) = delete;
    ZELSortedList& operator=(const ZELSortedList&) = delete;
    virtual ~ZELSortedList() = default;

    virtual void clear() { m_list.clear(); }
    virtual uint32_t size() const { return m_list.size(); }
    virtual Iterator* iterator(const T& element) { return wrap(m_list.iterator(element)); }
    virtual Iterator* iterator() { return wrap(m_list.iterator()); }
    // find answers the address of the stored value, so a stored null pointer still counts as
    // contained.
    virtual bool contains(const T& element) { return m_list.find(element) != nullptr; }
    virtual bool erase(const T& element) { return m_list.erase(element); }
    virtual bool insert(const T& element, bool replace) {
        return m_list.insert(element, element, replace);
    }

private:
    static Iterator* wrap(typename List::Iterator* inner) {
        if (!inner)
            return nullptr;
        auto* it = new (std::nothrow) Iterator(inner);
        // The inner iterator is not yet owned when this allocation fails, so it is deleted here.
        if (!it)
            delete inner;
        return it;
    }

    List m_list;
};

} // namespace ZELCore
