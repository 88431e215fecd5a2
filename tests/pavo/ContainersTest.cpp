/*
 * Exercises the core containers: the intrusive doubly linked IxList, the growable IxArray with its
 * growth rule and out-of-memory path, IxStringArray's sharing of reference-counted IxString data,
 * the IxRing action queue, and the IxInsertSorted and IxSplitChildren helpers. The list helper
 * walks from both ends, so every list check also checks the backward links. Arrays are copied into
 * std::vector for comparison. String sharing is observed through the shared data's reference
 * count, read by Refs.
 */
#include "Lib_cpp/core/Containers.h"

#include "Lib_cpp/core/Diag.h"
#include "tests/common/Sanitized.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list links the test's own objects through the IxListNode base. The nodes live on the stack,
// so the lists never free them.
struct Item : IxListNode {
    explicit Item(int v) : value(v) {}
    int value;
};

std::vector<int> Values(const IxList& list)
{
    std::vector<int> out;
    // The forward walk follows m_pNext from the head.
    for (IxListNode* n = list.Head(); n; n = n->m_pNext)
        out.push_back(static_cast<Item*>(n)->value);
    // The backward links must agree.
    std::vector<int> back;
    // The backward walk inserts at the front, so both vectors come out in head-to-tail order and
    // can be compared.
    for (IxListNode* n = list.Tail(); n; n = n->m_pPrev)
        back.insert(back.begin(), static_cast<Item*>(n)->value);
    EXPECT_EQ(out, back);
    return out;
}

template <class T> std::vector<T> Values(const IxArray<T>& a)
{
    // Copies the Count elements starting at Data.
    return std::vector<T>(a.Data(), a.Data() + a.Count());
}

LONG Refs(const IxString& s)
{
    // The count lives in the shared data, so it counts every IxString and array slot sharing that
    // text.
    return s.Data()->m_nRefs.load();
}

} // namespace

// ---------------------------------------------------------------------------
// IxList

TEST(IxList, PushesAndPopsAtBothEnds)
{
    Item a(1), b(2), c(3);
    IxList list;
    // Popping an empty list answers null, not a failure.
    EXPECT_EQ(list.PopFront(), nullptr);
    EXPECT_EQ(list.PopBack(), nullptr);

    list.PushBack(&b);
    list.PushFront(&a);
    list.PushBack(&c);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Count(), 3);

    EXPECT_EQ(list.PopFront(), &a);
    // A popped node's links are cleared, so it can be pushed onto a list again.
    EXPECT_EQ(a.m_pNext, nullptr);
    EXPECT_EQ(list.PopBack(), &c);
    EXPECT_EQ(c.m_pPrev, nullptr);
    EXPECT_EQ(list.PopBack(), &b);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(IxList, InsertBeforeAndAfter)
{
    struct Case {
        bool before;
        int position; // index of the position node, -1 for null
        std::vector<int> expected;
    };
    const Case cases[] = {
        {true, -1, {1, 2, 3, 9}},  // null position: at the tail
        {false, -1, {9, 1, 2, 3}}, // null position: at the head
        {true, 0, {9, 1, 2, 3}},   {true, 2, {1, 2, 9, 3}}, {false, 0, {1, 9, 2, 3}}, {false, 2, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        Item a(1), b(2), d(3), x(9);
        IxList list;
        list.PushBack(&a);
        list.PushBack(&b);
        list.PushBack(&d);
        // At picks the existing node the insertion is relative to.
        IxListNode* position = c.position < 0 ? nullptr : list.At(c.position);
        if (c.before)
            list.InsertBefore(position, &x);
        else
            list.InsertAfter(position, &x);
        EXPECT_EQ(Values(list), c.expected) << c.before << " " << c.position;
    }
}

TEST(IxList, IndexOfAtAndRemove)
{
    Item a(1), b(2), c(3), d(4), stray(5);
    IxList list;
    for (Item* i : {&a, &b, &c, &d})
        list.PushBack(i);
    EXPECT_EQ(list.IndexOf(&c), 2);
    // IndexOf a node not in the list answers the count, here 4, and not -1.
    EXPECT_EQ(list.IndexOf(&stray), 4);
    EXPECT_EQ(list.At(3), &d);
    // An index outside 0 to count minus 1, on either side, answers null.
    EXPECT_EQ(list.At(4), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);

    list.Remove(&b);
    // A removed node's links are cleared.
    EXPECT_EQ(b.m_pPrev, nullptr);
    EXPECT_EQ(b.m_pNext, nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 4}));
    list.Remove(&a);
    list.Remove(&d);
    // Removing a node that is not in the list changes nothing.
    list.Remove(&stray);
    EXPECT_EQ(Values(list), (std::vector<int>{3}));
    list.Remove(&c);
    EXPECT_TRUE(list.IsEmpty());
}

