/*
 * Checks IxString, a handle to a reference-counted text block, through its constructors, copies,
 * moves, assignments and edits. Refs reads the block's atomic count and Str the text, so each test
 * can see whether a block was shared, copied or freed. A null handle has no block yet reads as
 * empty text; Assign, Append and AllocBuffer give the handle a fresh block and leave other holders
 * the old one, while Truncate shortens a shared block for every holder except the static one.
 * Failures record an out-of-memory error through IxSetLastError and IxGetLastError and keep the
 * old text.
 */
#include "Lib_cpp/core/String.h"

#include "Lib_cpp/core/Diag.h"
#include "platform/base/Error.h"
#include "tests/common/Sanitized.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <string>
#include <thread>

namespace {

LONG Refs(const IxString& s)
{
    // Reads the atomic count of the handle's block; callers use it only on handles that hold one.
    return s.Data()->m_nRefs.load();
}

std::u16string Str(const IxString& s)
{
    return s.Text();
}

void ClearLastError()
{
    // Zeroes the recorded error so a later check sees only what the call under test recorded.
    IxSetLastError({0, 0});
}

void ExpectNoMemoryRecorded()
{
    IxLastError error{};
    IxGetLastError(&error);
    EXPECT_EQ(error.kind, static_cast<DWORD>(IXERR_NOMEMORY));
    EXPECT_EQ(error.error, ERROR_NOT_ENOUGH_MEMORY);
}

// A block in static storage whose count rests at 1; the tests expect handles to share it without
// ever freeing it.
IX_STATIC_STRING(kStaticTitle, u"Settings");

} // namespace

TEST(IxString, NullAndEmptyTextBothReadAsEmptyButOnlyEmptyHoldsABlock)
{
    // The cast selects the pointer constructor for a null argument.
    IxString fromNull(static_cast<LPCWSTR>(nullptr));
    IxString fromEmpty(u"");
    IxString byDefault;
    for (const IxString* s : {&fromNull, &fromEmpty, &byDefault}) {
        EXPECT_TRUE(s->IsEmpty());
        EXPECT_EQ(s->Length(), 0);
        ASSERT_NE(s->Text(), nullptr);
        EXPECT_EQ(s->Text()[0], 0);
    }
    // Null and default handles hold no block; the empty literal gets its own block with count 1,
    // yet all three compare equal.
    EXPECT_EQ(fromNull.Data(), nullptr);
    EXPECT_EQ(byDefault.Data(), nullptr);
    ASSERT_NE(fromEmpty.Data(), nullptr);
    EXPECT_EQ(Refs(fromEmpty), 1);
    EXPECT_TRUE(fromNull.Equals(fromEmpty));
}

TEST(IxString, ConstructsFromTextAndFromOneCharacter)
{
    IxString text(u"Radio");
    EXPECT_EQ(Str(text), u"Radio");
    EXPECT_EQ(text.Length(), 5);
    EXPECT_FALSE(text.IsEmpty());

    IxString ch(u'Z');
    EXPECT_EQ(Str(ch), u"Z");
    EXPECT_EQ(ch.Length(), 1);
}

