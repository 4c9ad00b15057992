/*
 * Checks the skip list, its text-keyed and chained forms, the ordered set and a growable iterator.
 * The largest test drives a list and a std::map with the same random operations and compares them
 * as it goes; the others use a few entries to pin down single rules. The iterator() calls return
 * raw pointers that the caller must delete, so the tests hold them in unique_ptr.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "ExpectZELThrow.h"
#include "zelcore/ZELBasicIteratorImpl.h"
#include "zelcore/ZELChainedSkipList.h"
#include "zelcore/ZELKeySkipLists.h"
#include "zelcore/ZELSortedList.h"

using namespace ZELCore;

namespace {

using IntList = ZELSkipList<int, int, tZELCompareEqual<int>, tZELCompareLess<int>,
                            tZELDefinedEmpty<int>>;

// Takes ownership of the new iterator, so the list must outlive the returned pointer's use.
template <typename L>
std::unique_ptr<typename L::Iterator> iterate(L& list) {
    return std::unique_ptr<typename L::Iterator>(list.iterator());
}

// Every key of the list in iteration order, checked against key(i).
std::vector<int> keys(IntList& list) {
    std::vector<int> out;
    auto it = iterate(list);
    for (; it->valid(); it->next())
        out.push_back(it->key());
    return out;
}

// The operation name spells out the list's template arguments (the
// compiler chooses the spacing of nested brackets).
bool namesIntList(const std::string& function, const std::string& operation) {
    std::string compact;
    for (char c : function)
        if (c != ' ')
            compact += c;
    return compact ==
           "ZELCore::ZELSkipList<int,int,ZELCore::tZELCompareEqual<int>,ZELCore::tZELCompareLess<"
           "int>,ZELCore::tZELDefinedEmpty<int>>" + operation;
}

} // namespace

TEST(ZELSkipList, MatchesAMapUnderRandomInsertsAndErases) {
    IntList list;
    std::map<int, int> reference;
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 random(1234);
    // There are 3001 possible keys for 20000 rounds, so inserts often meet an existing key and
    // erases often find one.
    std::uniform_int_distribution<int> keyOf(0, 3000);
    for (int round = 0; round < 20000; ++round) {
        int key = keyOf(random);
        int value = int(random());
        // Inserts get two cases out of four and erases one, which lets the list fill up over the
        // rounds.
        switch (random() % 4) {
        case 0:
        case 1: {
            bool replace = random() % 2;
            bool added = list.insert(key, value, replace);
            // Looked up before the map is changed, so it still shows whether the key was there.
            // The result of insert() must agree with that whether or not replacing was asked for.
            auto found = reference.find(key);
            EXPECT_EQ(added, found == reference.end());
            if (found == reference.end())
                reference[key] = value;
            else if (replace)
                found->second = value;
            break;
        }
        case 2:
            EXPECT_EQ(list.erase(key), reference.erase(key) == 1);
            break;
        default: {
            int* found = list.find(key);
            auto expected = reference.find(key);
            // A fatal check, because the value comparison below dereferences both results and
            // needs them to agree.
            ASSERT_EQ(found != nullptr, expected != reference.end());
            if (found) {
                EXPECT_EQ(*found, expected->second);
            }
        }
        }
    }
    ASSERT_EQ(list.size(), reference.size());
    std::vector<int> expected;
    for (auto& entry : reference)
        expected.push_back(entry.first);
    EXPECT_EQ(keys(list), expected);
    // Index access follows key order: index 0 is the smallest key and the last index the largest.
    EXPECT_EQ(list.key(0), reference.begin()->first);
    EXPECT_EQ(list.value(list.size() - 1), reference.rbegin()->second);
    EXPECT_GT(list.levelLimit(), IntList::kInitialLevelLimit); // grew with the list

    // Erase everything, which unlinks nodes at every level they reach.
    for (auto& entry : reference)
        ASSERT_TRUE(list.erase(entry.first));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.topLevel(), 0);
    EXPECT_FALSE(iterate(list)->valid());
}

TEST(ZELSkipList, InsertOfAnExistingKeyKeepsOrReplaces) {
    IntList list;
    EXPECT_TRUE(list.insert(7, 1, false));
    EXPECT_FALSE(list.insert(7, 2, false));
    EXPECT_EQ(*list.find(7), 1);
    // Replacing also returns false: the result says whether an entry was added, not whether the
    // value changed.
    EXPECT_FALSE(list.insert(7, 3, true));
    EXPECT_EQ(*list.find(7), 3);
    EXPECT_EQ(list.size(), 1u);
}

TEST(ZELSkipList, IndexAccessChecksTheIndex) {
    IntList list;
    list.insert(5, 50, false);
    list.insert(2, 20, false);
    // Key 2 was inserted second but sorts first, so it sits at index 0 and key 5 at index 1.
    EXPECT_EQ(list.key(0), 2);
    EXPECT_EQ(list.value(1), 50);
    // The size itself is the first index out of range.
    EXPECT_THROW(list.key(list.size()), ZELOverflowException);
    try {
        // Caught by hand because the function name needs the spacing-tolerant comparison. FAIL()
        // is reached only if nothing is thrown.
        list.value(2);
        FAIL();
    } catch (const ZELOverflowException& e) {
        EXPECT_EQ(std::u16string(e.message()), u"Index exceeds list size");
        EXPECT_TRUE(namesIntList(e.function(), "::value")) << e.function();
    }
}

TEST(ZELSkipList, ErasingTheOnlyEntryEmptiesTheList) {
    IntList list;
    list.insert(1, 1, false);
    EXPECT_TRUE(list.erase(1));
    EXPECT_FALSE(list.erase(1));
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.topLevel(), 0);
    EXPECT_FALSE(iterate(list)->valid());
    // A list emptied by erase() must accept new entries. clear() then also puts the level limit
    // back to its initial value.
    list.insert(3, 3, false);
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.levelLimit(), IntList::kInitialLevelLimit);
    EXPECT_EQ(list.find(3), nullptr);
}

TEST(ZELSkipList, KeyedIteratorsStartAtThatKeyOnly) {
    IntList list;
    for (int k : {10, 20, 30})
        list.insert(k, k * 10, false);
    std::unique_ptr<IntList::Iterator> at20(list.iterator(20));
    ASSERT_TRUE(at20->valid());
    EXPECT_EQ(at20->key(), 20);
    // The given key is only the starting point: the walk goes on to 30 and then ends.
    EXPECT_TRUE(at20->next());
    EXPECT_EQ(at20->value(), 300);
    EXPECT_FALSE(at20->next());
    // Goes back to the key the iterator was made for, not to the first entry of the list.
    at20->reset();
    EXPECT_EQ(at20->key(), 20);

    // There is no rounding up to 30: a key that is not in the list gives an iterator that is
    // invalid from the start, not a null pointer.
    std::unique_ptr<IntList::Iterator> between(list.iterator(25));
    EXPECT_FALSE(between->valid());
    try {
        between->key();
        FAIL();
    } catch (const ZELIllegalStateException& e) {
        EXPECT_EQ(std::u16string(e.message()), u"Cannot get key from iterator");
        EXPECT_TRUE(namesIntList(e.function(), "::Iterator::key")) << e.function();
    }
    EXPECT_THROW(between->value(), ZELIllegalStateException);
}

TEST(ZELWCharKeySkipList, OrdersByCodeUnitAndComparesText) {
    ZELWCharKeySkipList<int> list;
    // The code unit of 'B' is 0x42 and that of 'a' is 0x61, so "B" comes first although the
    // alphabet says otherwise.
    const char16_t lower[] = u"a";
    const char16_t upper[] = u"B";
    list.insert(lower, 1, false);
    list.insert(upper, 2, false);
    EXPECT_EQ(std::u16string(list.key(0)), u"B");
    const char16_t other[] = u"a"; // equal text at another address
    ASSERT_NE(list.find(other), nullptr);
    EXPECT_EQ(*list.find(other), 1);
    EXPECT_EQ(list.find(u"c"), nullptr);
}

TEST(ZELStringKeySkipList, CopiesItsKeys) {
    ZELStringKeySkipList<int> list;
    {
        ZELString key("section");
        // The key object is destroyed at the end of this block, so the later lookup works only if
        // the list keeps the text itself.
        list.insert(key, 4, false);
    }
    EXPECT_EQ(*list.find(ZELString("section")), 4);
    list.insert(ZELString(), 0, false); // the empty key sorts first
    EXPECT_TRUE(list.key(0).empty());
}

TEST(ZELSortedList, IsAnOrderedSet) {
    ZELSortedList<int, tZELCompareEqual<int>, tZELCompareLess<int>, tZELDefinedEmpty<int>> set;
    // The second 3 is a duplicate and adds nothing, which leaves three elements.
    for (int v : {3, 1, 2, 3})
        set.insert(v, false);
    EXPECT_EQ(set.size(), 3u);
    EXPECT_TRUE(set.contains(2));
    EXPECT_TRUE(set.erase(2));
    EXPECT_FALSE(set.contains(2));
    std::vector<int> seen;
    std::unique_ptr<decltype(set)::Iterator> it(set.iterator());
    for (; it->valid(); it->next())
        seen.push_back(it->get());
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST(ZELStringKeyChainedSkipList, WalksAllChainsInKeyOrder) {
    ZELStringKeyChainedSkipList<int> props;
    EXPECT_TRUE(props.insert("b", "y", 4, false));
    EXPECT_TRUE(props.insert("a", "z", 2, false));
    EXPECT_TRUE(props.insert("a", "x", 1, false));
    EXPECT_TRUE(props.insert("c", "w", 9, false));
    // As in the plain list, replacing the value of an existing pair returns false.
    EXPECT_FALSE(props.insert("a", "x", 5, true));
    EXPECT_EQ(*props.find("a", "x"), 5);
    EXPECT_EQ(props.find("a", "q"), nullptr);
    EXPECT_EQ(props.find("q", "x"), nullptr);
    EXPECT_EQ(props.size(), 4u);
    EXPECT_EQ(props.size("a"), 2u);
    EXPECT_EQ(props.size("nothing"), 0u);

    EXPECT_TRUE(props.erase("b", "y")); // leaves an empty chain behind
    std::unique_ptr<ZELStringKeyChainedSkipList<int>::Iterator> it(props.iterator());
    std::string seen;
    // The walk goes by chain name first and by key within a chain, so "w" of chain "c" comes last
    // although it sorts before "x". The emptied chain "b" must be stepped over, not taken for the
    // end.
    for (; it->valid(); it->next())
        seen += it->key().toUTF8() + "=" + std::to_string(it->value()) + " ";
    EXPECT_EQ(seen, "x=5 z=2 w=9 ");
    // Past the end this iterator throws ZELDoesNotExistException, where the plain list's iterator
    // throws ZELIllegalStateException.
    EXPECT_THROW(it->key(), ZELDoesNotExistException);
    it->reset();
    ASSERT_TRUE(it->valid());
    EXPECT_EQ(it->key().toUTF8(), "x");

    std::unique_ptr<ZELStringKeyChainedSkipList<int>::Iterator> one(props.iterator("a", "z"));
    ASSERT_TRUE(one->valid());
    EXPECT_EQ(one->value(), 2);
    // An iterator made for one chain stops at the end of that chain and does not run on into "c".
    EXPECT_FALSE(one->next());
    // An unknown chain gives a null pointer, so callers must test the pointer before calling
    // valid().
    EXPECT_EQ(props.iterator("missing"), nullptr);

    // Removes the chain with both of its entries; of the four inserted, only "w" in chain "c"
    // remains.
    EXPECT_TRUE(props.erase("a"));
    EXPECT_FALSE(props.erase("a"));
    EXPECT_EQ(props.size(), 1u);
    props.clear();
    EXPECT_EQ(props.size(), 0u);
    // Without a chain name an iterator comes back even for an empty list, and it is simply not
    // valid.
    std::unique_ptr<ZELStringKeyChainedSkipList<int>::Iterator> none(props.iterator());
    EXPECT_FALSE(none->valid());
}

TEST(ZELBasicIteratorImpl, GrowsAndIteratesInInsertionOrder) {
    ZELBasicIteratorImpl<int> it;
    EXPECT_FALSE(it.valid());
    EXPECT_ZEL_THROW(it.get(), ZELDoesNotExistException, u"No element",
                     "ZELCore::ZELBasicIteratorImpl<int>::get");
    // Seventeen elements are one more than 16, which takes the capacity to 32.
    int values[17];
    for (int i = 0; i < 17; ++i) {
        values[i] = 100 + i;
        // The iterator refers to the array element itself, so the array must stay in place while
        // the iterator is used.
        it.add(values[i]);
    }
    EXPECT_EQ(it.capacity(), 32u);
    int expected = 100;
    for (it.reset(); it.valid(); it.next())
        EXPECT_EQ(it.get(), expected++);
    // Seventeen steps from 100 end at 117, so no element was skipped or repeated.
    EXPECT_EQ(expected, 117);
    it.reset();
    it.get() = 7; // the element itself, not a copy
    EXPECT_EQ(values[0], 7);
}