// ---------------------------------------------------------------------------
// IxArray

TEST(IxArray, GrowthRuleGivesTheNextMultipleOfTheStepAboveTheRequest)
{
    struct Case {
        int n, step, capacity;
    };
    // The capacity is (n / step + 1) * step. 8 with step 8 gives 16, and 5 with step 1 gives 6. A
    // request near INT_MAX would overflow, and the rule answers -1.
    const Case cases[] = {{0, 8, 8}, {1, 8, 8}, {7, 8, 8}, {8, 8, 16}, {9, 8, 16}, {5, 1, 6}, {0x7FFFFFFF, 8, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(IxGrowCapacity(c.n, c.step), c.capacity) << c.n << "/" << c.step;
}

TEST(IxArray, StepEightGrowsToSixteenForTheNinthElement)
{
    IxArray<int> a(8);
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(a.Add(i));
    EXPECT_EQ(a.Capacity(), 8);
    // The ninth element passes capacity 8, so the rule gives 16; the new slot comes back zeroed.
    int* slot = a.AppendSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, 0);
    EXPECT_EQ(a.Capacity(), 16);
    EXPECT_EQ(a.Count(), 9);
    // The new slots beyond the count are zeroed as well.
    for (int i = 9; i < 16; ++i)
        EXPECT_EQ(a.Data()[i], 0);
}

TEST(IxArray, ReserveGrowsOnlyBeyondTheCapacity)
{
    IxArray<short> a(4);
    // On an empty array with step 4, a request for 4 gives (4 / 4 + 1) * 4 = 8.
    EXPECT_NE(a.Reserve(4), nullptr);
    EXPECT_EQ(a.Capacity(), 8);
    short* data = a.Data();
    // 8 already fits in capacity 8, so the buffer and its address stay.
    EXPECT_EQ(a.Reserve(8), data);
    EXPECT_EQ(a.Capacity(), 8);
    // Grow(9) gives (9 / 4 + 1) * 4 = 12.
    EXPECT_NE(a.Grow(9), nullptr);
    EXPECT_EQ(a.Capacity(), 12);
}

TEST(IxArray, InsertGapMovesUpAndZeroes)
{
    IxArray<int> a;
    const int start[] = {1, 2, 3};
    ASSERT_TRUE(a.Insert(0, start, 3));
    // The gap's two slots are zeroed, and the returned pointer addresses them for filling.
    int* gap = a.InsertGap(1, 2);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 0, 0, 2, 3}));
    gap[0] = 7;
    const int more[] = {8, 9};
    ASSERT_TRUE(a.Insert(5, more, 2));
    EXPECT_EQ(Values(a), (std::vector<int>{1, 7, 0, 2, 3, 8, 9}));
    // From its own elements, even when the insertion reallocates.
    ASSERT_TRUE(a.Insert(0, a.Data() + 5, 2));
    EXPECT_EQ(Values(a), (std::vector<int>{8, 9, 1, 7, 0, 2, 3, 8, 9}));
    // Removing index 2 drops the 1. At count 8, index 8 is out of range and fails.
    EXPECT_TRUE(a.RemoveAt(2));
    EXPECT_FALSE(a.RemoveAt(8));
    EXPECT_EQ(Values(a), (std::vector<int>{8, 9, 7, 0, 2, 3, 8, 9}));
}

