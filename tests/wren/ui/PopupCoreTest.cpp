// The popups' shared life cycle on a frame window with the manual clock:
// one answer whatever ends a popup (its buttons, its time-out, its layer
// taken away, its deletion while shown), also when more endings follow at
// once; which endings each kind of popup tells its owner; when the time-out
// starts; and the modal loop's result for every ending.
#include "Source/ui/PopupCore.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "platform/ui/Window.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/ui/PopupFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using frametest::ActionListener;

// Exercises CPopupCore through TestPopup, which only takes over its constructors, on the
// PopupFrameTest frame with the manual clock. Open shows a popup under kId at kBox and repaints
// it. End triggers a single ending by calling the popup's handlers directly, popping its layer or
// deleting it. The ActionListener in heard records the notices sent for kId, and Notices returns
// them in order. The modal test queues an InLoop step so that its code runs inside ShowModal's
// loop, and each case then moves the clock far past the time-out to show that nothing comes late.
constexpr int kId = popuptest::kPopupId;
// Cases later tick ten times this value, 30000 ms, to show that no notice comes after the answer.
constexpr int kTimeoutMs = 3000;
// A 524 by 314 box whose top-left corner is at (138, 83) on the frame.
constexpr RECT kBox{138, 83, 138 + 524, 83 + 314};

class TestPopup : public CPopupCore<IxView> {
public:
    using CPopupCore::CPopupCore;
};

// Deleted means deleting the popup object while its layer is still shown; TakenAway pops the layer
// through the frame.
enum class Ending { Ok, Cancel, TimeOut, TakenAway, Deleted };

// Runs a step inside the modal loop: an action queued before the loop
// starts, which the loop hands to this listener.
class InLoop : public IxElement {
public:
    // The listener is added and the step action queued here, before ShowModal starts, so the modal
    // loop's dispatch is what calls ActionIsInvoked.
    explicit InLoop(std::function<void()> step) : m_step(std::move(step))
    {
        IxGetKernel()->AddListener(m_filter, this);
        PushGlobalAction(kStep, AEV_DEFAULT, 0);
    }
    ~InLoop() override { IxGetKernel()->RemoveListener(m_filter, this); }
    int ActionIsInvoked(int code, int, LPARAM) override
    {
        if (code == kStep && m_step)
            std::exchange(m_step, nullptr)();
        return 0;
    }
    void Draw(IxPaintRecord*) override {}

private:
    // One past the popup's id, so the step's action cannot be taken for one of the popup's own.
    static constexpr int kStep = kId + 1;
    std::function<void()> m_step;
    // The same array is handed to AddListener and to RemoveListener; it holds the step's action
    // word and then 0.
    DWORD m_filter[2]{IxActionWord(kStep, 0), 0};
};

class PopupCoreTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        PopupFrameTest::SetUp();
        heard = std::make_unique<ActionListener>(kId);
    }
    void TearDown() override
    {
        // Loops so that every layer still shown under kId is gone before the listener is reset.
        while (frame->IsLayerShown(kId))
            frame->PopLayer(kId);
        Pump();
        heard.reset();
        PopupFrameTest::TearDown();
    }
    TestPopup* Open(PopupNotices notices, PopupTimeoutStart start = PopupTimeoutStart::FirstPause)
    {
        auto* popup = new TestPopup(kTimeoutMs, notices, start);
        // Level -1 is the one every non-modal Show in these tests uses.
        EXPECT_TRUE(popup->Show(nullptr, kId, kBox, -1));
        // With the default FirstPause start, this paint is what starts the time-out, as the test
        // that counts from the first paint shows.
        Repaint();
        return popup;
    }
    // Ends the popup without letting anything run after it.
    void End(TestPopup* popup, Ending ending)
    {
        switch (ending) {
        case Ending::Ok:
            popup->ActionIsInvoked(BTN_POPUP_OK, AEV_DEFAULT, 0);
            break;
        case Ending::Cancel:
            popup->ActionIsInvoked(BTN_POPUP_CANCEL, AEV_DEFAULT, 0);
            break;
        case Ending::TimeOut:
            // The time-out is triggered by sending the timer event with the popup's timer id
            // directly, not by moving the clock, so nothing else runs first.
            popup->OnEvent(IXEV_TIMER, static_cast<LPARAM>(TestPopup::TimerId()));
            break;
        case Ending::TakenAway:
            frame->PopLayer(kId);
            break;
        case Ending::Deleted:
            // The popup is deleted while its layer is still shown; the Deleted cases expect
            // PPN_CLOSED only under PopupNotices::All.
            delete popup;
            break;
        }
    }
};

