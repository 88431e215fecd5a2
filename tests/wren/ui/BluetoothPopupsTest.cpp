// The Bluetooth popups on a frame window with the manual clock: the call
// popup following the model's call state (ringing with the contact's name,
// talking with its running time, closing when the call is over), its
// buttons and keys as model commands, the caller found only by a whole
// number; the numbered messages' buttons, fonts and time-out; the download
// bar's width by step; and exact screenshots of each.
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtCallPopup.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/PhonebookDownloadPopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ShellIds.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bttest::BluetoothUiTest;
using popuptest::kPopupId;

// Returns the text of the child with the id, or an empty string when there is no such child or it
// shares no text.
std::u16string Text(IxElement* view, int id)
{
    IxElement* child = view->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
    IxString text;
    if (child)
        child->Query(IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
    return text.Text() ? std::u16string(text.Text()) : std::u16string();
}

// Test access to the popup's navigation state.
class TestCallPopup : public CBTCallPopup {
public:
    using CBTCallPopup::CBTCallPopup;
    // Returned by the NaviState override; the tests here keep it at 0.
    int naviState = 0;

protected:
    int NaviState() const override { return naviState; }
};

class CallPopupTest : public BluetoothUiTest {
protected:
    TestCallPopup* OpenPanel()
    {
        // The popup is a panel over the fixture's scripted model, shown at the panel box under the
        // shared popup id; Settle and Repaint leave it ready for state checks and screenshots.
        auto* popup = new TestCallPopup(BTCP_PANEL, model);
        EXPECT_TRUE(popup->Show(nullptr, kPopupId, CBTCallPopup::kPanelBox, 1));
        Settle();
        Repaint();
        return popup;
    }
    bool IsOpen() const { return frame->IsLayerShown(kPopupId) != nullptr; }
    // The panel's button centre in screen coordinates.
    static POINT ButtonAt(int x)
    {
        // For example, ButtonAt(132), the answer button, is (kPanelBox.left + 189, kPanelBox.top +
        // 220).
        return POINT{CBTCallPopup::kPanelBox.left + x + 57, CBTCallPopup::kPanelBox.top + 189 + 31};
    }
};

// ---------------------------------------------------------------------------
// The caller

TEST(CallPopupTextTest, CallTimeIsHoursMinutesAndSecondsOfTheCall)
{
    // 3907000 ms is 3907 s, or 1 h 5 min 7 s. 3907999 and 59999 show that part seconds are
    // dropped, not rounded up, and 36000000 ms is 10 hours.
    const struct {
        DWORD ms;
        const char16_t* text;
    } cases[] = {
        {0, u"통화중입니다 00:00:00"},       {59999, u"통화중입니다 00:00:59"},    {3907000, u"통화중입니다 01:05:07"},
        {3907999, u"통화중입니다 01:05:07"}, {36000000, u"통화중입니다 10:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(c.text), std::u16string(CBTCallPopup::CallTimeText(c.ms).Text())) << c.ms;
}

// The cases expect dashes and spaces to be ignored and "+82" to be read as the country before a
// number, yet only a match of the whole number counts.
TEST_F(BluetoothUiTest, TheCallerIsTheContactWithTheWholeNumber)
{
    const struct {
        const char16_t* number;
        const char16_t* name; // null: nobody
    } cases[] = {
        {u"01012345678", u"홍길동"},
        {u"010-1234-5678", u"홍길동"},
        {u"+82 10-1234-5678", u"홍길동"},
        {u"025550100", u"김철수"},
        {u"0317001234", u"이영희"},
        {u"0101234", nullptr},      // only the beginning of a contact's number
        {u"010123456789", nullptr}, // a contact's number with more after it
        {u"0", nullptr},
        {u"", nullptr},             // an empty number matches the empty fields of no one
        {u"--", nullptr},           // nor does one without digits
        {u"821012345678", nullptr}, // "82" counts as the country only after "+"
    };
    int row = 0;
    for (const auto& c : cases) {
        IxString name;
        const BOOL found = CBTCallPopup::FindContactName(phonebook, c.number, &name);
        EXPECT_EQ(c.name != nullptr, found != FALSE) << "row " << row++;
        // The name is compared only when a contact was both expected and found, so a missed match
        // is reported once, by the check above.
        if (c.name && found) {
            EXPECT_EQ(std::u16string(c.name), std::u16string(name.Text()));
        }
    }
}

// ---------------------------------------------------------------------------
// The call's course

TEST_F(CallPopupTest, RingingShowsTheContactAndAnswerTakesTheCall)
{
    IncomingCall(u"01012345678");
    // info holds what the scripted model answers to each query; the popup reads the call state
    // from it when it opens.
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    TestCallPopup* popup = OpenPanel();
    EXPECT_EQ(CALLSTATE_RINGING, popup->GetLastState());
    EXPECT_EQ(u"전화가 왔습니다.", Text(popup, BTC_STATE));
    EXPECT_EQ(u"홍길동", Text(popup, BTC_NAME));
    EXPECT_EQ(u"01012345678", Text(popup, BTC_NUMBER));
    EXPECT_TRUE(Shown(popup, BTC_NAME));
    EXPECT_FALSE(Shown(popup, BTC_NUMBERONLY));
    EXPECT_TRUE(Shown(popup, BTC_ANSWER));
    EXPECT_TRUE(Shown(popup, BTC_HANDSFREE));
    EXPECT_FALSE(Shown(popup, BTC_PRIVATE));

    const POINT answer = ButtonAt(132);
    Tap(answer.x, answer.y);
    // operations records the commands the popup sends to the model, in order.
    EXPECT_EQ(std::vector<int>{BTO_ANSWER}, operations);
}

TEST_F(CallPopupTest, TalkingCountsTheCallTimeOnEverySecond)
{
    IncomingCall(u"010-1234-5678");
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    // The call starts 30 ms short of 1:05:07 before now. After Tick(30), 3907000 ms have run
    // (01:05:07); after 999 more, 3907999 still shows :07; the next 1 ms reaches 3908000, so :08
    // appears on the whole second.
    info[BTQ_CALLSTART] = static_cast<int>(GetTickCount() - 3907000 + 30);
    TestCallPopup* popup = OpenPanel();
    EXPECT_FALSE(Shown(popup, BTC_ANSWER));
    EXPECT_TRUE(Shown(popup, BTC_PRIVATE)); // the voice is at the unit
    Tick(30);
    EXPECT_EQ(u"통화중입니다 01:05:07", Text(popup, BTC_STATE));
    Tick(999);
    EXPECT_EQ(u"통화중입니다 01:05:07", Text(popup, BTC_STATE));
    Tick(1);
    EXPECT_EQ(u"통화중입니다 01:05:08", Text(popup, BTC_STATE));

    info[BTQ_VOICEONPHONE] = 1;
    // The notice makes the popup re-read the flag: with the voice on the phone, the hands-free
    // button replaces the private one.
    ModelNotice(BTNT_VOICEONPHONE);
    EXPECT_TRUE(Shown(popup, BTC_HANDSFREE));
    EXPECT_FALSE(Shown(popup, BTC_PRIVATE));
}

TEST_F(CallPopupTest, TheEndOfTheCallClosesThePopupAndTellsTheScreens)
{
    // The listener records each BTA_CALLENDED action that the popup sends out when it closes.
    frametest::ActionListener ended(BTA_CALLENDED);
    IncomingCall(u"01099998888");
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    TestCallPopup* popup = OpenPanel();
    EXPECT_EQ(u"01099998888", Text(popup, BTC_NUMBERONLY)); // no contact has it
    EXPECT_TRUE(Shown(popup, BTC_NUMBERONLY));
    EXPECT_FALSE(Shown(popup, BTC_NAME));

    info[BTQ_CALLSTATE] = CALLSTATE_NONE;
    // Settle lets the popup's closing run before the layer and the heard actions are checked.
    ModelNotice(BTNT_CALLENDED);
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(1u, ended.heard.size());
}

TEST_F(CallPopupTest, ACallersNumberThatComesAfterTheRingIsShownWhenItDoes)
{
    // No call is in the model's list yet, so there is no caller to fill until the later
    // BTNT_CALLSTATUS notice.
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    TestCallPopup* popup = OpenPanel();
    EXPECT_FALSE(Shown(popup, BTC_NAME)); // no call in the list yet
    IncomingCall(u"01012345678");
    ModelNotice(BTNT_CALLSTATUS);
    EXPECT_EQ(u"홍길동", Text(popup, BTC_NAME));
    EXPECT_TRUE(Shown(popup, BTC_NAME));
}

TEST_F(CallPopupTest, KeysAndButtonsBecomeTheModelsCommandsByCallState)
{
    IncomingCall(u"01012345678");
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    OpenPanel();
    // While ringing, the end-call key rejects and the off-hook key's short end answers. The plain
    // AEV_DEFAULT of the off-hook key sends nothing, so exactly two commands follow in that order.
    PushGlobalAction(FID_EXT_ENDCALLKEY, AEV_DEFAULT, 0);
    PushGlobalAction(FID_EXT_PHONEOFFHELD, AEV_SHORTEND, 0);
    PushGlobalAction(FID_EXT_PHONEOFFHELD, AEV_DEFAULT, 0); // not a key's end: nothing
    Settle();
    EXPECT_EQ((std::vector<int>{BTO_REJECT, BTO_ANSWER}), operations);

    operations.clear();
    // The notice moves the popup to talking, where the end button ends the call and both the
    // off-hook long press and the private button send the voice to the phone.
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    ModelNotice(BTNT_CALLANSWERED);
    const POINT end = ButtonAt(372);
    Tap(end.x, end.y);
    PushGlobalAction(FID_EXT_PHONEOFFHELD, AEV_LONGPRESS, 0); // the voice to the phone
    Settle();
    const POINT privately = ButtonAt(252);
    Tap(privately.x, privately.y);
    EXPECT_EQ((std::vector<int>{BTO_ENDCALL, BTO_VOICETOPHONE, BTO_VOICETOPHONE}), operations);
}

TEST_F(CallPopupTest, CloseButtonsSwapThePanelAndTheIcon)
{
    frametest::ActionListener small(FID_BTCALLSMALL);
    frametest::ActionListener large(ACMD_BTCALLPOPUP);
    IncomingCall(u"01012345678");
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    OpenPanel();
    // The close button at x 492 swaps the panel for the small icon, heard as FID_BTCALLSMALL; a
    // tap on the icon asks for the panel again, heard as ACMD_BTCALLPOPUP.
    const POINT close = ButtonAt(492);
    Tap(close.x, close.y);
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(1u, small.heard.size());

    auto* icon = new TestCallPopup(BTCP_ICON, model);
    ASSERT_TRUE(icon->Show(nullptr, kPopupId, CBTCallPopup::kIconBox, 1));
    Settle();
    Repaint();
    // The test relies on (60, 40) being on the icon box.
    Tap(60, 40);
    Settle();
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(1u, large.heard.size());
}

TEST_F(CallPopupTest, APopupWithoutAModelIgnoresTheCall)
{
    // The popup is never shown and has no model, so it has no state to read: the last state stays
    // -1 and no caller is filled.
    TestCallPopup popup(BTCP_PANEL, nullptr);
    popup.UpdateCallState();
    EXPECT_EQ(-1, popup.GetLastState());
    EXPECT_FALSE(popup.FillCaller());
}

TEST_F(CallPopupTest, Ringing)
{
    IncomingCall(u"01012345678");
    info[BTQ_CALLSTATE] = CALLSTATE_RINGING;
    OpenPanel();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(CallPopupTest, Dialling)
{
    IncomingCall(u"0212345678");
    info[BTQ_CALLSTATE] = CALLSTATE_DIALLING;
    // BTQ_UNITDIALLED marks the call as dialled from the unit.
    info[BTQ_UNITDIALLED] = 1;
    OpenPanel();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(CallPopupTest, Talking)
{
    IncomingCall(u"01012345678");
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    info[BTQ_CALLSTART] = static_cast<int>(GetTickCount() - 3907000 + 30);
    OpenPanel();
    // As in the running-time test, this makes the screenshot show exactly 01:05:07.
    Tick(30);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(CallPopupTest, CompactIcon)
{
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    auto* icon = new TestCallPopup(BTCP_ICON, model);
    ASSERT_TRUE(icon->Show(nullptr, kPopupId, CBTCallPopup::kIconBox, 1));
    Settle();
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

// ---------------------------------------------------------------------------
// The numbered messages

class MessagePopupTest : public BluetoothUiTest {
protected:
    // Period 0 is the default for messages without an auto-close; the time-out test passes 400.
    CBTMessagePopup* Open(int number, int periodMs = 0)
    {
        auto* popup = new CBTMessagePopup(number, periodMs);
        EXPECT_TRUE(popup->Show(nullptr, kPopupId, kMessageBox, -1));
        Settle();
        Repaint();
        return popup;
    }
    static int Left(IxElement* popup, int id)
    {
        IxElement* child = Child(popup, id);
        if (!child)
            return -1;
        RECT rc;
        child->GetRect(&rc);
        // The child's rectangle is relative to the popup, so the box's left edge is added to give
        // a screen x; -1 means there is no such button.
        return kMessageBox.left + rc.left;
    }
};

TEST_F(MessagePopupTest, EachMessageHasItsButtonsAndBody)
{
    // 148 and 408 are the two-button places and 278 the place of a lone button. bodyLines counts
    // consecutive ids from BTM_BODY1.
    const struct {
        int number;
        int okX, cancelX; // screen x, -1 none
        int bodyLines;
    } cases[] = {
        {1, -1, 278, 3}, {2, 278, -1, 0},  {3, -1, 278, 0},   {7, 278, -1, 2},  {9, 148, 408, 0},
        {13, -1, -1, 0}, {14, 278, -1, 3}, {16, 148, 408, 2}, {21, 278, -1, 0}, {22, -1, -1, 0},
    };
    for (const auto& c : cases) {
        CBTMessagePopup* popup = Open(c.number);
        EXPECT_EQ(c.okX, Left(popup, BTN_POPUP_OK)) << c.number;
        EXPECT_EQ(c.cancelX, Left(popup, BTN_POPUP_CANCEL)) << c.number;
        int lines = 0;
        while (Child(popup, BTM_BODY1 + lines))
            ++lines;
        EXPECT_EQ(c.bodyLines, lines) << c.number;
        // Each message is popped and pumped before the next one is opened under the same popup id.
        frame->PopLayer(kPopupId);
        Pump();
    }
}

TEST_F(MessagePopupTest, TheAutoCloseAnswersOkAndButtonsAnswerThemselves)
{
    Open(3, 400);
    // The popup is still shown 1 ms before its 400 ms period and closes on it, answering PPN_OK as
    // if OK were pressed.
    Tick(399);
    EXPECT_TRUE(frame->IsLayerShown(kPopupId));
    Tick(1);
    EXPECT_FALSE(frame->IsLayerShown(kPopupId));
    EXPECT_EQ(std::vector<int>{PPN_OK}, Notices());

    Open(16);
    // The tap lands on message 16's cancel button; Notices keeps the earlier PPN_OK, so PPN_CANCEL
    // comes second.
    Tap(kMessageBox.left + 270 + 100, kMessageBox.top + 255 + 20);
    EXPECT_FALSE(frame->IsLayerShown(kPopupId));
    EXPECT_EQ((std::vector<int>{PPN_OK, PPN_CANCEL}), Notices());
}

TEST_F(MessagePopupTest, SearchingWithItsHelp)
{
    Open(1);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(MessagePopupTest, ConnectedWithOk)
{
    Open(6);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(MessagePopupTest, ConnectionFailedInTheTitleFont)
{
    Open(7);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(MessagePopupTest, CheckingWithoutButtons)
{
    Open(13);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

TEST_F(MessagePopupTest, DownloadQuestion)
{
    Open(16);
    EXPECT_TRUE(screenshot::MatchesReference(Capture()));
}

// ---------------------------------------------------------------------------
// The download bar

TEST(DownloadBarTest, WidthFollowsTheStepWithinEachHundred)
{
    const struct {
        int step, width;
    } cases[] = {{-5, 0}, {-1, 0}, {0, 0}, {1, 4}, {50, 218}, {98, 428}, {99, 433}, {100, 0}, {150, 218}, {199, 433}};
    for (const auto& c : cases)
        EXPECT_EQ(c.width, CPhonebookDownloadPopup::BarWidth(c.step)) << c.step;
}

class DownloadPopupTest : public BluetoothUiTest {
protected:
    CPhonebookDownloadPopup* Open(int periodMs)
    {
        auto* popup = new CPhonebookDownloadPopup(periodMs);
        EXPECT_TRUE(popup->Show(nullptr, kPopupId, kMessageBox, -1));
        Settle();
        Repaint();
        return popup;
    }
    void ShowStep(int step)
    {
        // Period 0 keeps the bar from stepping by itself, so the screenshot shows exactly the step
        // that was set.
        Open(0)->SetStep(step);
        EXPECT_TRUE(screenshot::MatchesReference(Capture()));
    }
};

TEST_F(DownloadPopupTest, TheBarStepsOnEachPeriodAndCancelAnswers)
{
    CPhonebookDownloadPopup* popup = Open(300);
    // The bar starts before its first step; three periods take it from -1 to 2, and step 2 is 8
    // pixels wide.
    EXPECT_EQ(-1, popup->GetStep());
    Tick(300);
    Tick(300);
    Tick(300);
    EXPECT_EQ(2, popup->GetStep());
    EXPECT_EQ(8, popup->GetBarWidth());
    // The tap lands on the download popup's cancel button, which closes it and answers PPN_CANCEL.
    Tap(kMessageBox.left + 140 + 100, kMessageBox.top + 255 + 20);
    EXPECT_FALSE(frame->IsLayerShown(kPopupId));
    EXPECT_EQ(std::vector<int>{PPN_CANCEL}, Notices());
}

TEST_F(DownloadPopupTest, HalfWay)
{
    ShowStep(50);
}

TEST_F(DownloadPopupTest, Full)
{
    // Step 99 is the last before the bar starts over, so it draws the widest bar, 433 pixels.
    ShowStep(99);
}

TEST_F(DownloadPopupTest, StartingOver)
{
    // Step 100 starts over, so the bar is drawn with width 0.
    ShowStep(100);
}

} // namespace
