// The owning reference: each way of taking a reference, and that every one
// taken is dropped exactly once.
#include "Lib_cpp/core/Ref.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class Counted {
public:
    explicit Counted(int* alive) : m_alive(alive) { ++*m_alive; }
    virtual ~Counted() { --*m_alive; }
    void AddRef() { ++m_refs; }
    int Release()
    {
        const int left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    int Refs() const { return m_refs; }

private:
    int* m_alive;
    int m_refs = 1; // the maker's
};

class Derived : public Counted {
public:
    using Counted::Counted;
};

TEST(IxRef, MakeAdoptAndShareTakeOneReferenceEachAndDropItOnce)
{
    int alive = 0;
    {
        IxRef<Counted> made = IxMakeRef<Counted>(&alive);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Refs(), 1);
        IxRef<Counted> shared = IxRef<Counted>::Share(made);
        EXPECT_EQ(made->Refs(), 2);
        IxRef<Counted> copy = shared;
        EXPECT_EQ(made->Refs(), 3);
        IxRef<Counted> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(made->Refs(), 3);
        shared.Reset();
        EXPECT_EQ(made->Refs(), 2);
        IxRef<Counted> adopted = IxAdopt(new Counted(&alive));
        EXPECT_EQ(alive, 2);
        adopted = moved; // the adopted object goes, the other gains one
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(made->Refs(), 3);
    }
    EXPECT_EQ(alive, 0);
}

TEST(IxRef, NullsDetachAndDerivedReferences)
{
    int alive = 0;
    IxRef<Counted> none = IxRef<Counted>::Share(nullptr);
    EXPECT_FALSE(none);
    none = nullptr;
    IxRef<Counted> base = IxMakeRef<Derived>(&alive); // a derived reference becomes a base one
    ASSERT_TRUE(base);
    EXPECT_EQ(base->Refs(), 1);
    Counted* handed = base.Detach();
    EXPECT_FALSE(base);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(handed->Release(), 0);
    EXPECT_EQ(alive, 0);
}

} // namespace
