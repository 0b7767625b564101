/*
 * Tests a reference-counted hash table whose stored values keep one reference that the table owns.
 * Each test counts live objects in g_live, which SetUp resets and TearDown expects back at zero. A
 * look-up either lends its value or returns it with an added reference. A one-entry cache must
 * never survive a change to the table. Keys can be enums, negative ints or pointers. A randomized
 * run compares the table with std::unordered_multimap, for some seeds with allocation failures
 * injected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <unordered_map>
#include <vector>

#include "common/text/ref_hash_table.h"
#include "native/model/interf.h"
#include "tests/common/xmalloc_failures.h"

namespace {

// Number of Items constructed and not yet destroyed; a double release drives it below the model's
// size, and a leak leaves it above zero.
int g_live = 0;

// A driver object counted through CInterf: destroyed when its last reference
// goes, so a stale pointer in the table's cache is a use after free.
class Item : public CInterf
{
public:
    explicit Item(int id) : m_id(id) { ++g_live; }
    ~Item() override { --g_live; }
    // Identifies an Item in assertions, apart from the key it is stored under.
    int m_id;
};

// The driver's table objects count through their own operations.
class TableObject
{
public:
    void AddRef() { ++m_internal; }
    int nRelease()
    {
        // Deletes only when both counts are zero: with internal 2 and external 1, a release leaves
        // internal 1 and the object alive.
        if (--m_internal == 0 && m_external == 0) {
            delete this;
            return 0;
        }
        return m_internal;
    }
    // References taken through the table's hooks.
    int m_internal = 0;
    // Nonzero while the host holds the object, which keeps it alive at an internal count of zero.
    int m_external = 0;
};

// Two enumerators with distinct values, so a look-up by KIND_A must not find the entry stored
// under KIND_B.
enum eKind { KIND_A = 3, KIND_B = 40 };

}  // namespace

// Makes the table count TableObject references through its own AddRef and nRelease, ignoring
// nRelease's result.
template <>
struct CRefHooks<TableObject>
{
    static void AddRef(TableObject* p) { p->AddRef(); }
    static void Release(TableObject* p) { p->nRelease(); }
};

namespace {

using Registry = CRefHashTable<int, Item*>;

// Takes one reference and hands it to the table, which keeps it as the value's only reference.
Item* NewHeld(Registry& t, int key, int id)
{
    auto* p = new Item(id);
    Registry::_AddRef(p);
    EXPECT_EQ(1, t.bAddElement(key, p));
    return p;
}

// Returns the id stored under key, or -1 when the key is absent, giving back the reference the
// look-up took so the count is unchanged.
int Lookup(Registry& t, int key)
{
    Item* p = nullptr;
    if (!t.bGetElementRef(key, &p)) return -1;
    const int id = p->m_id;
    Registry::_Release(p);
    return id;
}

class RefHashTable : public ::testing::Test
{
protected:
    void SetUp() override { g_live = 0; }
    void TearDown() override { EXPECT_EQ(0, g_live); }
};

TEST_F(RefHashTable, LookupsAddAReferenceAndTheDestructorReleasesEveryValue)
{
    {
        Registry t;
        Item* a = NewHeld(t, 1, 100);
        NewHeld(t, 2, 200);
        Item* got = nullptr;
        ASSERT_EQ(1, t.bGetElementRef(1, &got));
        EXPECT_EQ(a, got);
        // The table's reference plus the look-up's.
        EXPECT_EQ(2u, a->m_dwRefCount);
        // A cached answer still adds a reference: three.
        ASSERT_EQ(1, t.bGetElementRef(1, &got));  // from the cache
        EXPECT_EQ(3u, a->m_dwRefCount);
        // The two references the look-ups took; given back through both
        // pointers, which g++ cannot tell stand for one object that the
        // first release leaves alive.
        Registry::_Release(got);
        Registry::_Release(a);
        // The plain look-up changes no count.
        ASSERT_EQ(1, t.bGetElement(1, &got));
        // Only the table's reference remains.
        EXPECT_EQ(1u, a->m_dwRefCount);
        // An absent key returns 0.
        EXPECT_EQ(0, t.bGetElementRef(3, &got));
        EXPECT_EQ(2, g_live);
    }
    // Both Items are gone, so the destructor released each stored value once.
    EXPECT_EQ(0, g_live);
}

// Every change of the table clears the one-entry cache: a stale entry would
// hand back a destroyed object (AddressSanitizer reports the use) or hide a
// newer one.
TEST_F(RefHashTable, CacheNeverOutlivesAChange)
{
    // Each change runs after key 5 is cached; expected is what Lookup(key) must then return.
    struct Case { const char* what; void (*change)(Registry&); int key; int expected; };
    const Case cases[] = {
        {"removal", [](Registry& t) {
             Item* p = nullptr;
             // Removal hands back the table's reference, and releasing it destroys the Item.
             ASSERT_EQ(1, t.bDeleteElement(5, &p));
             Registry::_Release(p);
         }, 5, -1},
        {"walk removal", [](Registry& t) {
             // Walking with the remove flag set hands each element out with the table's reference.
             unsigned c = 0;
             Item* p;
             int k;
             while (t.bParseTable(&c, 1, &p, &k)) Registry::_Release(p);
         }, 5, -1},
        {"DeleteAll", [](Registry& t) {
             // This walk keeps the entries but releases every value, because DeleteAll clears
             // entries without releasing them, as case 7 of the random test also relies on.
             unsigned c = 0;
             Item* p;
             int k;
             while (t.bParseTable(&c, 0, &p, &k)) Registry::_Release(p);
             t.DeleteAll(7);
         }, 5, -1},
        {"parse-set value", [](Registry& t) {
             unsigned c = 0;
             Item* p;
             int k;
             // Stops with the cursor on key 5, and StopParsing leaves c addressing that entry for
             // the parse-set call.
             while (t.bParseTable(&c, 0, &p, &k) && k != 5) {}
             t.StopParsing();
             auto* fresh = new Item(555);
             Registry::_AddRef(fresh);
             void* previous;
             // The old value comes back through previous with the table's reference; releasing it
             // destroys Item 50, so key 5 now yields 555.
             ASSERT_EQ(1, t.bParseSetElement(c, fresh, &previous));
             Registry::_Release(static_cast<Item*>(previous));
         }, 5, 555},
        {"parse-set key", [](Registry& t) {
             unsigned c = 0;
             Item* p;
             int k;
             while (t.bParseTable(&c, 0, &p, &k) && k != 5) {}
             t.StopParsing();
             // Re-keys the entry at the cursor, so key 5 must no longer find it even though it was
             // cached.
             ASSERT_EQ(1, t.bParseSetKey(c, Registry::_pDeCle(5 + 17), nullptr));  // same bucket
         }, 5, -1},
        {"newer duplicate", [](Registry& t) {
             // A second value under key 5: the look-up must return the newer one, 77, and not the
             // cached 50.
             NewHeld(t, 5, 77);
         }, 5, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // A fresh table for each case, with a neighbour key 4 in it.
            Registry t;
            NewHeld(t, 4, 40);
            NewHeld(t, 5, 50);
            ASSERT_EQ(50, Lookup(t, 5));  // now cached
            c.change(t);
            EXPECT_EQ(c.expected, Lookup(t, c.key));
        }
        EXPECT_EQ(0, g_live);
    }
}

TEST_F(RefHashTable, KeysOfEveryKind)
{
    {
        CRefHashTable<eKind, Item*> byKind;
        auto* a = new Item(1);
        CRefHashTable<eKind, Item*>::_AddRef(a);
        byKind.bAddElement(KIND_B, a);
        Item* got = nullptr;
        eKind stored = KIND_A;
        // The optional third argument receives the stored key; starting it at KIND_A shows that it
        // was written.
        ASSERT_EQ(1, byKind.bGetElement(KIND_B, &got, &stored));
        EXPECT_EQ(KIND_B, stored);
        EXPECT_EQ(0, byKind.bGetElement(KIND_A, &got));

        Registry negative;
        NewHeld(negative, -7, 70);
        int k = 0;
        Item* p = nullptr;
        // Removal also reports the stored key, and negative keys hash like any other.
        ASSERT_EQ(1, negative.bDeleteElement(-7, &p, &k));
        EXPECT_EQ(-7, k);
        Registry::_Release(p);

        // A set of objects: key and value are the same pointer.
        CNARefHashTable<TableObject*, TableObject*> set;
        auto* o = new TableObject;
        o->m_external = 1;  // the host still holds it
        // Internal count 1: the set's reference.
        CNARefHashTable<TableObject*, TableObject*>::_AddRef(o);
        set.bAddElement(o, o);
        TableObject* same = nullptr;
        ASSERT_EQ(1, set.bGetElementRef(o, &same));
        EXPECT_EQ(o, same);
        // The set's reference plus the look-up's.
        EXPECT_EQ(2, o->m_internal);
        CNARefHashTable<TableObject*, TableObject*>::_Release(same);
        EXPECT_EQ(1u, set.dwGetNumElement());
        {
            // The set's destruction drops its own reference only.
            CNARefHashTable<TableObject*, TableObject*> other;
            // A second table takes its own reference, so internal becomes 2, and its destruction
            // drops it back to 1.
            CNARefHashTable<TableObject*, TableObject*>::_AddRef(o);
            other.bAddElement(o, o);
        }
        EXPECT_EQ(1, o->m_internal);
        // With the host gone, the set's destruction at the end of the scope brings internal to 0
        // and deletes o.
        o->m_external = 0;
    }
    EXPECT_EQ(0, g_live);
}

// Random additions, removals, cached look-ups, walks that remove, parse-set
// operations, and look-ups and removals of one value among a key's
// duplicates against std::unordered_multimap, with the references counted:
// at the end every object was destroyed exactly once.
TEST_F(RefHashTable, MatchesAMultimapWithCountedValues)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        vxtest::XmallocFailures failures;
        {
            Registry t;
            // From seed 3 on, injected failures can make bAddElement return 0; the Item's
            // reference is then given back and the model is left unchanged.
            if (seed >= 3) failures.FailRandomly(0.15, seed);
            std::mt19937 rng(seed);
            auto pick = [&](unsigned n) { return static_cast<int>(rng() % n); };
            std::unordered_multimap<int, Item*> model;
            int nextId = 1;
            // Finds the model entry under k holding exactly pointer p, since a key may hold
            // several values.
            auto inModel = [&](int k, Item* p) {
                auto r = model.equal_range(k);
                for (auto it = r.first; it != r.second; ++it)
                    if (it->second == p) return it;
                return model.end();
            };
            for (int step = 0; step < 4000; ++step) {
                // Keys from -10 to 49: sixty values over 4000 steps give many duplicates and
                // negative keys.
                const int k = pick(60) - 10;
                // Ten choices: 0–1 add, 2 remove, 3–4 look up, 5 walk, 6 replace, 7 rare clear, 8
                // remove by value, 9 find by predicate.
                switch (pick(10)) {
                case 0:
                case 1: {
                    auto* p = new Item(nextId++);
                    Registry::_AddRef(p);
                    if (t.bAddElement(k, p))
                        model.emplace(k, p);
                    else
                        Registry::_Release(p);
                    break;
                }
                case 2: {
                    Item* p = nullptr;
                    int sk = 0;
                    const int ok = t.bDeleteElement(k, &p, &sk);
                    // Succeeds exactly when the model holds the key; which duplicate goes is
                    // checked only to be one of the key's values.
                    ASSERT_EQ(model.count(k) > 0 ? 1 : 0, ok);
                    if (ok) {
                        ASSERT_EQ(k, sk);
                        auto it = inModel(k, p);
                        ASSERT_NE(model.end(), it);
                        model.erase(it);
                        Registry::_Release(p);
                    }
                    break;
                }
                case 3:
                case 4: {
                    Item* p = nullptr;
                    const int ok = t.bGetElementRef(k, &p);
                    ASSERT_EQ(model.count(k) > 0 ? 1 : 0, ok);
                    if (ok) {
                        ASSERT_NE(model.end(), inModel(k, p));
                        // At least the table's reference plus the look-up's.
                        ASSERT_GE(p->m_dwRefCount, 2u);
                        Registry::_Release(p);
                    }
                    break;
                }
                case 5: {
                    // A walk that removes some elements and looks others up meanwhile.
                    unsigned c = 0;
                    Item* p;
                    int sk;
                    while (true) {
                        // Removes about one element in four during the walk.
                        const int remove = pick(4) == 0;
                        if (!t.bParseTable(&c, remove, &p, &sk)) break;
                        auto it = inModel(sk, p);
                        ASSERT_NE(model.end(), it);
                        if (remove) {
                            model.erase(it);
                            Registry::_Release(p);
                        }
                        if (pick(5) == 0) {
                            Item* q = nullptr;
                            const int ok = t.bGetElementRef(sk, &q);
                            // A removal earlier in the walk may have emptied the key, or its
                            // duplicates may still answer.
                            ASSERT_EQ(model.count(sk) > 0 ? 1 : 0, ok);
                            if (ok) {
                                ASSERT_NE(model.end(), inModel(sk, q));
                                Registry::_Release(q);
                            }
                        }
                    }
                    break;
                }
                case 6: {
                    // Replace a value in place during a walk.
                    unsigned c = 0;
                    Item* p;
                    int sk;
                    if (t.bParseTable(&c, 0, &p, &sk)) {
                        auto* fresh = new Item(nextId++);
                        Registry::_AddRef(fresh);
                        void* previous = nullptr;
                        ASSERT_EQ(1, t.bParseSetElement(c, fresh, &previous));
                        // The replaced value is the one the walk just returned, still holding the
                        // table's reference, which the release below gives back.
                        ASSERT_EQ(p, previous);
                        inModel(sk, p)->second = fresh;
                        Registry::_Release(p);
                        t.StopParsing();
                    }
                    break;
                }
                case 8: {
                    // One of the key's values, or one it does not hold.
                    auto r = model.equal_range(k);
                    const auto n = static_cast<unsigned>(std::distance(r.first, r.second));
                    Item* p = nullptr;
                    // Three times in four, one of the key's values; otherwise any value in the
                    // model, which may belong to another key, and then removal must fail.
                    if (n > 0 && pick(4) != 0) {
                        auto it = r.first;
                        std::advance(it, pick(n));
                        p = it->second;
                    } else if (!model.empty()) {
                        p = model.begin()->second;
                    }
                    if (p == nullptr) break;
                    const auto it = inModel(k, p);
                    ASSERT_EQ(it != model.end() ? 1 : 0, t.bDeleteElementValue(k, p));
                    if (it != model.end()) {
                        model.erase(it);
                        Registry::_Release(p);
                    }
                    // Whatever happened, the pair is gone from both.
                    ASSERT_EQ(model.end(), inModel(k, p));
                    break;
                }
                case 9: {
                    // The key's values of one parity of id.
                    const int parity = pick(2);
                    Item* p = nullptr;
                    const int ok = t.bFindElement(k, [&](Item* q) { return q->m_id % 2 == parity; }, &p);
                    auto r = model.equal_range(k);
                    const bool bAny =
                        std::any_of(r.first, r.second, [&](const auto& e) { return e.second->m_id % 2 == parity; });
                    ASSERT_EQ(bAny ? 1 : 0, ok);
                    if (ok) {
                        ASSERT_NE(model.end(), inModel(k, p));
                        ASSERT_EQ(parity, p->m_id % 2);
                        // The predicate look-up lends the value: only the table's reference
                        // remains.
                        ASSERT_EQ(1u, p->m_dwRefCount) << "no count changed";
                    }
                    break;
                }
                case 7:
                    // About one time in thirty, all references are released first, since DeleteAll
                    // does not release them.
                    if (pick(30) == 0) {
                        for (auto& e : model) Registry::_Release(e.second);
                        model.clear();
                        t.DeleteAll(static_cast<unsigned>(pick(100)));
                    }
                    break;
                }
                // After every step the sizes match, and every failed add or removed value has been
                // destroyed.
                ASSERT_EQ(model.size(), t.dwGetNumElement()) << "step " << step;
                ASSERT_EQ(static_cast<int>(model.size()), g_live) << "step " << step;
            }
        }
        EXPECT_EQ(0, g_live);
    }
}

}  // namespace
