#pragma once

#include "zelcore/ZELCoreExport.h"

#include "zelcore/ZELSkipList.h"
#include "zelcore/ZELString.h"

#define ZEL_CHAINED_OPERATION(operation)                                                    \
    ZEL_TEMPLATE_OPERATION("ZELCore::ZELChainedSkipList", operation, "K1", "K2", "V",       \
                           "Equal1", "Less1", "Empty1", "Equal2", "Less2", "Empty2")

namespace ZELCore {

// A two-level map: an outer list from K1 to inner lists ("chains") from
// K2 to V. The chains are created and owned by this list.
template <typename K1, typename K2, typename V, typename Equal1, typename Less1, typename Empty1,
          typename Equal2, typename Less2, typename Empty2>
class ZELCORE_EXPORT ZELChainedSkipList {
public:
    using Chain = ZELSkipList<K2, V, Equal2, Less2, Empty2>;
    using Outer = ZELSkipList<K1, Chain*, Equal1, Less1, Empty1>;

    // Walks every chain in K1 order and each chain in K2 order, or, when
    // made for one chain, just that chain.
    class Iterator : public Chain::Iterator {
    public:
        // Takes ownership of both iterators. The first chain may be empty, so the iterator moves
        // to the first real entry at once.
        Iterator(typename Outer::Iterator* outer, typename Chain::Iterator* inner)
            : m_outer(outer), m_inner(inner) {
            skipExhaustedChains();
        }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;
        ~Iterator() override {
            delete m_inner;
            delete m_outer;
        }

        void reset() override {
            if (!m_outer) {
                if (m_inner)
                    m_inner->reset();
                return;
            }
            delete m_inner;
            // Cleared before the steps that can throw, so the destructor cannot delete the old
            // inner iterator a second time.
            m_inner = nullptr;
            m_outer->reset();
            if (m_outer->valid())
                m_inner = chainIterator(m_outer->value());
            skipExhaustedChains();
        }
        // Not a passive test: it may step to a later chain and replace the inner iterator.
        bool valid() override {
            skipExhaustedChains();
            return m_inner && m_inner->valid();
        }
        // Steps inside the current chain; valid then crosses to the next chain with entries.
        // Chains holding {1, 2}, {} and {3} are walked as 1, 2, 3.
        bool next() override {
            if (m_inner)
                m_inner->next();
            return valid();
        }
        // Gives the second-level key; the first-level key of the current chain cannot be read from
        // this class.
        K2& key() override {
            if (!m_inner)
                ZEL_THROW(ZELDoesNotExistException, u"No more elements",
                          ZEL_CHAINED_OPERATION("Iterator::key"));
            return m_inner->key();
        }
        V& value() override {
            if (!m_inner)
                ZEL_THROW(ZELDoesNotExistException, u"No more elements",
                          ZEL_CHAINED_OPERATION("Iterator::value"));
            return m_inner->value();
        }

    private:
        static typename Chain::Iterator* chainIterator(Chain* chain) {
            typename Chain::Iterator* it = chain->iterator();
            if (!it)
                ZEL_THROW(ZELMemoryException, u"Failed to allocate iterator",
                          ZEL_CHAINED_OPERATION("Iterator::next"));
            return it;
        }

        // Moves on from an exhausted chain to the next one that has entries.
        void skipExhaustedChains() {
            if (!m_outer)
                return;
            // Loops because several empty chains can follow one another. When the outer list runs
            // out, the inner iterator stays null, which is the end state that valid reports.
            while (m_inner && !m_inner->valid()) {
                delete m_inner;
                m_inner = nullptr;
                if (m_outer->next())
                    m_inner = chainIterator(m_outer->value());
            }
        }

        typename Outer::Iterator* m_outer;
        typename Chain::Iterator* m_inner;
    };

    ZELChainedSkipList() = default;
    ZELChainedSkipList(const ZELChainedSkipList&) = delete;
    ZELChainedSkipList& operator=(const ZELChainedSkipList&) = delete;
    virtual ~ZELChainedSkipList() { deleteChains(); }

    // The outer list holds plain pointers, so the chains have to be deleted before their entries
    // are dropped.
    virtual void clear() {
        deleteChains();
        m_outer.clear();
    }