TEST(IxString, CopySharesTheBlockAndDestructionReleasesIt)
{
    IxString a(u"shared");
    {
        // Copies share one block and count it; a move takes the block over without changing the
        // count and leaves the source null.
        IxString b(a);
        EXPECT_EQ(b.Data(), a.Data());
        EXPECT_EQ(Refs(a), 2);
        IxString c;
        c = b;
        EXPECT_EQ(Refs(a), 3);
        IxString d(std::move(c));
        EXPECT_EQ(c.Data(), nullptr);
        EXPECT_EQ(Refs(a), 3);
    }
    // Back to 1 once b, c and d are destroyed.
    EXPECT_EQ(Refs(a), 1);

    IxString e(u"other");
    // Move-assigning releases e's own block and takes a's, the count staying 1.
    e = std::move(a);
    EXPECT_EQ(Str(e), u"shared");
    EXPECT_EQ(Refs(e), 1);
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(IxString, AssignMakesANewBlockAndNullReleases)
{
    IxString a(u"old");
    IxString holder(a);
    // Assigning while another handle shares the block builds a new block, so holder keeps the old
    // text and becomes the sole owner.
    EXPECT_TRUE(a.Assign(u"new"));
    EXPECT_EQ(Str(a), u"new");
    EXPECT_EQ(Str(holder), u"old");
    EXPECT_EQ(Refs(holder), 1);

    // An empty string keeps a block, unlike null, which releases it.
    EXPECT_TRUE(a.Assign(u""));
    ASSERT_NE(a.Data(), nullptr);
    EXPECT_TRUE(a.IsEmpty());

    EXPECT_TRUE(a.Assign(nullptr));
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(IxString, AssignCopiesFromItsOwnText)
{
    IxString a(u"abcdef");
    // Assign and Append get pointers into the handle's own text; the expected results show that
    // text is read before the old block goes.
    EXPECT_TRUE(a.Assign(a.Text() + 2));
    EXPECT_EQ(Str(a), u"cdef");
    EXPECT_TRUE(a.Append(a.Text(), 2));
    EXPECT_EQ(Str(a), u"cdefcd");
}

TEST(IxString, AssignCharsTakesExactlyCountCharacters)
{
    IxString a(u"keep");
    // Only 3 characters of the longer source are taken and the block records size 3; a count of 0
    // leaves no block.
    EXPECT_TRUE(a.AssignChars(u"abcdef", 3));
    EXPECT_EQ(Str(a), u"abc");
    EXPECT_EQ(a.Data()->m_nSize, 3);

    EXPECT_TRUE(a.AssignChars(u"abc", 0));
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(IxString, ShareWithItselfKeepsTheText)
{
    IxString a(u"self");
    IxStringData* block = a.Data();
    // Sharing or assigning a handle to itself keeps the same block and leaves the count at 1.
    a.Share(a);
    EXPECT_EQ(a.Data(), block);
    EXPECT_EQ(Str(a), u"self");
    EXPECT_EQ(Refs(a), 1);

    IxString& alias = a;
    a = alias;
    EXPECT_EQ(Str(a), u"self");
    EXPECT_EQ(Refs(a), 1);
}

TEST(IxString, ShareAndAttachDataTakeTheOtherBlock)
{
    IxString a(u"one");
    IxString b(u"two");
    b.Share(a);
    EXPECT_EQ(b.Data(), a.Data());
    EXPECT_EQ(Refs(a), 2);

    IxString c;
    // AttachData adds a reference to the given block, and attaching null drops it.
    c.AttachData(a.Data());
    EXPECT_EQ(Refs(a), 3);
    c.AttachData(nullptr);
    EXPECT_EQ(c.Data(), nullptr);
    EXPECT_EQ(Refs(a), 2);
}

TEST(IxString, StaticBlockIsSharedButNeverFreed)
{
    {
        // The static block gains a reference per handle, reaching 3, and is back at 1 after both
        // go, without being freed.
        IxString a(&kStaticTitle);
        IxString b;
        b.AttachData(&kStaticTitle);
        EXPECT_EQ(Str(a), u"Settings");
        EXPECT_EQ(a.Length(), 8);
        EXPECT_EQ(kStaticTitle.m_nRefs.load(), 3);
    }
    EXPECT_EQ(kStaticTitle.m_nRefs.load(), 1);

    // Its text is in read-only data: truncating gives this handle its own copy.
    IxString c(&kStaticTitle);
    c.Truncate(3);
    EXPECT_EQ(Str(c), u"Set");
    EXPECT_NE(c.Data(), &kStaticTitle);
    // The static text is unchanged and its count is back at 1, since c now holds its own block.
    EXPECT_EQ(kStaticTitle.m_pszData, std::u16string_view(u"Settings"));
    EXPECT_EQ(kStaticTitle.m_nRefs.load(), 1);
}

TEST(IxString, AppendMakesANewBlockWithBothParts)
{
    struct Case {
        LPCWSTR start;
        LPCWSTR chars;
        int n;
        std::u16string expected;
    };
    // Appending 2 of 5 characters, appending to a null handle, and appending nothing; each gives s
    // a block apart from holder's.
    const Case cases[] = {
        {u"Track ", u"12xyz", 2, u"Track 12"},
        {nullptr, u"abc", 3, u"abc"},
        {u"abc", u"", 0, u"abc"},
    };
    for (const Case& c : cases) {
        IxString s(c.start);
        IxString holder(s);
        EXPECT_TRUE(s.Append(c.chars, c.n));
        EXPECT_EQ(Str(s), c.expected);
        EXPECT_EQ(Str(holder), c.start ? std::u16string(c.start) : u"");
        EXPECT_NE(s.Data(), holder.Data());
    }
}

TEST(IxString, AllocBufferGivesAnUnsharedBlockToFill)
{
    IxString a(u"previous");
    IxString holder(a);
    // The buffer holds 4 zeroed characters plus a terminator in a fresh unshared block whose text
    // is whatever the caller writes.
    LPWSTR buffer = a.AllocBuffer(4);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[4], 0);
    buffer[0] = u'W';
    buffer[1] = u'r';
    buffer[2] = u'e';
    buffer[3] = u'n';
    EXPECT_EQ(Str(a), u"Wren");
    EXPECT_EQ(Refs(a), 1);
    EXPECT_EQ(Str(holder), u"previous");
}

TEST(IxString, TruncateOnASharedBlockShortensEveryHolder)
{
    IxString a(u"Bluetooth");
    IxString b(a);
    // Truncate works in place on a shared block, so b sees the shorter text too.
    a.Truncate(4);
    EXPECT_EQ(Str(a), u"Blue");
    EXPECT_EQ(Str(b), u"Blue");

    // Positions outside the block are ignored.
    a.Truncate(100);
    a.Truncate(-1);
    EXPECT_EQ(Str(b), u"Blue");
    IxString none;
    // Truncating a null handle leaves it without a block.
    none.Truncate(0);
    EXPECT_EQ(none.Data(), nullptr);
}

TEST(IxString, EqualsComparesTheTexts)
{
    struct Case {
        LPCWSTR a;
        LPCWSTR b;
        bool equal;
    };
    // Comparison is case-sensitive and length-aware, and null equals the empty string.
    const Case cases[] = {
        {u"FM1", u"FM1", true},  {u"FM1", u"FM2", false}, {u"FM", u"FM1", false},
        {u"fm1", u"FM1", false}, {nullptr, u"", true},    {nullptr, u"x", false},
    };
    for (const Case& c : cases) {
        IxString a(c.a), b(c.b);
        // The failure message narrows each UTF-16 unit to char.
        EXPECT_EQ(a.Equals(b) != 0, c.equal) << std::string(a.Text(), a.Text() + a.Length());
        EXPECT_EQ(b.Equals(a) != 0, c.equal);
        EXPECT_EQ(a.Equals(c.b) != 0, c.equal);
    }
}

TEST(IxString, ReleaseMakesTheHandleNull)
{
    IxString a(u"x");
    IxString b(a);
    a.Release();
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(Refs(b), 1);
    // Releasing an already null handle leaves it null.
    a.Release();
    EXPECT_EQ(a.Data(), nullptr);
}

TEST(IxString, ReferencesMayBeTakenAndDroppedFromManyThreads)
{
    IxString shared(u"across threads");
    // Three threads each take and drop two references per loop, 20000 times; a final count of 1
    // shows no update was lost.
    auto work = [&shared] {
        for (int i = 0; i < 20000; ++i) {
            IxString copy(shared);
            IxString other;
            other.Share(copy);
        }
    };
    std::thread t1(work), t2(work), t3(work);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(Refs(shared), 1);
    EXPECT_EQ(Str(shared), u"across threads");
}

TEST(IxString, AppendBeyondTheLengthLimitFailsAndKeepsTheText)
{
    IxString a(u"abc");
    ClearLastError();
    // Three characters plus INT_MAX pass the length limit, so the append fails, records
    // out-of-memory and keeps the text.
    EXPECT_FALSE(a.Append(u"x", INT_MAX));
    ExpectNoMemoryRecorded();
    EXPECT_EQ(Str(a), u"abc");
}

TEST(IxString, AllocBufferFailureKeepsTheOldValue)
{
#ifdef WREN_TEST_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator aborts instead of returning null";
#else
    // Cap the address space a little above what is in use so that a 4 GiB
    // buffer cannot be had.
    long pages = 0;
    // The first field of statm is the program's total size in pages.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    ASSERT_NE(statm, nullptr);
    ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
    std::fclose(statm);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
    rlimit capped = old;
    // The cap is that size at 4096 bytes a page plus 512 MiB, well short of the roughly 4 GiB an
    // INT_MAX - 1 character buffer needs.
    capped.rlim_cur = static_cast<rlim_t>(pages) * 4096 + (512u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);

    IxString a(u"kept");
    ClearLastError();
    LPWSTR buffer = a.AllocBuffer(INT_MAX - 1);
    // The old limit is restored before any assertion can end the test early.
    setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(buffer, nullptr);
    ExpectNoMemoryRecorded();
    EXPECT_EQ(Str(a), u"kept");
    // A failed AllocBuffer leaves the handle's old block, text and count untouched.
    EXPECT_EQ(Refs(a), 1);
#endif
}