constexpr Ending kAllEndings[] = {Ending::Ok, Ending::Cancel, Ending::TimeOut, Ending::TakenAway, Ending::Deleted};

TEST_F(PopupCoreTest, EveryEndingAnswersOnceAndThePopupGoes)
{
    using N = PopupNotices;
    // By the table, NotClosed still reports a time-out as PPN_CLOSED but says nothing when the
    // layer is taken away or the popup deleted, and None reports nothing at all.
    const struct {
        N notices;
        Ending ending;
        std::vector<int> heard;
    } cases[] = {
        {N::All, Ending::Ok, {PPN_OK}},
        {N::All, Ending::Cancel, {PPN_CANCEL}},
        {N::All, Ending::TimeOut, {PPN_CLOSED}},
        {N::All, Ending::TakenAway, {PPN_CLOSED}},
        {N::All, Ending::Deleted, {PPN_CLOSED}},
        {N::NotClosed, Ending::Ok, {PPN_OK}},
        {N::NotClosed, Ending::TimeOut, {PPN_CLOSED}},
        {N::NotClosed, Ending::TakenAway, {}},
        {N::NotClosed, Ending::Deleted, {}},
        {N::None, Ending::Ok, {}},
        {N::None, Ending::TimeOut, {}},
        {N::None, Ending::TakenAway, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "notices " << static_cast<int>(c.notices) << " ending "
                                        << static_cast<int>(c.ending));
        TestPopup* popup = Open(c.notices);
        // The timer must already run: Open's repaint started it, and the checks after the first
        // ending rely on seeing it cleared.
        ASSERT_TRUE(IxGetKernel()->IsTimerSet(popup, TestPopup::TimerId()));
        IxElementWatch watch(popup);
        {
            // As in a handler the frame runs: the layer goes when it returns.
            IxBusyScope busy(frame);
            End(popup, c.ending);
            // Every other ending at once, before the layer has gone.
            if (watch.Alive()) {
                EXPECT_TRUE(popup->HasAnswered());
                EXPECT_FALSE(IxGetKernel()->IsTimerSet(popup, TestPopup::TimerId()));
                for (Ending more : kAllEndings) {
                    if (more != Ending::Deleted && more != Ending::TakenAway)
                        End(popup, more);
                }
            }
        }
        Settle();
        // Settle lets the layer go once the busy scope has ended, and the long tick shows that no
        // notice comes afterwards; every case must end with the popup deleted and its layer gone.
        Tick(kTimeoutMs * 10);
        EXPECT_EQ(Notices(), c.heard);
        EXPECT_FALSE(watch.Alive());
        EXPECT_EQ(frame->IsLayerShown(kId), nullptr);
        // Cleared by hand because one listener serves all the cases.
        heard->heard.clear();
    }
}

TEST_F(PopupCoreTest, APopupNeverShownIsDeletedWithoutAWord)
{
    // Deleting a popup that was never shown sends nothing, unlike the Deleted ending of a shown
    // popup, which sends PPN_CLOSED under All.
    auto* popup = new TestPopup(kTimeoutMs, PopupNotices::All);
    delete popup;
    auto* refused = new TestPopup(kTimeoutMs, PopupNotices::All);
    // A Show with id 0 is refused, and the popup stays the caller's to delete.
    EXPECT_FALSE(refused->Show(nullptr, 0, kBox, -1)); // no id
    delete refused;
    Settle();
    EXPECT_TRUE(Notices().empty());
}

