// The media model's play order: previous and next under repeat one, folder
// and list with loop on and off, missing files skipped, and random order
// over 1, 2, 3 and 500 targets with a missing file among them (never the
// same target twice in a row, never a missing one, and always an end).
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace mediatest;

class MediaPlayOrderTest : public MediaFixture {
protected:
    // Files "Storage Card/<folder>/<n>.mp3"; those in missing are listed
    // but not written.
    void MakeList(const std::vector<std::pair<std::string, int>>& folders, std::set<int> missing = {})
    {
        MakeModel();
        std::vector<std::u16string> paths;
        for (const auto& [folder, count] : folders) {
            for (int i = 0; i < count; ++i) {
                const std::string relative = "Storage Card/" + folder + "/" + std::to_string(i) + ".mp3";
                const int index = static_cast<int>(paths.size());
                paths.push_back(missing.count(index) ? UnitPath(relative) : WriteFile(relative));
            }
        }
        SetTargets(paths);
    }
    void Select(int index) { model->Targets().SetTarget(model->Targets().GetTargetList().TextAt(index)); }
};

TEST_F(MediaPlayOrderTest, NeighboursUnderEachRepeatAndLoop)
{
    MakeList({{"A", 3}, {"B", 2}}); // 0 1 2 in A, 3 4 in B
    struct Case {
        const char* what;
        std::function<void()> mode;
        int current, prev, next;
    } cases[] = {
        {"list, loop on, first", [&] { model->Targets().ClearRepeat(TRUE); }, 0, 4, 1},
        {"list, loop on, last", [&] { model->Targets().ClearRepeat(TRUE); }, 4, 3, 0},
        {"list, loop off, first", [&] { model->Targets().SetLoop(FALSE, TRUE); }, 0, -1, 1},
        {"list, loop off, last", [&] { model->Targets().SetLoop(FALSE, TRUE); }, 4, 3, -1},
        {"repeat one", [&] { model->Targets().SetRepeatOne(TRUE); }, 2, 2, 2},
        {"folder, loop on, end of A", [&] { model->Targets().SetRepeatFolder(TRUE); }, 2, 1, 0},
        {"folder, loop on, start of B", [&] { model->Targets().SetRepeatFolder(TRUE); }, 3, 4, 4},
        {"folder, loop off, end of A",
         [&] {
             model->Targets().SetRepeatFolder(TRUE);
             model->Targets().SetLoop(FALSE, TRUE);
         },
         2, 1, -1},
        {"folder, loop off, start of B",
         [&] {
             model->Targets().SetRepeatFolder(TRUE);
             model->Targets().SetLoop(FALSE, TRUE);
         },
         3, -1, 4},
    };
    for (const Case& c : cases) {
        model->Targets().ClearRepeat(FALSE);
        model->Targets().SetLoop(TRUE, FALSE);
        c.mode();
        Select(c.current);
        EXPECT_EQ(model->Targets().GetCurrentIndex(), c.current) << c.what;
        EXPECT_EQ(model->Targets().GetPrevIndex(), c.prev) << c.what;
        EXPECT_EQ(model->Targets().GetNextIndex(), c.next) << c.what;
    }
}

TEST_F(MediaPlayOrderTest, MissingFilesAreSkippedAndAllMissingEnds)
{
    MakeList({{"A", 4}}, {1, 2});
    Select(0);
    EXPECT_EQ(model->Targets().GetNextIndex(), 3);
    EXPECT_EQ(model->Targets().GetPrevIndex(), 3);
    EXPECT_TRUE(model->Targets().StepTarget(TRUE, FALSE));
    EXPECT_EQ(model->Targets().GetCurrentIndex(), 3);
    for (int i : {0, 3})
        std::filesystem::remove(unit.Host("Storage Card/A/" + std::to_string(i) + ".mp3"));
    EXPECT_EQ(model->Targets().NextIndexInRange(TRUE, 3), -1);
    model->Targets().SetRandom(TRUE, TRUE);
    EXPECT_EQ(model->Targets().NextIndexInRange(TRUE, 3), -1);
}

TEST_F(MediaPlayOrderTest, RandomWithTwoAndOnePlayedPicksTheOther)
{
    MakeList({{"A", 2}});
    model->Targets().SetRandom(TRUE, TRUE);
    for (int current : {0, 1}) {
        Select(current);
        EXPECT_EQ(model->Targets().GetNextIndex(), 1 - current);
        EXPECT_EQ(model->Targets().GetPrevIndex(), 1 - current);
    }
}

TEST_F(MediaPlayOrderTest, SetLoopAndRandomAlwaysNotify)
{
    MakeList({{"A", 2}});
    Notices();
    model->Targets().SetLoop(TRUE, FALSE);
    model->Targets().SetLoop(TRUE, FALSE);
    model->Targets().SetRandom(FALSE, FALSE);
    EXPECT_EQ(Notices(), (Log{"0xd1 1", "0xd1 1", "0xd2 0"}));
}

TEST_F(MediaPlayOrderTest, PlayTargetOnTheCurrentOrBeyondChangesNothing)
{
    MakeList({{"A", 3}});
    Notices();
    EXPECT_TRUE(model->Targets().PlayTarget(0, FALSE));
    EXPECT_TRUE(model->Targets().PlayTarget(3, FALSE));
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(model->Targets().PlayTarget(2, FALSE));
    EXPECT_EQ(Notices(), (Log{"0x08 2"}));
}

// Random order over n targets whose middle one is missing: with loop on,
// 3n moves never give the same target twice in a row nor the missing one;
// with loop off, every playable target comes exactly once, then the list
// ends.
TEST_F(MediaPlayOrderTest, RandomNeverRepeatsNeverPlaysTheMissingAndEnds)
{
    for (int n : {1, 2, 3, 500}) {
        SCOPED_TRACE(n);
        const int missing = n / 2;
        if (model)
            model->Release();
        MakeList({{"R" + std::to_string(n), n}}, {missing});
        model->Targets().SetRandom(TRUE, FALSE);
        model->Targets().SetTarget(nullptr);
        const int playable = n - 1;
        if (playable == 0) {
            EXPECT_EQ(model->Targets().GetCurrentIndex(), -1);
            EXPECT_FALSE(model->Targets().StepTarget(TRUE, FALSE));
            continue;
        }
        if (playable == 1) {
            // The one playable target plays again with loop on; loop off ends.
            EXPECT_TRUE(model->Targets().StepTarget(TRUE, FALSE));
            EXPECT_EQ(model->Targets().GetCurrentIndex(), 0);
            model->Targets().SetLoop(FALSE, TRUE);
            EXPECT_FALSE(model->Targets().StepTarget(TRUE, FALSE));
            continue;
        }
        int last = model->Targets().GetCurrentIndex();
        ASSERT_NE(last, missing);
        for (int step = 0; step < 3 * n; ++step) {
            ASSERT_TRUE(model->Targets().StepTarget(TRUE, FALSE));
            const int now = model->Targets().GetCurrentIndex();
            ASSERT_NE(now, last);
            ASSERT_NE(now, missing);
            last = now;
        }
        model->Targets().SetLoop(FALSE, TRUE);
        std::set<int> seen{model->Targets().GetCurrentIndex()};
        while (model->Targets().StepTarget(TRUE, FALSE)) {
            ASSERT_TRUE(seen.insert(model->Targets().GetCurrentIndex()).second);
            ASSERT_LE(static_cast<int>(seen.size()), playable);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), playable);
    }
}

} // namespace
