// The radio model over a scripted bridge on the manual clock: the tune and
// its confirmation (also when the user moved on meanwhile), manual and
// repeated stepping, seek, best station memory, the preset scan, presets,
// the status poll and the signal level, stepping through the found list.
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace radiotest;

using RadioModelTest = RadioFixture;

// The fixture's model sits at its default frequency, 8750. Taking the audio activates the bridge
// and sends a tune at once, and the state stays at RADIO_TUNING until the bridge's Tuned report
// arrives.
TEST_F(RadioModelTest, TakingTheSourceTunesTheCurrentFrequencyAndTheReportConfirmsIt)
{
    Open();
    TakeAudio();
    EXPECT_EQ(Take(log), (Log{"activate 1", "tune 8750"}));
    EXPECT_EQ(model->GetState(), RADIO_TUNING);
    EXPECT_TRUE(model->IsTunerTuning());
    // Drains the notifications from opening and taking the source, so the next comparison holds
    // only what the confirmation produced.
    Notices();
    Confirm();
    EXPECT_EQ(model->GetState(), RADIO_TUNED);
    EXPECT_EQ(Notices(), Log{"13 8750"});
    // The same frequency again needs no bridge call.
    EXPECT_EQ(model->Tune(8750), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(RadioModelTest, ARefusedTuneReportsTheResultAndMayBeTriedAgain)
{
    Open();
    // With DeviceFailure as the bridge's answer, the tune started by TakeAudio fails. The model
    // goes back to RADIO_IDLE instead of waiting for a report, and it passes the result on in a
    // notification.
    tuner->tuneResult = TunerResult::DeviceFailure;
    TakeAudio();
    EXPECT_EQ(model->GetState(), RADIO_IDLE);
    EXPECT_TRUE(Heard("2 3"));
    tuner->tuneResult = TunerResult::Done;
    // Empties the log so that the comparison after TuneCurrent sees only the retry's bridge call.
    Take(log);
    EXPECT_EQ(model->TuneCurrent(), 1);
    EXPECT_EQ(Take(log), Log{"tune 8750"});
}

TEST_F(RadioModelTest, AConfirmationAfterTheUserSteppedOnTunesAgainAfter100Ms)
{
    Open();
    TakeAudio();
    Take(log);
    // A direct tune is refused while one runs; a step moves on.
    EXPECT_EQ(model->TuneTo(9000), 0);
    // Moves the model's frequency one step up, from 8750 to 8760. No bridge call is made because
    // the first tune has not been confirmed yet.
    EXPECT_EQ(model->Search().StepFrequency(TRUE, FALSE, FALSE), 1);
    // A wait of 500 ms covers the settle time, but the pending step is held back while the first
    // tune has no confirmation.
    Wait(500); // the settle time ends while the first tune runs: no tune yet
    EXPECT_TRUE(log.empty());
    const DWORD before = GetTickCount();
    // Handling the late confirmation moves the manual clock by exactly kRadioRetuneWaitMs before
    // the tune to 8760 is sent, so the wait is spent inside the report's handling.
    Confirm();
    EXPECT_EQ(GetTickCount() - before, kRadioRetuneWaitMs);
    EXPECT_EQ(Take(log), Log{"tune 8760"});
    EXPECT_EQ(model->GetState(), RADIO_TUNING);
    Notices();
    Confirm();
    EXPECT_EQ(model->GetState(), RADIO_TUNED);
    EXPECT_EQ(Notices(), Log{"13 8760"});
}

TEST_F(RadioModelTest, StepsWithinTheSettleTimeTuneOnceToTheLastFrequency)
{
    Open();
    TakeAudio();
    Confirm();
    Take(log);
    Notices();
    // Each step restarts the settle time. Three steps 400 ms apart give 8760, 8770 and 8780, and
    // each one sends a notification but no tune.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model->Search().StepFrequency(TRUE, FALSE, FALSE), 1);
        Wait(400);
    }
    EXPECT_EQ(Notices(), (Log{"8 8760", "8 8770", "8 8780"}));
    EXPECT_TRUE(log.empty());
    // 400 + 100 = 500 ms after the last step, the settle time ends. The bridge gets one stop and
    // then a single tune to the last frequency, 8780.
    Wait(100);
    EXPECT_EQ(Take(log), (Log{"stop", "tune 8780"}));
}

TEST_F(RadioModelTest, StepsWrapAtTheBandEndsOnlyWhenAsked)
{
    struct Case {
        int from;
        BOOL up;
        BOOL wrap;
        int answer;
        int to;
    };
    // Going up from the band's last frequency, 10800, gives 8750 only with wrap. Without wrap the
    // answer is 0 and the frequency stays. A step inside the band always moves by 10.
    const Case cases[] = {
        {10800, TRUE, TRUE, 1, 8750},  {8750, FALSE, TRUE, 1, 10800}, {10800, TRUE, FALSE, 0, 10800},
        {8750, FALSE, FALSE, 0, 8750}, {9000, TRUE, FALSE, 1, 9010}, // frequencies: not a code
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(Say("from ", c.from));
        model->SetBandCurrent(c.from);
        EXPECT_EQ(model->Search().StepFrequency(c.up, c.wrap, FALSE), c.answer);
        EXPECT_EQ(model->GetFrequency(), c.to);
    }
}

TEST_F(RadioModelTest, RepeatedSteppingMovesEvery50MsAndTunesWhenReleased)
{
    Open();
    TakeAudio();
    Confirm();
    Take(log);
    // The first step is taken at the call itself, and with wrap it goes down from 8750 to the
    // band's last frequency, 10800.
    model->Search().StartRepeatStep(FALSE, TRUE);
    EXPECT_EQ(model->GetFrequency(), 10800);
    EXPECT_TRUE(model->Search().IsRepeatStepping());
    Wait(50);
    // Two periods of 50 ms give two more steps, 10790 and then 10780, with no bridge call in
    // between.
    Wait(50);
    EXPECT_EQ(model->GetFrequency(), 10780);
    EXPECT_TRUE(log.empty());
    // Stopping the repeated steps tunes the reached frequency at once, without a settle time. The
    // later Wait(200) shows that no timer steps any further.
    model->Search().StopRepeatStep();
    EXPECT_FALSE(model->Search().IsRepeatStepping());
    EXPECT_EQ(Take(log), (Log{"stop", "tune 10780"}));
    Wait(200);
    EXPECT_EQ(model->GetFrequency(), 10780);
}

TEST_F(RadioModelTest, ASeekFollowsTheBridgesStationsAndEndsOnTheLast)
{
    Open();
    TakeAudio();
    Confirm();
    Take(log);
    Notices();
    // Starting a seek mutes the model, and the mute word becomes 1.
    ASSERT_EQ(model->Search().StartSeek(TRUE), 1);
    EXPECT_EQ(model->GetMuteWord(), 1);
    EXPECT_TRUE(model->Search().IsSeeking());
    // A seek the other way while one runs only turns it round.
    EXPECT_EQ(model->Search().StartSeek(FALSE), 1);
    EXPECT_EQ(Take(log), Log{"seek 1"});
    // The bridge lists one station at 9510 with level 40. The SearchEnded report then ends the
    // seek, and the model tells the bridge to end it with report set to 1.
    Found({{9510, 40}}, TunerReport::StationFound);
    Found({}, TunerReport::SearchEnded);
    EXPECT_FALSE(model->Search().IsSeeking());
    EXPECT_EQ(Notices(), (Log{"51 8750", "52 9510", "209 9510"}));
    EXPECT_EQ(Take(log), Log{"end seek 1"});
    // Only FinishSeek lifts the mute and tunes the last station found, 9510.
    model->Search().FinishSeek();
    EXPECT_EQ(model->GetMuteWord(), 0);
    EXPECT_EQ(Take(log), (Log{"stop", "tune 9510"}));
    EXPECT_TRUE(Heard("55 9510"));
}

TEST_F(RadioModelTest, ACancelledSeekRestoresTheFrequencyAndPreset)
{
    Open();
    TakeAudio();
    Confirm();
    model->Search().StartSeek(TRUE);
    Found({{9510, 40}}, TunerReport::StationFound);
    Take(log);
    // Ends the seek as cancelled. The frequency (8750) and preset (0) from before the seek come
    // back although 9510 was found, and the old frequency is tuned again.
    model->Search().EndSeek(TRUE, TRUE);
    EXPECT_EQ(model->GetFrequency(), 8750);
    EXPECT_EQ(model->GetCurrentPreset(), 0);
    EXPECT_EQ(Take(log), (Log{"end seek 1", "stop", "tune 8750"}));
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioModelTest, ASeekOrBsmTheBridgeRefusesChangesNothing)
{
    Open();
    TakeAudio();
    Confirm();
    // The bridge refuses every search. Both starts then answer 0, no search mode stays set, the
    // model is not muted and the frequency does not move.
    tuner->seekResult = TunerResult::DeviceFailure;
    EXPECT_EQ(model->Search().StartSeek(TRUE), 0);
    EXPECT_EQ(model->Search().StartBsm(0, 0), 0);
    EXPECT_EQ(model->Search().GetModes(), 0u);
    EXPECT_EQ(model->GetMuteWord(), 0);
    EXPECT_EQ(model->GetFrequency(), 8750);
}

TEST_F(RadioModelTest, BsmKeepsTheStrongestStationsInAscendingOrder)
{
    Open();
    TakeAudio();
    Confirm();
    ASSERT_EQ(model->Search().StartBsm(0, 0), 1);
    // Ten stations, the two weakest (9100 and 10500) drop out.
    Found({{8790, 30}, {8950, 50}, {9100, 5}, {9300, 60}, {9510, 90}}, TunerReport::StationFound);
    Found({{9700, 20}, {9930, 40}, {10100, 25}, {10500, 10}, {10650, 35}}, // frequencies: not a code
          TunerReport::SearchEnded);
    EXPECT_FALSE(model->Search().IsBsmRunning());
    EXPECT_EQ(Presets(), (std::vector<int>{8790, 8950, 9300, 9510, 9700, 9930, 10100, 10650})); // not a code
    // The model ends on 9510, the station with the highest level (90). The found list still holds
    // all ten stations, not only the eight kept.
    EXPECT_EQ(model->GetFrequency(), 9510);
    EXPECT_EQ(model->GetFoundList()->size(), 10u);
    EXPECT_TRUE(Heard("215 1"));
    EXPECT_EQ(model->GetMuteWord(), 0);
}

TEST_F(RadioModelTest, BsmWithThreeStationsOverwritesOnlyTheFirstThreePresets)
{
    Open();
    TakeAudio();
    Confirm();
    model->Search().StartBsm(0, 0);
    // The three stations are sorted into slots 0 to 2, and the model tunes 8900, which has the
    // highest level (70). Slots 3 to 7 keep the default presets 9590 to 10800.
    Found({{10300, 20}, {8900, 70}, {9600, 40}}, TunerReport::SearchEnded);
    EXPECT_EQ(Presets(), (std::vector<int>{8900, 9600, 10300, 9590, 9810, 10270, 10770, 10800}));
    EXPECT_EQ(model->GetFrequency(), 8900);
}

TEST_F(RadioModelTest, BsmWithoutAStationRestoresWhereItWas)
{
    Open();
    TakeAudio();
    Confirm();
    model->SelectPreset(3, TRUE);
    model->TunePreset(3);
    Confirm();
    model->Search().StartBsm(0, 0);
    // Every station has level 0, so none is kept. The model returns to 9590 and preset 3, and
    // preset 0 is still the default, 8750.
    Found({{8800, 0}, {9000, 0}}, TunerReport::SearchEnded);
    EXPECT_TRUE(Heard("215 0"));
    EXPECT_EQ(model->GetFrequency(), 9590);
    EXPECT_EQ(model->GetCurrentPreset(), 3);
    EXPECT_EQ(Presets().front(), 8750);
}

TEST_F(RadioModelTest, AnEqualLevelReplacesTheHighestWeakestStationOnlyFromBelow)
{
    Open();
    TakeAudio();
    Confirm();
    model->Search().StartBsm(0, 0);
    std::vector<FoundStation> full;
    // Eight stations with level 10, from 9000 to 9700, fill every slot, so the highest kept
    // station is 9700.
    for (int f = 9000; f < 9800; f += 100)
        full.push_back({f, 10});
    full.push_back({9900, 10}); // higher than every kept one: dropped
    full.push_back({8800, 10}); // lower than the highest (9700): replaces it
    Found(full, TunerReport::SearchEnded);
    EXPECT_EQ(Presets(), (std::vector<int>{8800, 9000, 9100, 9200, 9300, 9400, 9500, 9600}));
}

TEST_F(RadioModelTest, APresetScanPlaysEachPresetFor5SecondsAndStopsAtItsStart)
{
    Open();
    TakeAudio();
    Confirm();
    // RemovePreset(-1) clears the list, so that the three presets added next are the only ones.
    model->RemovePreset(-1);
    for (int f : {9000, 9500, 10000})
        model->AddPreset(-1, f);
    model->SelectPreset(1, FALSE);
    Take(log);
    Notices();
    // The scan starts at the selected preset, index 1 (9500), and tunes it at once.
    model->Search().StartPresetScan();
    EXPECT_EQ(Take(log), (Log{"stop", "tune 9500"}));
    Wait(4999);
    EXPECT_TRUE(log.empty());
    // A preset plays for exactly 5000 ms: at 4999 ms there was no call, and at 5000 ms the next
    // preset is tuned.
    Wait(1);
    EXPECT_EQ(Take(log), (Log{"stop", "tune 10000"}));
    // The scan wraps from the last preset to preset 0 (9000). Once every preset has been played,
    // the scan ends and the model stays on 9000.
    Wait(5000);
    EXPECT_EQ(Take(log), (Log{"stop", "tune 9000"}));
    EXPECT_FALSE(model->Search().IsPresetScanRunning());
    const Log notices = Notices();
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(Log(notices.end() - 2, notices.end()), (Log{"221 1", "204 1"}));
    EXPECT_EQ(model->GetTunedFrequency(), 9000);
    Wait(5000);
    EXPECT_TRUE(log.empty());
}

TEST_F(RadioModelTest, APresetScanStopsOnAKeyAndTheStationStays)
{
    Open();
    TakeAudio();
    Confirm();
    model->Search().StartPresetScan();
    // After 5000 ms the scan has moved from the start preset, 8750, to the next default preset,
    // 8910.
    Wait(5000);
    Take(log);
    // Finishing the scan keeps the station that plays and stops its timer, so the later 5000 ms
    // bring no tune.
    model->Search().FinishPresetScan();
    EXPECT_TRUE(Heard("221 1"));
    Wait(5000);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(model->GetFrequency(), 8910);
}

TEST_F(RadioModelTest, PresetsAreAddedRemovedAndStored)
{
    Open();
    TakeAudio();
    Confirm();
    Notices();
    // Full: adding drops the last one first.
    model->SetBandCurrent(9990);
    // AddPreset(1, -1) inserts the current frequency (9990) at index 1 and answers that index. The
    // eight-slot list drops its last preset, 10800.
    EXPECT_EQ(model->AddPreset(1, -1), 1);
    EXPECT_EQ(Presets(), (std::vector<int>{8750, 9990, 8910, 9190, 9590, 9810, 10270, 10770}));
    EXPECT_EQ(Notices(), (Log{"207 7", "206 1"}));
    // The current preset keeps its station when one is put in before it,
    // and is none once it is the one dropped.
    model->SelectPreset(3, FALSE);
    const int station = model->GetPresetFrequency(3);
    EXPECT_EQ(model->AddPreset(2, 10500), 2);
    EXPECT_EQ(model->GetCurrentPreset(), 4);
    EXPECT_EQ(model->GetPresetFrequency(4), station);
    model->SelectPreset(7, FALSE);
    // The current preset was index 7. Inserting at 0 pushes it out of the list, so it becomes -1.
    EXPECT_EQ(model->AddPreset(0, 10600), 0);
    EXPECT_EQ(model->GetCurrentPreset(), -1);
    model->SelectPreset(0, FALSE);
    Notices();
    // Removing the current preset clears it first.
    EXPECT_EQ(model->RemovePreset(0), 1);
    EXPECT_EQ(model->GetCurrentPreset(), -1);
    EXPECT_EQ(Notices(), (Log{"204 -1", "207 0"}));
    EXPECT_EQ(model->StorePreset(2, 10100), 1);     // 101.0 MHz: not a code
    EXPECT_EQ(model->GetPresetFrequency(2), 10100); // not a code
    EXPECT_TRUE(Heard("205 2"));
    // Index 9 lies past the eight slots, so StorePreset answers 0.
    EXPECT_EQ(model->StorePreset(9, 10100), 0); // not a code
    // Everything is on disk: the next model finds it.
    const std::vector<int> kept = Presets();
    Close();
    Open();
    EXPECT_EQ(Presets(), kept);
}

TEST_F(RadioModelTest, PresetSelectionWrapsRoundTheList)
{
    Open();
    TakeAudio();
    Confirm();
    model->SelectPreset(7, FALSE);
    // From the last preset (7), the next preset wraps to 0. Confirm ends that tune before the
    // previous-preset action is given.
    model->ActionIsInvoked(RMA_NEXTPRESET, AEV_DEFAULT, 0);
    EXPECT_EQ(model->GetCurrentPreset(), 0);
    Confirm();
    model->ActionIsInvoked(RMA_PREVPRESET, AEV_DEFAULT, 0);
    EXPECT_EQ(model->GetCurrentPreset(), 7);
    EXPECT_EQ(model->GetFrequency(), 10800);
}

TEST_F(RadioModelTest, TheStatusPollReportsTheSignalLevel)
{
    Open();
    TakeAudio();
    Confirm();
    Notices();
    tuner->status = {-1, -1, 1};
    // Starting the poll notifies at once with -1, before any status has been read. After that, the
    // status is polled every 1000 ms.
    model->Reception().SetStatusPoll(1000);
    EXPECT_EQ(Notices(), Log{"32 -1"});
    Wait(1000);
    EXPECT_EQ(Notices(), (Log{"20 0", "32 1"}));
    EXPECT_EQ(model->Reception().GetSignal(), 1);
    EXPECT_EQ(model->GetIndicatorValue(), 1);
    tuner->status = {-1, -1, 0};
    Wait(1000);
    EXPECT_EQ(Notices(), (Log{"20 1", "32 0"}));
    model->Reception().StopStatusPoll();
    tuner->status = {-1, -1, 1};
    // After StopStatusPoll, no more notifications come even though the status has changed.
    Wait(3000);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(RadioModelTest, TheSignalLevelScalesByTheSecondValue)
{
    struct Case {
        int a, b, c, level;
    };
    // When the third value is -1, the level comes from the first two. With 50, a second value of
    // 12000, 9000, 6000 or 100 gives 30, 40, 45 or 50, and a first value of 4 or 7 gives 0. When
    // the first two are -1, the third value is the level itself.
    const Case cases[] = {
        {50, 12000, -1, 30}, {50, 9000, -1, 40}, {50, 6000, -1, 45}, {50, 100, -1, 50},
        {4, 0, -1, 0},       {-1, -1, 1, 1},     {-1, -1, 0, 0},     {7, 12000, -1, 0},
    };
    Open();
    for (const Case& c : cases)
        EXPECT_EQ(model->SignalLevel(c.a, c.b, c.c), c.level) << c.a << " " << c.b << " " << c.c;
}

TEST_F(RadioModelTest, TheFoundListIsSteppedRoundItsEnds)
{
    struct Case {
        bool fm;
        int from;
        BOOL up;
        int to;
    };
    // Steps through the found list, not the band. FM goes up from 9000 to the next listed station,
    // 9190, and down to 8910. At either end of the list the step wraps: for AM, 1500 up gives 603
    // and 540 down gives 1251.
    const Case cases[] = {
        {true, 10800, TRUE, 8750}, {true, 8750, FALSE, 10800}, {true, 9000, TRUE, 9190}, {true, 9000, FALSE, 8910},
        {false, 900, TRUE, 972},   {false, 900, FALSE, 792},   {false, 1500, TRUE, 603}, {false, 540, FALSE, 1251},
        {false, 1000, TRUE, 1134}, {false, 1000, FALSE, 972},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Say("from ", c.from));
        // Each case opens its own model, tunes its start frequency and closes the model again, so
        // the cases do not share state.
        Open(c.fm);
        TakeAudio();
        Confirm();
        model->SetBandCurrent(c.from);
        model->TuneCurrent();
        Confirm();
        EXPECT_EQ(model->TuneNextListed(c.up), 1);
        EXPECT_EQ(model->GetFrequency(), c.to);
        Close();
    }
}

TEST_F(RadioModelTest, AStoredStationJoinsTheFoundListInOrder)
{
    Open();
    TakeAudio();
    Confirm();
    model->SetBandCurrent(9000);
    // Storing 9000, which is not listed, inserts it in order between 8910 and 9190, and the list
    // grows from eight entries to nine.
    model->StorePreset(0, -1);
    EXPECT_EQ(*model->GetFoundList(), (std::vector<int>{8750, 8910, 9000, 9190, 9590, 9810, 10270, 10770, 10800}));
}

TEST_F(RadioModelTest, ABandChangeTunesTheNewBandsFrequency)
{
    Open();
    TakeAudio();
    Confirm();
    Take(log);
    // Band 1 is tuned at its own current frequency, 8810. A band index of 3 is refused with 0.
    EXPECT_EQ(model->SelectBand(1), 1);
    EXPECT_EQ(model->GetBandIndex(), 1);
    EXPECT_EQ(Take(log), (Log{"stop", "tune 8810"}));
    EXPECT_TRUE(Heard("202 1"));
    EXPECT_EQ(model->SelectBand(3), 0);
}

TEST_F(RadioModelTest, ReleasingTheSourceStopsEverythingAndSaves)
{
    Open();
    TakeAudio();
    Confirm();
    model->Search().StartPresetScan();
    Take(log);
    DWORD granted = 0;
    // Releasing the source during a preset scan clears every search mode, stops and deactivates
    // the bridge and resets the tuned frequency to -1. The 10000 ms wait that follows shows that
    // no scan timer is left.
    model->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
    EXPECT_EQ(model->Search().GetModes(), 0u);
    EXPECT_EQ(model->GetState(), RADIO_IDLE);
    EXPECT_EQ(model->GetTunedFrequency(), -1);
    EXPECT_EQ(Take(log), (Log{"stop", "activate 0"}));
    Wait(10000);
    EXPECT_TRUE(log.empty());
}

} // namespace