TEST_F(PopupCoreTest, APopupIsShownOnce)
{
    TestPopup* popup = Open(PopupNotices::All);
    // A second Show or ShowModal on a shown popup fails (ShowModal gives -1), and no layer appears
    // under the new id.
    EXPECT_FALSE(popup->Show(nullptr, kId + 1, kBox, -1));
    EXPECT_EQ(popup->ShowModal(nullptr, kId + 1, kBox), -1);
    EXPECT_EQ(frame->IsLayerShown(kId + 1), nullptr);
}

TEST_F(PopupCoreTest, TheTimeOutRunsFromTheFirstPaintOnTheMillisecond)
{
    auto* popup = new TestPopup(kTimeoutMs, PopupNotices::All);
    ASSERT_TRUE(popup->Show(nullptr, kId, kBox, -1));
    // Under FirstPause, Show alone sets no timer.
    EXPECT_FALSE(IxGetKernel()->IsTimerSet(popup, TestPopup::TimerId())); // not painted yet
    Repaint();
    // 2000 ms after the first paint comes a second paint, then 999 ms more, 2999 in all, and the
    // popup is still shown; the last 1 ms reaches 3000 and closes it. Had the second paint
    // restarted the count, the popup would close only at 5000.
    Tick(kTimeoutMs - 1000);
    Repaint(); // a later paint does not start it again
    Tick(999);
    EXPECT_NE(frame->IsLayerShown(kId), nullptr);
    EXPECT_TRUE(Notices().empty());
    Tick(1);
    EXPECT_EQ(frame->IsLayerShown(kId), nullptr);
    EXPECT_EQ(Notices(), std::vector<int>{PPN_CLOSED});
}

TEST_F(PopupCoreTest, ATimeOutFromTheAttachRunsBeforeAnyPaint)
{
    // With PopupTimeoutStart::Attach the timer runs from Show itself.
    auto* popup = new TestPopup(kTimeoutMs, PopupNotices::None, PopupTimeoutStart::Attach);
    ASSERT_TRUE(popup->Show(nullptr, kId, kBox, -1));
    EXPECT_TRUE(IxGetKernel()->IsTimerSet(popup, TestPopup::TimerId()));
    // Only SyncTimers, with no Repaint, so the time-out must run out without any paint.
    frame->SyncTimers();
    Tick(kTimeoutMs - 1);
    EXPECT_NE(frame->IsLayerShown(kId), nullptr);
    Tick(1);
    EXPECT_EQ(frame->IsLayerShown(kId), nullptr);
}

TEST_F(PopupCoreTest, AModalPopupReturnsItsAnswerWhateverEndsIt)
{
    // OK gives 1 and Cancel 2 and send no notice, because the result is the answer; every other
    // ending gives 0 and still sends PPN_CLOSED under All.
    const struct {
        Ending ending;
        int result;
        std::vector<int> heard; // besides the result
    } cases[] = {
        {Ending::Ok, 1, {}},
        {Ending::Cancel, 2, {}},
        {Ending::TimeOut, 0, {PPN_CLOSED}},
        {Ending::TakenAway, 0, {PPN_CLOSED}},
        {Ending::Deleted, 0, {PPN_CLOSED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ending));
        auto* popup = new TestPopup(kTimeoutMs, PopupNotices::All);
        IxElementWatch watch(popup);
        // Inside the loop, once the popup has been painted.
        InLoop step([&] {
            // The whole frame's paint starts the time-out.
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
            // The step checks that the whole-frame paint has started the time-out before it ends
            // the popup.
            EXPECT_TRUE(IxGetKernel()->IsTimerSet(popup, TestPopup::TimerId()));
            EXPECT_TRUE(popup->IsModal());
            if (c.ending == Ending::TimeOut)
                clock.Advance(kTimeoutMs);
            else
                End(popup, c.ending);
        });
        // step stays in scope until ShowModal returns, so its listener is still registered while
        // the loop dispatches the queued action.
        EXPECT_EQ(popup->ShowModal(nullptr, kId, kBox), c.result);
        EXPECT_FALSE(watch.Alive());
        EXPECT_EQ(frame->IsLayerShown(kId), nullptr);
        Settle();
        Tick(kTimeoutMs * 10);
        EXPECT_EQ(Notices(), c.heard);
        heard->heard.clear();
    }
}

} // namespace
