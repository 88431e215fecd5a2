// The micom's steering-wheel keys: the built-in types decode each wheel
// button as its own key, the learning commands teach the learned set one
// key at a time (each confirmed with its notice value), a save keeps what
// was learned on top of what was kept, leaving drops what was not saved,
// delete-all forgets everything, and a learned button answers as its key.
#include "sim/micom/MicomSteering.h"

#include "platform/base/Error.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using sim::CMicomSteering;

class MicomSteering : public ::testing::Test {
protected:
    MicomSteering()
    {
        steering.SetSignals([this](DWORD value) { heard.push_back("notice " + std::to_string(value)); },
                            [this](int code, DWORD holdMs) {
                                heard.push_back(std::string("press ") + CMicomSteering::kButtonNames[code] + " "
                                                + std::to_string(holdMs));
                            });
    }
    BOOL Learn(BYTE argument) { return steering.Command(kSteeringLearnLetter, argument); }
    BOOL Learn(SteeringLearn command) { return Learn(static_cast<BYTE>(command)); }
    BOOL Learn(SteeringKeyCode key) { return Learn(static_cast<BYTE>(key)); }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }

    CMicomSteering steering;
    std::vector<std::string> heard;
};

TEST_F(MicomSteering, ABuiltInTypeDecodesEachButtonAsItsOwnKey)
{
    EXPECT_EQ(CMicomSteering::kDefaultType, steering.Current().type);
    ASSERT_TRUE(steering.Command('s', kSteeringNoArgument));
    EXPECT_EQ('s', steering.Current().type);
    EXPECT_EQ("key volup", steering.Press("volup", 0));
    EXPECT_EQ((std::vector<std::string>{"press volup 0"}), Take());
    EXPECT_EQ("", steering.Press("horn", 0));
    EXPECT_TRUE(Take().empty());
}

TEST_F(MicomSteering, TheLearningFlowOnItsCommandBytes)
{
    struct Row {
        BYTE letter, argument; // a command, or letter 0: a press of the button
        const char* button;
        BOOL accepted;
        std::string reply;
        std::vector<std::string> heard;
    };
    const Row rows[] = {
        {'l', 0xFF, "", TRUE, "", {}},                           // enter learning
        {0, 0, "mute", TRUE, "ignored while learning", {}},      // no key named yet
        {'l', 3, "", TRUE, "", {}},                              // learn the mute key
        {0, 0, "mute", TRUE, "learned mute", {"notice 19"}},     // held: confirmed, 16 + 3
        {'l', 0, "", TRUE, "", {}},                              // learn seek up...
        {0, 0, "voice", TRUE, "learned seekup", {"notice 16"}},  // ...on the voice button
        {'l', 10, "", TRUE, "", {"notice 26"}},                  // save
        {'l', 12, "", TRUE, "", {}},                             // leave
        {0, 0, "mute", TRUE, "key mute", {"press mute 0"}},      // the learned set answers
        {0, 0, "voice", TRUE, "key seekup", {"press seekup 0"}}, // as its learned key
        {0, 0, "power", TRUE, "not learned", {}},                // an unlearned button: nothing
        {'l', 5, "", FALSE, "", {}},                             // a key outside learning
        {'l', 13, "", FALSE, "", {}},                            // an unknown argument
        {'x', 0xFF, "", FALSE, "", {}},                          // an unknown letter
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, static_cast<char>(row.letter ? row.letter : '-')) + " "
                     + std::to_string(row.argument) + " " + row.button);
        if (row.letter) {
            EXPECT_EQ(row.accepted, steering.Command(row.letter, row.argument));
            if (!row.accepted) {
                EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
            }
        } else {
            EXPECT_EQ(row.reply, steering.Press(row.button, 0));
        }
        EXPECT_EQ(row.heard, Take());
    }
    EXPECT_EQ("type l, learned seekup=voice mute", steering.Describe());
}

TEST_F(MicomSteering, ASaveKeepsEarlierKeysLeavingDropsUnsavedOnesAndDeleteAllForgetsAll)
{
    ASSERT_TRUE(Learn(kSteeringNoArgument));
    ASSERT_TRUE(Learn(SteeringKeyCode::Mute));
    steering.Press("mute", 0);
    ASSERT_TRUE(Learn(SteeringLearn::Save));
    ASSERT_TRUE(Learn(SteeringLearn::Leave));

    // A second visit: the power key learned on the mute button (which then
    // is power's alone), saved; the mode key learned but not saved.
    ASSERT_TRUE(Learn(kSteeringNoArgument));
    ASSERT_TRUE(Learn(SteeringKeyCode::Power));
    steering.Press("mute", 0);
    ASSERT_TRUE(Learn(SteeringLearn::Save));
    ASSERT_TRUE(Learn(SteeringKeyCode::Mode));
    steering.Press("mode", 0);
    ASSERT_TRUE(Learn(SteeringLearn::Leave));
    EXPECT_EQ("type l, learned power=mute", steering.Describe());
    Take();
    EXPECT_EQ("key power", steering.Press("mute", 0));
    EXPECT_EQ("not learned", steering.Press("mode", 0));

    ASSERT_TRUE(Learn(kSteeringNoArgument));
    ASSERT_TRUE(Learn(SteeringLearn::DeleteAll));
    ASSERT_TRUE(Learn(SteeringLearn::Leave));
    EXPECT_EQ("type l, learned none", steering.Describe());
    Take();
    EXPECT_EQ("not learned", steering.Press("mute", 0));
    EXPECT_TRUE(Take().empty());
}

TEST(MicomSteeringState, TheTypeAndTheKeptSetSurviveARestartAndADamagedFileIsLeftAside)
{
    TempFolder folder{"micom-swkey"};
    const std::string file = folder.Path() + "/NEC1.state-swkey";
    {
        CMicomSteering steering(file);
        ASSERT_TRUE(steering.Command(kSteeringLearnLetter, kSteeringNoArgument));
        ASSERT_TRUE(steering.Command(kSteeringLearnLetter, static_cast<BYTE>(SteeringKeyCode::Mute)));
        steering.Press("voice", 0);
        ASSERT_TRUE(steering.Command(kSteeringLearnLetter, static_cast<BYTE>(SteeringLearn::Save)));
        // Learned but not saved when the power goes: not kept.
        ASSERT_TRUE(steering.Command(kSteeringLearnLetter, static_cast<BYTE>(SteeringKeyCode::Mode)));
        steering.Press("mode", 0);
    }
    {
        CMicomSteering steering(file);
        EXPECT_EQ("type l, learned mute=voice", steering.Describe());
        EXPECT_EQ("key mute", steering.Press("voice", 0));
        ASSERT_TRUE(steering.Command('q', kSteeringNoArgument));
    }
    EXPECT_EQ("type q, learned mute=voice", CMicomSteering(file).Describe());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "l\x09\x20";
    EXPECT_EQ("type p, learned none", CMicomSteering(file).Describe());
}

} // namespace