    virtual uint32_t size(const K1& key1) {
        Chain* chain = findChain(key1);
        return chain ? chain->size() : 0;
    }

    virtual uint32_t size() {
        // Added up in 64 bits and capped, so a huge total reads as UINT32_MAX instead of wrapping
        // to a small number.
        uint64_t total = 0;
        m_outer.forEach([&total](const K1&, Chain* chain) { total += chain->size(); });
        return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    }

    virtual Iterator* iterator(const K1& key1, const K2& key2) {
        Chain* chain = findChain(key1);
        return chain ? wrap(nullptr, chain->iterator(key2)) : nullptr;
    }

    // The caller owns the result and must delete it. An unknown key gives null, so test the
    // pointer before calling valid.
    virtual Iterator* iterator(const K1& key1) {
        Chain* chain = findChain(key1);
        return chain ? wrap(nullptr, chain->iterator()) : nullptr;
    }

    // Unlike the keyed forms, an empty list gives an iterator that is simply not valid; null here
    // means an allocation failed.
    virtual Iterator* iterator() {
        typename Outer::Iterator* outer = m_outer.iterator();
        if (!outer)
            return nullptr;
        typename Chain::Iterator* inner = nullptr;
        if (outer->valid()) {
            inner = outer->value()->iterator();
            if (!inner) {
                delete outer;
                return nullptr;
            }
        }
        return wrap(outer, inner);
    }

    virtual V* find(const K1& key1, const K2& key2) {
        Chain* chain = findChain(key1);
        return chain ? chain->find(key2) : nullptr;
    }

    // Leaves the chain in place even when its last entry goes. Its size is then 0, and a walk over
    // the whole list skips it.
    virtual bool erase(const K1& key1, const K2& key2) {
        Chain* chain = findChain(key1);
        return chain && chain->erase(key2);
    }

    virtual bool erase(const K1& key1) {
        Chain* chain = findChain(key1);
        if (!chain)
            return false;
        // The entry goes first, so the outer list never holds a pointer to a deleted chain.
        m_outer.erase(key1);
        delete chain;
        return true;
    }

    // The replace flag matters only for the second key; the first key merely selects the chain or
    // has one created.
    virtual bool insert(const K1& key1, const K2& key2, const V& value, bool replace) {
        Chain* chain = findChain(key1);
        if (!chain) {
            chain = new (std::nothrow) Chain();
            if (!chain)
                ZEL_THROW(ZELMemoryException, u"Failed to allocate chain",
                          ZEL_CHAINED_OPERATION("insert"));
            // Until the outer list has stored the pointer nothing else owns the new chain, so it
            // is deleted here if storing throws.
            try {
                m_outer.insert(key1, chain, false);
            } catch (...) {
                delete chain;
                throw;
            }
        }
        return chain->insert(key2, value, replace);
    }

private:
    Chain* findChain(const K1& key1) {
        Chain** chain = m_outer.find(key1);
        return chain ? *chain : nullptr;
    }

    // The pointers are set to null because the entries remain in the outer list; a second pass
    // then deletes null, which does nothing.
    void deleteChains() {
        m_outer.forEach([](const K1&, Chain*& chain) {
            delete chain;
            chain = nullptr;
        });
    }

    // Takes over both iterators, and deletes them if the wrapper cannot be allocated, so callers
    // need no cleanup after a null result.
    static Iterator* wrap(typename Outer::Iterator* outer, typename Chain::Iterator* inner) {
        if (!outer && !inner)
            return nullptr;
        auto* it = new (std::nothrow) Iterator(outer, inner);
        if (!it) {
            delete inner;
            delete outer;
        }
        return it;
    }

    Outer m_outer;
};

// Properties by category and name.
template <typename V>
class ZELStringKeyChainedSkipList
    : public ZELChainedSkipList<ZELString, ZELString, V, tZELCompareEqual<ZELString>,
                                tZELCompareLess<ZELString>, tZELStringDefinedEmpty,
                                tZELCompareEqual<ZELString>, tZELCompareLess<ZELString>,
                                tZELStringDefinedEmpty> {
public:
    ~ZELStringKeyChainedSkipList() override = default;
};

} // namespace ZELCore