TEST(IxArray, MoveEntryShiftsTheEntriesBetween)
{
    const struct {
        int from, to;
        std::vector<int> after;
    } cases[] = {
        {1, 3, {0, 2, 3, 1, 4}},
        {3, 0, {3, 0, 1, 2, 4}},
        {1, 9, {0, 2, 3, 4, 1}}, // out of range: the last position
        {2, 2, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        IxArray<int> a;
        for (int i = 0; i < 5; ++i)
            a.Add(i);
        // The entry is taken out at from and put back at to, shifting the ones between. From 1 to
        // 3 turns 0 1 2 3 4 into 0 2 3 1 4, and a to past the end clamps to the last place.
        EXPECT_TRUE(a.MoveEntry(c.from, c.to));
        EXPECT_EQ(Values(a), c.after) << c.from << " -> " << c.to;
        // A from outside the range fails.
        EXPECT_FALSE(a.MoveEntry(5, 0));
    }
}

TEST(IxArray, FirstIndexOfValueAtAndFree)
{
    IxArray<int> a;
    // On an empty array, First answers a zero value, as out-of-range At does.
    EXPECT_EQ(a.First(), 0);
    EXPECT_EQ(a.IndexOfValue(4), -1);
    a.Add(5);
    a.Add(4);
    a.Add(4);
    EXPECT_EQ(a.First(), 5);
    EXPECT_EQ(a.IndexOfValue(4), 1);
    EXPECT_EQ(a.At(2), 4);
    EXPECT_EQ(a.At(3), 0);
    EXPECT_EQ(a.At(-1), 0);
    // Free gives back the buffer itself, not only the elements.
    a.Free();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(IxArray, MoveTransfersTheBuffer)
{
    IxArray<int> a;
    a.Add(1);
    IxArray<int> b(std::move(a));
    // The moved-from array holds no buffer.
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(Values(b), std::vector<int>{1});
    IxArray<int> c;
    c.Add(2);
    // Move assignment replaces c's own element.
    c = std::move(b);
    EXPECT_EQ(Values(c), std::vector<int>{1});
}

TEST(IxArray, FailedGrowthRecordsNoMemoryAndKeepsTheArray)
{
#ifdef WREN_TEST_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator aborts instead of returning null";
#else
    struct Record {
        // Each record is one MiB, so a few growths reach sizes the allocator must refuse.
        char bytes[1 << 20];
    };
    IxArray<Record> a;
    // The first slot gives capacity 8 under the default step, as checked below.
    ASSERT_NE(a.AppendSlot(), nullptr);
    a.Data()[0].bytes[0] = 42;
    Record* data = a.Data();
    IxSetLastError({0, 0});
    EXPECT_EQ(a.Reserve(1 << 30), nullptr); // a petabyte
    IxLastError error{};
    IxGetLastError(&error);
    EXPECT_EQ(error.kind, static_cast<DWORD>(IXERR_NOMEMORY));
    EXPECT_EQ(error.error, static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    // A failed growth leaves the old buffer, count, capacity and contents untouched.
    EXPECT_EQ(a.Data(), data);
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Capacity(), 8);
    EXPECT_EQ(a.Data()[0].bytes[0], 42);
#endif
}

// ---------------------------------------------------------------------------
// IxStringArray

TEST(IxStringArray, AddSharesAndAddTextCopies)
{
    IxString title(u"Title");
    IxStringArray a;
    // Add shares the string's data, so its count goes to 2.
    EXPECT_TRUE(a.Add(title));
    EXPECT_EQ(Refs(title), 2);
    WCHAR text[] = u"copy";
    EXPECT_TRUE(a.AddText(text));
    // Changing the source after AddText leaves the stored copy as "copy".
    text[0] = u'C';
    // A null text is stored as a null string with null data.
    EXPECT_TRUE(a.AddText(nullptr));
    EXPECT_TRUE(a.InsertText(0, u"first"));

    ASSERT_EQ(a.Count(), 4);
    EXPECT_EQ(std::u16string(a.TextAt(0)), u"first");
    EXPECT_EQ(a.At(1).Data(), title.Data());
    EXPECT_EQ(std::u16string(a[2].Text()), u"copy");
    EXPECT_EQ(a[3].Data(), nullptr);
    // An index past the count answers a null string, and TextAt answers an empty text for it.
    EXPECT_EQ(a.At(4).Data(), nullptr);
    EXPECT_EQ(std::u16string(a.TextAt(4)), u"");

    a.RemoveAll();
    EXPECT_EQ(a.Count(), 0);
    // RemoveAll drops the array's share of title.
    EXPECT_EQ(Refs(title), 1);
}

TEST(IxStringArray, SetAtGrowsWithNullStringsAndReplacesTheSlot)
{
    IxString one(u"one"), two(u"two");
    IxStringArray a(4);
    // Index 5 on an empty array grows it to 6, filling slots 0 to 4 with null strings.
    EXPECT_TRUE(a.SetAt(5, one));
    EXPECT_EQ(a.Count(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i].Data(), nullptr);
    EXPECT_EQ(Refs(one), 2);

    EXPECT_TRUE(a.SetAt(5, two));
    // Replacing the slot releases one and shares two.
    EXPECT_EQ(Refs(one), 1);
    EXPECT_EQ(Refs(two), 2);
    // A negative index fails and changes nothing.
    EXPECT_FALSE(a.SetAt(-1, two));

    EXPECT_TRUE(a.RemoveAt(5));
    EXPECT_EQ(Refs(two), 1);
    a.SetAt(0, two);
    // Destroy empties the array and drops its share of two.
    a.Destroy();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(Refs(two), 1);
}

TEST(IxStringArray, DestructionAndMoveReleaseEachStringOnce)
{
    IxString s(u"s");
    {
        IxStringArray a;
        a.Add(s);
        a.Add(s);
        IxStringArray b(std::move(a));
        IxStringArray c;
        c.Add(s);
        c = std::move(b);
        // The moves transfer entries without new shares. Move assignment released c's own entry,
        // so 3 counts s plus the two moved entries.
        EXPECT_EQ(Refs(s), 3);
        EXPECT_EQ(c.Count(), 2);
    }
    EXPECT_EQ(Refs(s), 1);
}

// ---------------------------------------------------------------------------
// IxRing

TEST(IxRing, PopsInPushOrder)
{
    IxRing ring;
    IxRingEntry e{};
    EXPECT_FALSE(ring.Pop(&e));
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(IxPostAction(ring, static_cast<WORD>(i), 4096, i * 10));
    EXPECT_EQ(ring.Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ring.Pop(&e));
        // The code fills the low word of dwAction and the kind the high word: 1 | 4096 << 16.
        EXPECT_EQ(e.dwAction, static_cast<DWORD>(i) | (4096u << 16));
        EXPECT_EQ(e.lValue, i * 10);
    }
    EXPECT_FALSE(ring.Pop(&e));
    EXPECT_EQ(ring.Count(), 0);
}

TEST(IxRing, PostActionPacksCodeAndKindAndCarriesPointers)
{
    IxRing ring;
    int object = 0;
    // 0xBEEF goes into the low word and 0x1006 into the high word, giving 0x1006BEEF. lValue
    // carries the pointer unchanged.
    ASSERT_TRUE(IxPostAction(ring, 0xBEEF, 0x1006, reinterpret_cast<LPARAM>(&object)));
    IxRingEntry e{};
    ASSERT_TRUE(ring.Pop(&e));
    EXPECT_EQ(e.dwAction, 0x1006BEEFu);
    EXPECT_EQ(reinterpret_cast<int*>(e.lValue), &object);
}

TEST(IxRing, WrappedRingGrowsKeepingTheOrder)
{
    // Popping 0 to 4 entries first makes the ring's head start at each offset of a four-entry
    // ring.
    for (int popped = 0; popped <= 4; ++popped) {
        IxRing ring(4);
        int next = 0, expect = 0;
        for (int i = 0; i < 4; ++i)
            IxPostAction(ring, 1, 0, next++);
        IxRingEntry e{};
        for (int i = 0; i < popped; ++i) {
            ASSERT_TRUE(ring.Pop(&e));
            EXPECT_EQ(e.lValue, expect++);
        }
        // Fill again (wrapping), then one more to force growth, then more.
        for (int i = 0; i < popped + 1 + 5; ++i)
            ASSERT_TRUE(IxPostAction(ring, 1, 0, next++));
        EXPECT_EQ(ring.Count(), next - expect);
        while (ring.Pop(&e))
            EXPECT_EQ(e.lValue, expect++) << "popped first " << popped;
        EXPECT_EQ(expect, next);
    }
}

TEST(IxRing, ClearEmptiesTheRing)
{
    IxRing ring;
    IxPostAction(ring, 1, 0, 1);
    IxPostAction(ring, 2, 0, 2);
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0);
    // Popping an empty ring answers false before any entry would be written, even with a null
    // target.
    EXPECT_FALSE(ring.Pop(nullptr));
    IxPostAction(ring, 3, 0, 3);
    IxRingEntry e{};
    ASSERT_TRUE(ring.Pop(&e));
    EXPECT_EQ(e.lValue, 3);
}

