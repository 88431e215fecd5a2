// The radio records: the FM/AM payload's defaults, its validation against
// the band plan, the found-list count and its 50 slots, damaged records that
// load as the defaults, a power cut at every write step of a save, the
// DMB/DAB records with their status-block copies; and the get-or-create
// functions of the FM and AM models with their references and clean-up.
#include "Source/models/RadioRecord.h"

#include "Lib_cpp/core/Diag.h"
#include "Source/devices/tuner/RadioBridgeDevice.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/ModelFactory.h"
#include "platform/io/PowerCut.h"
#include "platform/io/RawDisk.h"
#include "tests/wren/models/RadioFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using namespace radiotest;

using Payload = std::array<BYTE, kRadioPayloadSize>;
// The FM plan used for validation: frequencies from 8750 to 10800 in steps of 10.
constexpr RadioRecordPlan kFm{8750, 10800, 10};

// Reads the 32-bit word at a byte offset of the payload. Per-band fields lie 4 bytes apart, so
// band n is at offset + 4 * n.
int WordAt(const Payload& payload, DWORD offset)
{
    return static_cast<int>(platform::GetRawWord(payload.data() + offset));
}

void PutAt(Payload& payload, DWORD offset, int value)
{
    platform::PutRawWord(payload.data() + offset, static_cast<DWORD>(value));
}

// A fresh payload filled by DefaultRadioPayload for FM or for AM.
Payload Defaults(bool fm)
{
    Payload payload{};
    DefaultRadioPayload(fm, payload.data());
    return payload;
}

// Each band has eight presets of 4 bytes, so a band's presets take 32 bytes (band 1 starts at +32,
// band 2 at +64). Each band has a found list of 50 four-byte slots, which is 200 bytes, so band
// 1's list starts at +200.
TEST(RadioRecordTest, TheDefaultsHoldEachBandsPresetsAndList)
{
    const Payload fm = Defaults(true);
    EXPECT_EQ(WordAt(fm, RREC_BAND), 0);
    EXPECT_EQ(WordAt(fm, RREC_CURRENT + 4), 8810);
    EXPECT_EQ(WordAt(fm, RREC_PRESETS + 32 + 28), 10770);
    EXPECT_EQ(WordAt(fm, RREC_PRESETS + 64), 8750); // band 2 as band 0
    EXPECT_EQ(WordAt(fm, RREC_FOUND + 200 + 4), 8890);
    EXPECT_EQ(WordAt(fm, RREC_FOUNDCOUNT + 8), 8);
    // Band 0 lists 8 stations, so slot 8 (byte 32) and every later slot hold 0.
    EXPECT_EQ(WordAt(fm, RREC_FOUND + 8 * 4), 0); // slots 9 to 50 unwritten
    const Payload am = Defaults(false);
    EXPECT_EQ(WordAt(am, RREC_CURRENT + 8), 639);
    EXPECT_EQ(WordAt(am, RREC_PRESETS + 32), 531);
}

TEST(RadioRecordTest, ValidationChecksTheCurrentFrequenciesAndRoundsPresets)
{
    struct Case {
        const char* what;
        DWORD offset;
        int value;
        bool stands;
    };
    const Case cases[] = {
        {"off the step", RREC_CURRENT, 8755, false},
        {"below the band", RREC_CURRENT + 4, 8740, false},
        {"above the band", RREC_CURRENT + 8, 10810, false},
        {"the band's last frequency", RREC_CURRENT, 10800, true},
        {"a preset off the step", RREC_PRESETS + 4, 9595, true},
        {"a count beyond the slots", RREC_FOUNDCOUNT, 51, false},
        {"a negative count", RREC_FOUNDCOUNT + 4, -1, false},
    };
    // Each case damages one field of the defaults. A failed validation returns false and leaves
    // the whole payload equal to the defaults.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Payload payload = Defaults(true);
        PutAt(payload, c.offset, c.value);
        EXPECT_EQ(ValidateFMStatus(kFm, payload.data()), c.stands);
        if (!c.stands) {
            EXPECT_EQ(payload, Defaults(true));
        }
    }
    Payload rounded = Defaults(true);
    PutAt(rounded, RREC_PRESETS + 4, 9595);
    ValidateFMStatus(kFm, rounded.data());
    // A preset that is off the step is still valid but is rounded down to the step: 9595 becomes
    // 9590.
    EXPECT_EQ(WordAt(rounded, RREC_PRESETS + 4), 9590);
}

