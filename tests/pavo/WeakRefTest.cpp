#include "Lib_cpp/core/WeakRef.h"

#include "Lib_cpp/controls/Element.h"
#include "Lib_cpp/core/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

struct Thing : IxObject {
    explicit Thing(int value) : value(value) {}
    int value;
};

struct OtherThing : IxObject {};

class Box : public IxElement {
public:
    void Draw(IxPaintRecord*) override {}
};

constexpr std::uint64_t kSlotMask = (std::uint64_t{1} << kIxWeakSlotBits) - 1;

std::uint64_t SlotOf(LPARAM word)
{
    return static_cast<std::uint64_t>(word) & kSlotMask;
}

TEST(IxWeakRef, ResolvesWhileTheObjectLivesAndToNullAfter)
{
    const std::size_t before = IxWeakTarget::SlotsInUse();
    auto* thing = new Thing(7);
    IxWeakRef<Thing> ref(thing);
    EXPECT_FALSE(ref.IsEmpty());
    EXPECT_NE(ref.Word(), 0);
    EXPECT_EQ(ref.Get(), thing);
    // Every handle to one object is the same word; copies resolve alike.
    EXPECT_EQ(IxWeakRef<Thing>(thing), ref);
    IxWeakRef<Thing> copy = ref;
    EXPECT_EQ(copy.Get(), thing);
    EXPECT_EQ(IxWeakTarget::SlotsInUse(), before + 1);

    delete thing;
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(ref.Word()).Get(), nullptr);
    EXPECT_EQ(IxWeakTarget::SlotsInUse(), before); // the slot is free again

    // An object that never handed out a handle takes no slot.
    {
        Thing quiet(1);
    }
    EXPECT_EQ(IxWeakTarget::SlotsInUse(), before);
}

TEST(IxWeakRef, EmptyHandlesAndWordsThatAreNoHandlesResolveToNull)
{
    EXPECT_TRUE(IxWeakRef<Thing>().IsEmpty());
    EXPECT_EQ(IxWeakRef<Thing>().Get(), nullptr);
    EXPECT_EQ(IxWeakRef<Thing>(nullptr).Word(), 0);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(0).Get(), nullptr);

    // The address of a live object, passed where a handle belongs, is never
    // taken for one; nor are slots far beyond the table or negative words.
    Thing live(3);
    IxWeakRef<Thing> handle(&live);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(reinterpret_cast<LPARAM>(&live)).Get(), nullptr);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(static_cast<LPARAM>(kSlotMask)).Get(), nullptr);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(-1).Get(), nullptr);
    // The right slot with another generation is no handle either.
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(handle.Word() + (LPARAM{1} << kIxWeakSlotBits)).Get(), nullptr);
    EXPECT_EQ(handle.Get(), &live);
}

TEST(IxWeakRef, ResolvesOnlyToTheTypeItNames)
{
    Thing thing(1);
    const LPARAM word = IxWeakRef<Thing>(&thing).Word();
    EXPECT_EQ(IxWeakRef<IxObject>::Adopt(word).Get(), &thing);
    EXPECT_EQ(IxWeakRef<OtherThing>::Adopt(word).Get(), nullptr);
    EXPECT_EQ(IxElementRef::Adopt(word).Get(), nullptr);
}

TEST(IxWeakRef, AnOldHandleNeverReachesANewObjectAtTheSameAddressOrSlot)
{
    // Objects built one after the other in the same storage: the same
    // address, and (the table reuses the slot freed last) the same slot.
    alignas(Thing) unsigned char storage[sizeof(Thing)];
    auto* first = new (storage) Thing(1);
    const IxWeakRef<Thing> old(first);
    first->~Thing();

    for (int round = 2; round < 50; ++round) {
        auto* next = new (storage) Thing(round);
        ASSERT_EQ(static_cast<void*>(next), static_cast<void*>(first));
        const IxWeakRef<Thing> fresh(next);
        EXPECT_EQ(SlotOf(fresh.Word()), SlotOf(old.Word()));
        EXPECT_NE(fresh.Word(), old.Word());
        EXPECT_EQ(fresh.Get(), next);
        EXPECT_EQ(old.Get(), nullptr) << "round " << round;
        next->~Thing();
        EXPECT_EQ(fresh.Get(), nullptr);
    }
}

TEST(IxWeakRef, RetiredHandlesStayDeadAndANewHandleTakesANewWord)
{
    struct Retiring : IxObject {
        void Retire() { RetireWeakRefs(); }
    };
    Retiring object;
    const IxWeakRef<Retiring> before(&object);
    object.Retire();
    EXPECT_EQ(before.Get(), nullptr);
    const IxWeakRef<Retiring> after(&object);
    EXPECT_NE(after.Word(), before.Word());
    EXPECT_EQ(after.Get(), &object);
    EXPECT_EQ(before.Get(), nullptr);
}

TEST(IxWeakRef, CrossesThreadsAsAWord)
{
    // Made on another thread, handed over as a word, resolved here.
    auto* thing = new Thing(42);
    std::atomic<LPARAM> posted{0};
    std::thread([&] { posted = IxWeakRef<Thing>(thing).Word(); }).join();
    const IxWeakRef<Thing> received = IxWeakRef<Thing>::Adopt(posted);
    ASSERT_EQ(received.Get(), thing);
    EXPECT_EQ(received.Get()->value, 42);
    delete thing;
    EXPECT_EQ(received.Get(), nullptr);

    // Handed to another thread, which keeps and copies it; it resolves to
    // null there once this thread has deleted the object.
    auto* shared = new Thing(5);
    const IxWeakRef<Thing> ref(shared);
    std::atomic<bool> deleted{false};
    std::atomic<bool> nullThere{false};
    std::thread keeper([&, word = ref.Word()] {
        const IxWeakRef<Thing> kept = IxWeakRef<Thing>::Adopt(word);
        while (!deleted)
            std::this_thread::yield();
        nullThere = kept.Get() == nullptr;
    });
    delete shared;
    deleted = true;
    keeper.join();
    EXPECT_TRUE(nullThere);
}

TEST(IxWeakRef, ManyThreadsMakeResolveAndRetireHandlesAtOnce)
{
    const std::size_t before = IxWeakTarget::SlotsInUse();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&wrong, t] {
            std::vector<IxWeakRef<Thing>> dead;
            for (int i = 0; i < 2000; ++i) {
                auto thing = std::make_unique<Thing>(t * 10000 + i);
                const IxWeakRef<Thing> ref(thing.get());
                if (ref.Get() != thing.get() || ref.Get()->value != t * 10000 + i)
                    ++wrong;
                thing.reset();
                if (ref.Get())
                    ++wrong;
                if (i % 100 == 0)
                    dead.push_back(ref);
            }
            for (const IxWeakRef<Thing>& ref : dead) {
                if (ref.Get())
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(IxWeakTarget::SlotsInUse(), before);
}

TEST(IxElementRef, IsTheGeneralHandleAndDiesWithTheElement)
{
    auto* box = new Box;
    const IxElementRef ref(box);
    EXPECT_EQ(ref.Get(), box);
    EXPECT_EQ(IxWeakRef<IxElement>::Adopt(ref.Word()).Get(), box);
    EXPECT_EQ(IxWeakRef<Box>::Adopt(ref.Word()).Get(), box);
    EXPECT_EQ(IxWeakRef<Thing>::Adopt(ref.Word()).Get(), nullptr);
    delete box;
    EXPECT_EQ(ref.Get(), nullptr);
}

} // namespace
