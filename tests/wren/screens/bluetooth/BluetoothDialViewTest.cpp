// The dial pad on a frame window: the keys type into the number field
// through the soft key, the correction key deletes, the call button and the
// call key dial the number through the model, and during an active call the
// keys also send their tones and nothing is dialled; an exact screenshot
// with a number typed.
#include "Source/screens/bluetooth/BluetoothDialView.h"

#include "Source/base/ShellIds.h"
#include "tests/wren/screens/bluetooth/BluetoothScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using btscreentest::BluetoothScreenTest;
using Log = std::vector<std::string>;

// The centre of a key on the screen: the keys stand three to a row.
POINT KeyAt(char key)
{
    const std::string order = "123456789#0*";
    const int i = static_cast<int>(order.find(key));
    return POINT{95 + 105 * (i % 3) + 51, 197 + 60 * (i / 3) + 29};
}

class BtDialViewTest : public BluetoothScreenTest {
protected:
    CBluetoothDialView* Open()
    {
        auto* view = new CBluetoothDialView(model);
        ShowScreen(view);
        return view;
    }
    void Type(const std::string& keys)
    {
        for (char key : keys) {
            const POINT p = KeyAt(key);
            Tap(p.x, p.y);
        }
    }
    void TapCall() { Tap(435 + 66, 327 + 54); }
    void TapCorrection() { Tap(435 + 66, 113 + 29); }
};

TEST(BtDialKeysTest, EachKeyHasItsCharacter)
{
    const struct {
        int id;
        WCHAR character;
    } cases[] = {{BTDV_KEY0, u'0'}, {BTDV_KEY0 + 1, u'1'}, {BTDV_KEY0 + 5, u'5'}, {BTDV_KEY9, u'9'},
                 {BTDV_HASH, u'#'}, {BTDV_STAR, u'*'},     {BTDV_CORRECT, 0},     {BTDV_CALL, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.character, CBluetoothDialView::KeyCharacter(c.id)) << c.id;
}

TEST_F(BtDialViewTest, TypingZeroOneZeroAndCallDialsTheNumberAndKeepsIt)
{
    CBluetoothDialView* view = Open();
    Type("010");
    EXPECT_EQ(u"010", Text(view, BTDV_FIELD));
    TapCall();
    EXPECT_EQ((Log{"play 010", "op 99"}), Sent());
    EXPECT_EQ(u"010", Text(view, BTDV_FIELD));
}

TEST_F(BtDialViewTest, TheCorrectionKeyDeletesTheLastCharacter)
{
    CBluetoothDialView* view = Open();
    Type("0105");
    TapCorrection();
    EXPECT_EQ(u"010", Text(view, BTDV_FIELD));
    Type("#*");
    EXPECT_EQ(u"010#*", Text(view, BTDV_FIELD));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(BtDialViewTest, TheCallKeyDialsOncePerPress)
{
    Open();
    Type("114");
    for (int kind : {AEV_HOLDSTART, AEV_SHORTPRESS, AEV_SHORTEND})
        Key(FID_EXT_PHONEOFFHELD, kind);
    EXPECT_EQ((Log{"play 114", "op 99"}), Sent());
}

TEST_F(BtDialViewTest, NothingIsDialledWithoutANumberOrAHandsFreePhone)
{
    const struct {
        int summary;
        const char* keys;
    } cases[] = {{BTSUM_HANDSFREE, ""}, {BTSUM_IDLE, "010"}, {5, "010"}, {BTSUM_NOTREADY, "010"}};
    for (const auto& c : cases) {
        info[BTV_SUMMARY] = c.summary;
        while (frame->IsLayerShown(kScreenId))
            frame->PopLayer(kScreenId);
        Open();
        Type(c.keys);
        TapCall();
        EXPECT_TRUE(Sent().empty()) << c.summary << " " << c.keys;
    }
}

TEST_F(BtDialViewTest, ARefusedNumberSendsNoDial)
{
    refused.insert(0);
    Open();
    Type("010");
    TapCall();
    EXPECT_EQ((Log{"play 010"}), Sent());
}

TEST_F(BtDialViewTest, DuringACallTheKeysSendTonesAndTheCallButtonDialsNothing)
{
    info[BTQ_CALLSTATE] = CALLSTATE_TALKING;
    CBluetoothDialView* view = Open();
    Type("5#");
    EXPECT_EQ(u"5#", Text(view, BTDV_FIELD));
    TapCall();
    EXPECT_EQ((Log{"op 108:53", "op 108:35"}), Sent());
}

TEST_F(BtDialViewTest, EnteringThePageClearsTheNumber)
{
    Open();
    Type("010");
    frame->PopLayer(kScreenId);
    Pump();
    CBluetoothDialView* view = Open();
    EXPECT_EQ(u"", Text(view, BTDV_FIELD));
    Type("7");
    EXPECT_EQ(u"7", Text(view, BTDV_FIELD));
}

TEST_F(BtDialViewTest, Screenshot)
{
    Open();
    Type("01012345678");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NumberTyped"));
}

} // namespace