TEST(RadioRecordTest, AListedMinusOneMakesTheRecordUnusable)
{
    Payload payload = Defaults(true);
    // Offset 200 + 12 is slot 3 of band 1's found list. A -1 there, or in band 2's preset 1 (64 +
    // 4), makes the decode fail.
    PutAt(payload, RREC_FOUND + 200 + 12, -1);
    EXPECT_FALSE(DecodeRadioPayload(payload.data(), nullptr));
    payload = Defaults(true);
    PutAt(payload, RREC_PRESETS + 64 + 4, -1);
    EXPECT_FALSE(DecodeRadioPayload(payload.data(), nullptr));
}

TEST(RadioRecordTest, AFoundListOf60StoresTheFirst50AndTheCountIsClampedOnReading)
{
    RadioRecord record;
    ASSERT_TRUE(DecodeRadioPayload(Defaults(true).data(), &record));
    record.bands[2].found.clear();
    for (int i = 0; i < 60; ++i)
        record.bands[2].found.push_back(8750 + 10 * i);
    Payload payload{};
    // Only the first 50 of the 60 entries are written. Slot 49 holds 8750 + 10 * 49 = 9240, and
    // band 2's count is 50.
    EncodeRadioPayload(record, payload.data());
    EXPECT_EQ(WordAt(payload, RREC_FOUNDCOUNT + 8), 50);
    EXPECT_EQ(WordAt(payload, RREC_FOUND + 400 + 49 * 4), 8750 + 490);
    // The word at RREC_PRESETINDEX stays 0, so the ten extra entries were not written past band
    // 2's slots.
    EXPECT_EQ(WordAt(payload, RREC_PRESETINDEX), 0); // the list stayed in its slots
    RadioRecord back;
    ASSERT_TRUE(DecodeRadioPayload(payload.data(), &back));
    EXPECT_EQ(back.bands[2].found.size(), 50u);
    EXPECT_EQ(back.bands[0].presets, record.bands[0].presets);
    // A count far beyond the slots reads no further than them.
    PutAt(payload, RREC_FOUNDCOUNT + 8, 100000);
    ASSERT_TRUE(DecodeRadioPayload(payload.data(), &back));
    EXPECT_EQ(back.bands[2].found.size(), 50u);
}

TEST(RadioRecordTest, TheBroadcastRecordAndItsBlockCopies)
{
    BYTE payload[kBroadcastPayloadSize];
    DefaultBroadcastPayload(payload);
    // The default record has no channel, so the channel reads -1.
    EXPECT_EQ(DecodeBroadcastPayload(payload).channel, -1);
    EncodeBroadcastPayload({12, 1}, payload);
    const BroadcastRecord record = DecodeBroadcastPayload(payload);
    EXPECT_EQ(record.channel, 12);
    EXPECT_EQ(record.videoMode, 1);
    BYTE block[kMicomBlock0Size] = {};
    DefaultBlock0(block);
    // The block's "none" keeps the record's channel, its mode byte wins.
    EXPECT_EQ(MergeBroadcastBlock(true, record, block).channel, 12);
    EXPECT_EQ(MergeBroadcastBlock(true, record, block).videoMode, 0);
    // With false as the first argument, the block's DAB fields (B0_DABCHANNEL and B0_DABMODE) get
    // channel 30 and mode 1. A merge with true still keeps channel 12, so each flag reads only its
    // own fields.
    PutBroadcastBlock(false, {30, 1}, block);
    EXPECT_EQ(MergeBroadcastBlock(false, record, block).channel, 30);
    EXPECT_EQ(MergeBroadcastBlock(true, record, block).channel, 12);
    EXPECT_EQ(block[B0_DABMODE], 1);
    EXPECT_EQ(platform::GetRawWord(block + B0_DABCHANNEL), 30u);
}

// ---------------------------------------------------------------------------
// The records of the FM and AM models on disk