// ---------------------------------------------------------------------------
// Companions

TEST(IxInsertSorted, InsertsEachValueBeforeTheFirstLargerElement)
{
    // The target must already be sorted. Each value goes before the first larger element, so an
    // equal value lands after the ones already there: the 3 goes after the existing 3.
    IxArray<int> target, source;
    for (int v : {1, 3, 5})
        target.Add(v);
    for (int v : {4, 0, 6, 3})
        source.Add(v);
    ASSERT_TRUE(IxInsertSorted(target, source));
    EXPECT_EQ(Values(target), (std::vector<int>{0, 1, 3, 3, 4, 5, 6}));

    // Passing the target as its own source inserts a copy of every element next to it.
    ASSERT_TRUE(IxInsertSorted(target, target));
    EXPECT_EQ(Values(target), (std::vector<int>{0, 0, 1, 1, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6}));
}

TEST(IxSplitChildren, SplitsSubfoldersAndFilesUnderThePrefix)
{
    struct Case {
        std::vector<LPCWSTR> paths;
        LPCWSTR prefix;
        std::vector<int> folders, files;
    };
    // Only indices are answered. Each distinct subfolder directly under the prefix gives the index
    // of its first path, so "A\C\g" adds nothing after "A\C\e", while "C" and "CD" stay apart.
    // Paths outside the prefix, and "A" itself, are skipped. A null prefix takes whole paths: "x"
    // is a file and "d\y" is a folder.
    const Case cases[] = {
        {{u"A\\B\\x", u"A\\B\\y", u"A\\z"}, u"A\\", {0}, {2}},
        {{u"A\\z", u"B\\c\\d", u"A\\C\\e", u"A\\B\\f", u"A\\C\\g", u"A\\CD\\h", u"A"}, u"A\\", {2, 3, 5}, {0}},
        {{u"x", u"d\\y"}, nullptr, {1}, {0}},
    };
    for (const Case& c : cases) {
        IxStringArray paths;
        for (LPCWSTR p : c.paths)
            paths.AddText(p);
        IxArray<int> folders, files;
        ASSERT_TRUE(IxSplitChildren(paths, c.prefix, folders, files));
        EXPECT_EQ(Values(folders), c.folders);
        EXPECT_EQ(Values(files), c.files);
    }
}
