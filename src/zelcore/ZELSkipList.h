/*
 * Keeps unique keys in order on linked nodes with several forward links each, so a search drops
 * from sparse upper levels to the full chain at level 0. Keyed operations start with _search, and
 * insert and erase then splice links through the predecessors it leaves in m_update. That vector
 * holds only until the next search or change, so even a lookup writes to the list. A header node
 * that is no entry begins each level. Iterators hold bare node pointers, so an entry must not be
 * erased while an iterator stands on it.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <new>

#include "zelcore/ZELException.h"
#include "zelcore/ZELIterator.h"
#include "zelcore/ZELSkipListFunctors.h"
#include "zelcore/ZELTemplateName.h"

#define ZEL_SKIPLIST_OPERATION(operation) \
    ZEL_TEMPLATE_OPERATION("ZELCore::ZELSkipList", operation, "K", "V", "Equal", "Less", "Empty")

namespace ZELCore {

// A probabilistic skip list of unique keys in ascending order. Keys and
// values are stored by value; the list never deletes what a value points
// to.
template <typename K, typename V, typename Equal, typename Less, typename Empty>
class ZELSkipList {
public:
    static constexpr uint16_t kLinkCount = 32;
    static constexpr uint16_t kInitialLevelLimit = 5;

    struct _Node {
        _Node(const K& k, const V& v, uint16_t lvl) : key(k), value(v), level(lvl) {}
        // Deleting null does nothing, so a node whose link array could not be allocated can be
        // deleted too.
        ~_Node() { delete[] forward; }
        _Node(const _Node&) = delete;
        _Node& operator=(const _Node&) = delete;

        _Node** forward = nullptr; // level + 1 links; link i is the next node at level i
        K key;
        V value;
        uint16_t level;

        // Walks the nodes at level 0 from a first node.
        class _Iterator : public ZELIterator<_Node*> {
        public:
            explicit _Iterator(_Node* first) : m_first(first), m_current(first) {}
            void reset() override { m_current = m_first; }
            bool valid() override { return m_current != nullptr; }
            bool next() override {
                if (m_current)
                    m_current = m_current->forward[0];
                return valid();
            }
            _Node*& get() override { return m_current; }

        private:
            _Node* m_first;
            _Node* m_current;
        };
    };

    // Turns a node walk into key and value access and owns the node iterator given to it. key()
    // refers to the key inside the list, so changing its order through that reference would break
    // later searches.
    class Iterator : public ZELKVIterator<K, V> {
    public:
        explicit Iterator(typename _Node::_Iterator* nodes) : m_nodes(nodes) {}
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;
        ~Iterator() override { delete m_nodes; }

        void reset() override {
            m_cache = nullptr;
            if (m_nodes)
                m_nodes->reset();
        }
        bool valid() override { return m_nodes && m_nodes->valid(); }
        bool next() override {
            // The cached node belongs to the old position; left in place, key() and value() would
            // go on answering the previous entry.
            m_cache = nullptr;
            return m_nodes && m_nodes->next();
        }
        K& key() override {
            if (!current())
                ZEL_THROW(ZELIllegalStateException, u"Cannot get key from iterator",
                          ZEL_SKIPLIST_OPERATION("Iterator::key"));
            return m_cache->key;
        }
        V& value() override {
            if (!current())
                ZEL_THROW(ZELIllegalStateException, u"Cannot get value from iterator",
                          ZEL_SKIPLIST_OPERATION("Iterator::value"));
            return m_cache->value;
        }

    protected:
        // For iterators that walk other iterators instead of nodes.
        Iterator() = default;

    private:
        // Fetches the node once per position for key() and value() to share. At the end it answers
        // null, which makes both of them throw.
        _Node* current() {
            if (!m_cache && valid())
                m_cache = m_nodes->get();
            return m_cache;
        }

        typename _Node::_Iterator* m_nodes = nullptr;
        _Node* m_cache = nullptr;
    };

    ZELSkipList() { _makeHeader(); }
    ZELSkipList(const ZELSkipList&) = delete;
    ZELSkipList& operator=(const ZELSkipList&) = delete;
    virtual ~ZELSkipList() { _freeNodes(); }

    virtual void clear() {
        _freeNodes();
        // Only here does the level limit shrink; erase leaves it as it is.
        m_levelLimit = kInitialLevelLimit;
        m_level = 0;
        m_size = 0;
        _makeHeader();
    }

    virtual uint32_t size() const { return m_size; }

    // A new iterator starting at the entry with exactly this key; exhausted
    // when there is none. Null when it cannot be allocated.
    virtual Iterator* iterator(const K& key) { return _makeIterator(_search(key)); }

    virtual Iterator* iterator() { return _makeIterator(m_header->forward[0]); }

    // The pointer leads into the node, so it holds until that entry is erased or the list is
    // cleared. Null means the key is absent.
    virtual V* find(const K& key) {
        _Node* node = _search(key);
        return node ? &node->value : nullptr;
    }

    // The index is a position in key order from 0, reached by walking level 0. Visiting a long
    // list by index therefore takes quadratic time; an iterator or forEach does it in one pass.
    virtual K& key(uint64_t index) {
        return _nodeAt(index, ZEL_SKIPLIST_OPERATION("key"))->key;
    }

    virtual V& value(uint64_t index) {
        return _nodeAt(index, ZEL_SKIPLIST_OPERATION("value"))->value;
    }

    virtual bool erase(const K& key) {
        // `key` may refer to the key of the very node being erased, because it is not read again
        // after this search.
        _Node* node = _search(key);
        if (!node)
            return false;
        // With a node of level 2 in a list whose top level is 4, links 0 to 2 are led around it;
        // levels 3 and 4 already pass over it.
        for (uint16_t i = 0; i <= node->level && i <= m_level; ++i) {
            if (m_update[i]->forward[i] != node)
                break;
            m_update[i]->forward[i] = node->forward[i];
        }
        // Erasing the tallest node can leave upper levels empty, and dropping them spares later
        // searches the descent. Level 0 stays even when the list is empty.
        while (m_level > 0 && m_header->forward[m_level] == nullptr)
            --m_level;
        --m_size;
        delete node;
        return true;
    }

    // Answers true when a new entry was added. An existing key keeps its
    // entry; with `replace` its key and value are overwritten.
    virtual bool insert(const K& key, const V& value, bool replace) {
        // Has to run before the links are set, since it fills m_update for levels 0 to m_level.
        if (_Node* existing = _search(key)) {
            if (replace) {
                existing->key = key;
                existing->value = value;
            }
            return false;
        }
        if (m_size == UINT32_MAX)
            ZEL_THROW(ZELOverflowException, u"List is full", ZEL_SKIPLIST_OPERATION("insert"));
        uint16_t level = _randomLevel();
        // The limit stays above the tallest level drawn: level 6 under a limit of 5 makes it 7, so
        // a later draw may reach 8.
        if (level >= m_levelLimit)
            m_levelLimit = level + 1;
        // _search leaves the entries above m_level null. When the top goes from 1 to 3, entries 2
        // and 3 get the header, as the new node is the first one on those levels.
        if (level > m_level) {
            for (uint16_t i = m_level + 1; i <= level; ++i)
                m_update[i] = m_header;
            m_level = level;
        }
        // No link has changed yet, so a failed allocation leaves the chain whole. The raised
        // m_level then only adds empty levels, which a search passes straight through.
        _Node* node = _makeNode(key, value, level, ZEL_SKIPLIST_OPERATION("insert"));
        for (uint16_t i = 0; i <= level; ++i) {
            // The new node takes the successor before its predecessor is redirected; the other way
            // round, the rest of the chain would be lost.
            node->forward[i] = m_update[i]->forward[i];
            m_update[i]->forward[i] = node;
        }
        ++m_size;
        return true;
    }

    // Calls f(key, value) for every entry in key order, allocating nothing.
    template <typename F>
    void forEach(F f) {
        // The next link is read after f returns, so f must not erase the entry it is given.
        for (_Node* node = m_header ? m_header->forward[0] : nullptr; node; node = node->forward[0])
            f(node->key, node->value);
    }

    uint16_t topLevel() const { return m_level; }
    uint16_t levelLimit() const { return m_levelLimit; }

protected:
    // Records in the update vector, for each level, the last node whose key
    // is less than `key`; answers the node with an equal key or null.
    _Node* _search(const K& key) {
        for (auto& entry : m_update)
            entry = nullptr;
        _Node* x = m_header;
        _Node* notLess = nullptr; // already compared at a higher level
        // Say level 2 links 10 and 30, lower levels link 10, 20 and 30, and the key is 25. Level 2
        // stops at 10 and notes 30 as not less; level 1 moves on to 20 and meets 30 again without
        // comparing. The vector ends as 20, 20, 10 from level 0 up, and the candidate is 30.
        for (int i = m_level; i >= 0; --i) {
            while (x->forward[i] && x->forward[i] != notLess && m_less(x->forward[i]->key, key))
                x = x->forward[i];
            notLess = x->forward[i];
            m_update[i] = x;
        }
        _Node* candidate = x->forward[0];
        // The candidate is the first node not less than the key, so Equal and Less must agree with
        // each other or duplicates could get in.
        return candidate && m_equal(candidate->key, key) ? candidate : nullptr;
    }

private:
    static _Node* _makeNode(const K& key, const V& value, uint16_t level, const char* function) {
        _Node* node = new (std::nothrow) _Node(key, value, level);
        if (!node)
            throw ZELMemoryException(u"Failed to allocate node", function, ZEL_WFILE, __LINE__);
        // The empty parentheses zero the links, and null is what marks the end of a level.
        node->forward = new (std::nothrow) _Node*[level + 1]();
        if (!node->forward) {
            delete node;
            throw ZELMemoryException(u"Failed to allocate array", function, ZEL_WFILE, __LINE__);
        }
        return node;
    }

    void _makeHeader() {
        // The header has its 32 links from the start, so the top level can rise without
        // reallocating it. Its key is never compared, because searches look only at the nodes
        // after it.
        _Node* header = new (std::nothrow) _Node(Empty()(), V(), kLinkCount - 1);
        if (header)
            header->forward = new (std::nothrow) _Node*[kLinkCount]();
        if (!header || !header->forward) {
            delete header;
            m_header = nullptr;
            ZEL_THROW(ZELMemoryException, u"Failed to allocate header node",
                      ZEL_SKIPLIST_OPERATION("clear"));
        }
        m_header = header;
    }

    void _freeNodes() {
        if (!m_header)
            return;
        _Node* node = m_header->forward[0];
        while (node) {
            // Read before the delete, which frees the link array as well.
            _Node* next = node->forward[0];
            delete node;
            node = next;
        }
        delete m_header;
        m_header = nullptr;
    }

    Iterator* _makeIterator(_Node* first) {
        auto* nodes = new (std::nothrow) typename _Node::_Iterator(first);
        if (!nodes)
            return nullptr;
        auto* it = new (std::nothrow) Iterator(nodes);
        // The node iterator has no owner until Iterator takes it, so it is freed here if that
        // allocation fails.
        if (!it)
            delete nodes;
        return it;
    }

    _Node* _nodeAt(uint64_t index, const char* function) {
        // An empty list refuses any index, so the walk below starts on a real node.
        if (index >= m_size)
            throw ZELOverflowException(u"Index exceeds list size", function, ZEL_WFILE, __LINE__);
        _Node* node = m_header->forward[0];
        for (uint64_t i = 0; i < index; ++i)
            node = node->forward[0];
        return node;
    }

    // A level from 1 to 31, each further level with probability 1/2 and at
    // most one above the level limit. Each list type has its own generator
    // per thread, so that the process-wide C generator is left alone.
    uint16_t _randomLevel() {
        uint16_t level = 1;
        // Under a limit of 5, a run of set bits stops at level 6. The cap of 31 is the header's
        // last link.
        while (_drawBit() && level <= m_levelLimit && level < kLinkCount - 1)
            ++level;
        return level;
    }

    static bool _drawBit() {
        thread_local uint64_t state = _seed();
        // These steps never turn a nonzero state into zero, but zero would stay zero and give each
        // node level 1. That is why _seed must not answer zero.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (state >> 63) != 0;
    }

    static uint64_t _seed() {
        uint64_t x = static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        return x ? x : 0x2545F4914F6CDD1Dull;
    }

    _Node* m_header = nullptr;
    _Node* m_update[kLinkCount] = {};
    uint16_t m_levelLimit = kInitialLevelLimit;
    // Highest level in use, kept below m_levelLimit.
    uint16_t m_level = 0;
    uint32_t m_size = 0;
    Equal m_equal;
    Less m_less;
};

} // namespace ZELCore