class RadioRecordFileTest : public RadioFixture {
protected:
    std::string File(bool fm = true) const
    {
        return unit.Host(fm ? "NAND/DATA/Wren_FMRadio.reg" : "NAND/DATA/Wren_AMRadio.reg");
    }
    std::vector<BYTE> Read(bool fm = true) const
    {
        std::ifstream in(File(fm), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Writes the fixed 16-byte header followed by the payload, which is the shape the models read
    // back. The payload therefore starts at byte 16 of the file.
    void Write(const Payload& payload, bool fm = true) const
    {
        BYTE header[16] = {16, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0};
        std::ofstream out(File(fm), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    }
};

TEST_F(RadioRecordFileTest, ADamagedRecordLoadsAsTheDefaults)
{
    struct Case {
        const char* what;
        DWORD offset;
        int value;
    };
    const Case cases[] = {
        {"an off-plan frequency", RREC_CURRENT + 4, 12000},
        {"a corrupt count", RREC_FOUNDCOUNT, 700},
        {"a preset of -1", RREC_PRESETS + 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a sound record with the current frequency set to 9990. The model
        // then comes up on the default frequency, 8750, with the default presets, so one damaged
        // field rejects the whole record.
        Payload payload = Defaults(true);
        PutAt(payload, RREC_CURRENT, 9990);
        PutAt(payload, c.offset, c.value);
        Write(payload);
        Open();
        EXPECT_EQ(model->GetFrequency(), 8750);
        EXPECT_EQ(Presets(), (std::vector<int>{8750, 8910, 9190, 9590, 9810, 10270, 10770, 10800}));
        Close();
    }
    // A sound one is taken.
    Payload payload = Defaults(true);
    PutAt(payload, RREC_CURRENT, 9990);
    // The off-step preset does not reject the record. The model loads 9990 and rounds preset 1
    // down to 9590.
    PutAt(payload, RREC_PRESETS + 4, 9595);
    Write(payload);
    Open();
    EXPECT_EQ(model->GetFrequency(), 9990);
    EXPECT_EQ(model->GetPresetFrequency(1), 9590);
}

TEST_F(RadioRecordFileTest, TheRecordKeepsBandFrequencyPresetsAndList)
{
    Open(false);
    TakeAudio();
    Confirm();
    model->SelectBand(1);
    Confirm();
    model->TuneTo(1404);
    Confirm();
    model->StorePreset(0, -1);
    DWORD granted = 0;
    // Releasing the source saves the record, and after Close the file has the full
    // kRadioRecordSize.
    model->ReleaseSource(&granted, MRF_AUDIO, ZONE_MAIN);
    Close();
    const std::vector<BYTE> file = Read(false);
    ASSERT_EQ(file.size(), kRadioRecordSize);
    Open(false);
    EXPECT_EQ(model->GetBandIndex(), 1);
    EXPECT_EQ(model->GetFrequency(), 1404);
    EXPECT_EQ(model->GetPresetFrequency(0), 1404);
    // The new preset 1404 has been inserted in order into the AM band's found list.
    EXPECT_EQ(*model->GetFoundList(), (std::vector<int>{531, 891, 1026, 1161, 1260, 1404, 1503, 1602}));
}

TEST_F(RadioRecordFileTest, SystemInitWritesTheDefaults)
{
    Open();
    model->SetBandCurrent(9000);
    model->StorePreset(0, -1);
    // SystemInit overwrites the stored change with the defaults, which appear right after the
    // 16-byte header.
    model->SystemInit();
    const std::vector<BYTE> file = Read();
    ASSERT_EQ(file.size(), kRadioRecordSize);
    const Payload defaults = Defaults(true);
    EXPECT_TRUE(std::equal(defaults.begin(), defaults.end(), file.begin() + 16));
}

// A power cut before each sync of a record's save, and after it: the unit
// comes back with the old or the new record, the new one whenever the save
// was done.
TEST_F(RadioRecordFileTest, APowerCutAtEveryWriteStepLeavesTheOldOrTheNewRecord)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    // sawOld and sawNew make sure that both outcomes occur over all the cut points.
    bool sawOld = false, sawNew = false;
    for (int sync = 1; sync < 10; ++sync) {
        SCOPED_TRACE(Say("power cut at sync ", sync));
        Payload old = Defaults(true);
        PutAt(old, RREC_CURRENT, 9000);
        Write(old);
        // Removes the .tmp file that a save cut short in an earlier pass may have left, so each
        // pass starts from the old record alone.
        std::filesystem::remove(File() + ".tmp");
        bool inside = false;
        {
            platform::PowerCutDisk disk({unit.Host("NAND")});
            disk.CutAtSync(sync);
            Open();
            model->SetBandCurrent(10100); // 101.0 MHz: not a code
            model->StorePreset(3, -1);    // writes the record
            Close();
            // IsCut() false means the save ended before the chosen sync, so the new record must
            // load. That pass is also the last, because later syncs would cut nothing.
            inside = disk.IsCut();
            for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
                disk.PowerOn(comeback);
                Open();
                const int preset = model->GetPresetFrequency(3);
                // Preset 3 is either the default, 9590, or the newly stored 10100, and the
                // frequency must belong to the same record (9000 or 10100), never a mix of the
                // two.
                EXPECT_TRUE(preset == 9590 || preset == 10100) << preset;        // not a code
                EXPECT_EQ(model->GetFrequency(), preset == 9590 ? 9000 : 10100); // not a code
                sawOld |= preset == 9590;
                sawNew |= preset == 10100; // not a code
                if (!inside) {
                    EXPECT_EQ(preset, 10100); // not a code
                }
                Close();
            }
        }
        if (!inside)
            break;
    }
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

// ---------------------------------------------------------------------------
// Get or create

class RadioFactoryTest : public RadioFixture {
protected:
    // Releases the center's models before the fixture's own TearDown runs.
    void TearDown() override
    {
        center.Models().ReleaseAllModels();
        RadioFixture::TearDown();
    }
    IxModelCenter center{50, 50, 0, 0};
};

TEST_F(RadioFactoryTest, TheSecondCallAnswersTheSameModelWithOneMoreReference)
{
    CFMRadioModel* fm = GetFMRadioModel();
    ASSERT_NE(fm, nullptr);
    // The first call answers the model with a reference count of 2, and each further call adds
    // one. The two Release calls give back the two references taken here.
    EXPECT_EQ(fm->GetRefCount(), 2);
    EXPECT_EQ(GetFMRadioModel(), fm);
    EXPECT_EQ(fm->GetRefCount(), 3);
    EXPECT_EQ(center.Models().FindModel(MODELID_FM), fm);
    fm->Release();
    fm->Release();
}

TEST_F(RadioFactoryTest, TheAmModelsBridgeIsAnAmBridge)
{
    CAMRadioModel* am = GetAMRadioModel();
    ASSERT_NE(am, nullptr);
    auto* bridge = dynamic_cast<devices::XxRadioBridgeDevice*>(am->GetBridge());
    ASSERT_NE(bridge, nullptr);
    EXPECT_FALSE(bridge->IsFm());
    // The AM model's band ends where the AM plan ends.
    EXPECT_EQ(am->GetBand()->last, devices::kAmBandPlan.last);
    CFMRadioModel* fm = GetFMRadioModel();
    ASSERT_NE(fm, nullptr);
    EXPECT_TRUE(dynamic_cast<devices::XxRadioBridgeDevice*>(fm->GetBridge())->IsFm());
    am->Release();
    fm->Release();
}

// The row's lambdas capture nothing, so the device's deleted flag and the log live in globals.
// FakeTuner's destructor sets the flag through its deleted pointer.
bool g_deviceDeleted = false;
Log g_factoryLog;

TEST_F(RadioFactoryTest, AFailingModelLeavesNoDeviceAndNoModelBehind)
{
    g_deviceDeleted = false;
    const ModelFactoryRow row = {
        MODELID_FM,
        MFL_TUNER,
        [](IxNotifyTarget* target) -> IxWorkerThread* {
            auto* tuner = new Tuner(true, &g_factoryLog);
            tuner->deleted = &g_deviceDeleted;
            EXPECT_EQ(target->GetRefCount(), 1); // the factory's only: the fake keeps none
            return tuner;
        },
        [](IxWorkerThread*) -> IxModel* { return nullptr; },
        nullptr,
        0,
    };
    // Clears the last error, so the check after the call sees only the error this call sets.
    IxSetLastError({0, 0});
    // The model maker answers nullptr. GetOrCreateModel then answers nullptr, deletes the device
    // it made, registers no model and sets IXERR_NOMEMORY.
    EXPECT_EQ(GetOrCreateModel(row), nullptr);
    EXPECT_TRUE(g_deviceDeleted);
    EXPECT_EQ(center.Models().GetModelCount(), 0);
    IxLastError error{};
    IxGetLastError(&error);
    EXPECT_EQ(error.kind, static_cast<DWORD>(IXERR_NOMEMORY));
}

TEST_F(RadioFactoryTest, ARowWithABootWaitWaitsOnlyInTheFirstSeconds)
{
    const ModelFactoryRow row = {
        MODELID_DAB, 0,
        nullptr,     [](IxWorkerThread*) -> IxModel* { return new FakeModel(MODELID_DAB, &g_factoryLog); },
        nullptr,     2000,
    };
    // Sets the manual clock to 0, inside the boot period. Each call made then waits the row's 2000
    // ticks, even when the model already exists (0 → 2000 → 4000).
    clock.Set(0);
    IxModel* first = GetOrCreateModel(row);
    EXPECT_EQ(GetTickCount(), 2000u);
    IxModel* second = GetOrCreateModel(row);
    EXPECT_EQ(GetTickCount(), 4000u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 3);
    // From kFactoryBootTicks on, the call no longer waits and the clock stays where it is.
    clock.Set(kFactoryBootTicks);
    GetOrCreateModel(row);
    EXPECT_EQ(GetTickCount(), kFactoryBootTicks);
    first->Release();
    first->Release();
    first->Release();
}

} // namespace
