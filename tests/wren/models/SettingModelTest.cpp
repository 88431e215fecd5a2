// The setting model on the simulated board: the EQ presets to the audio
// processor band by band, the record's fields and their accessors, the 3D
// menu's background path (bounded to its field), the screen saver's folder
// test, the load-complete action, and the record across a restart and when
// damaged.
#include "Source/models/SettingModel.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "platform/io/Device.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace modeltest;

// Fixture that installs the simulated micom, audio processor and connection status, opens the
// unit's devices, creates a model center and keeps the setting model and its record; TearDown
// undoes these steps in reverse order.
class SettingModelTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        // The saved record is written to NAND/DATA/Wren_Setting.reg, so this folder must exist
        // before the center is created and before any call to SaveLastStatus.
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        IxBusyScope busy(frame);
        // Create runs while this scope holds the frame, the same way Restart does it, so both
        // start the center alike.
        ASSERT_TRUE(center->Create());
        model = GetSettingModel();
        ASSERT_NE(model, nullptr);
        // The record is byte-addressed: the tests read and write its fields directly through
        // SettingWord and PutSettingWord at byte offsets, many of them odd, such as 713.
        status = model->GetStatus();
        ASSERT_NE(status, nullptr);
    }
    void TearDown() override
    {
        ReleaseModel();
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        // Any unit state written during a test is reset here, before the simulated devices are
        // removed.
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // The test's reference goes before the center, which deletes the model
    // with its own.
    void ReleaseModel()
    {
        if (model)
            model->Release();
        // Nulling the pointer makes a second call harmless. Restart calls this and TearDown calls
        // it again, and if Restart found no model, TearDown skips the release.
        model = nullptr;
    }
    // The seven bands the processor holds.
    std::vector<int> Bands() const
    {
        std::vector<int> out;
        // The processor numbers its bands from 1. A band that was never set, or that was refused,
        // reads -1.
        for (int band = 1; band <= kAudioEqBands; ++band)
            out.push_back(audio->EqBand(band));
        return out;
    }
    // The EQ requests received since the last call: {band, level} each.
    std::vector<std::vector<BYTE>> EqCalls()
    {
        std::vector<std::vector<BYTE>> out;
        for (const auto& call : audio->CallsOf(static_cast<DWORD>(AudioIoctl::EqBand)))
            out.push_back(call.input);
        // The whole record is cleared, not only the EqBand calls, so each call returns just what
        // arrived since the previous one.
        audio->ClearRecord();
        return out;
    }
    // A new model center over the same unit: the record as a restart reads it.
    BYTE* Restart()
    {
        ReleaseModel();
        center->Destroy();
        center.reset();
        center = std::make_unique<CModelCenter>();
        IxBusyScope busy(frame);
        EXPECT_TRUE(center->Create());
        model = GetSettingModel();
        // The fixture's status field is left as it was; callers use the pointer returned here.
        return model ? model->GetStatus() : nullptr;
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    CSettingModel* model = nullptr;
    BYTE* status = nullptr;
};

// Presets 0 to 4 send fixed bands. Preset 5 sends the user set named by SETTING_USERPRESET. Preset
// 6 and an unknown set send nothing, yet every case returns 1 and stores the preset in
// SETTING_EQMODE.
TEST_F(SettingModelTest, EachPresetSendsItsSevenBandsAndIsStored)
{
    struct Case {
        int preset;
        int userSet;
        std::vector<int> bands; // empty: nothing sent
    };
    const Case cases[] = {
        {0, 0, {10, 10, 10, 10, 10, 10, 10}},
        {1, 0, {8, 12, 15, 13, 15, 14, 20}},
        {2, 0, {15, 15, 9, 13, 15, 14, 20}},
        {3, 0, {15, 15, 10, 6, 10, 15, 16}},
        {4, 0, {10, 10, 10, 11, 10, 6, 2}},
        {5, 2, {1, 3, 5, 7, 9, 11, 13}},
        {6, 0, {}},
        {5, 9, {}}, // a damaged set number sends nothing
    };
    // The first call drops requests made while the fixture was set up.
    EqCalls();
    for (const Case& c : cases) {
        // Only set 2 gets bands, 1 + 2 × band. So preset 5 with set 2 sends {1,1},{2,3},…,{7,13},
        // and set 9 finds nothing to send.
        PutSettingWord(status, SETTING_USERPRESET, c.userSet);
        for (int band = 0; band < kSettingEqBands; ++band)
            PutSettingWord(status, SettingUserBandOffset(2, band), 1 + 2 * band);
        EXPECT_EQ(model->ApplyEqPreset(c.preset), 1);
        EXPECT_EQ(SettingWord(status, SETTING_EQMODE), c.preset) << c.preset;
        std::vector<std::vector<BYTE>> expected;
        for (size_t band = 0; band < c.bands.size(); ++band)
            expected.push_back({static_cast<BYTE>(band + 1), static_cast<BYTE>(c.bands[band])});
        EXPECT_EQ(EqCalls(), expected) << c.preset;
    }
    // The user set 2 starts at byte 584.
    EXPECT_EQ(SettingUserBandOffset(2, 0), 584u);
}

// One refused band does not stop the preset. User set 0's fourth band holds 99, so band 4 keeps
// -1, the other six still get 10, and the mode is still stored as 5.
TEST_F(SettingModelTest, ABandTheProcessorRefusesAnswersZeroAndTheOthersStillGo)
{
    EXPECT_EQ(CSettingModel::SetEqBand(0, 21), 0); // above the processor's range
    // Index 0 here addresses the processor's band 1, which stays unset after the refusal.
    EXPECT_EQ(audio->EqBand(1), -1);
    PutSettingWord(status, SETTING_USERPRESET, 0);
    PutSettingWord(status, SettingUserBandOffset(0, 3), 99);
    EXPECT_EQ(model->ApplyEqPreset(5), 1);
    EXPECT_EQ(Bands(), (std::vector<int>{10, 10, 10, -1, 10, 10, 10}));
    EXPECT_EQ(SettingWord(status, SETTING_EQMODE), 5);
}

TEST_F(SettingModelTest, AccessorsWriteTheirOffsets)
{
    // The pair's first argument lands at 713 and its second at 717. Level index 0 reads 717, so
    // GetLevel(0) returns the second argument, 5.
    SettingSetLevelPair(20, 5);
    EXPECT_EQ(SettingWord(status, 713), 20);
    EXPECT_EQ(SettingWord(status, 717), 5);
    EXPECT_EQ(SettingGetLevel(0), 5);
    EXPECT_EQ(SettingGetLevel(1), 20);
    // A negative colour value is stored as it is.
    SettingSetRGB(-3, 4, 7);
    EXPECT_EQ(SettingWord(status, 685), -3);
    EXPECT_EQ(SettingWord(status, 689), 4);
    EXPECT_EQ(SettingWord(status, 693), 7);
    // Contrast index 1 is kept at 701 and index 0 at 697.
    SettingSetContrastValue(14, 1);
    SettingSetContrastValue(6, 0);
    EXPECT_EQ(SettingWord(status, 701), 14);
    EXPECT_EQ(SettingWord(status, 697), 6);
    EXPECT_EQ(SettingGetContrastValue(1), 14);
    // The defaults put 1 at 672 (index 0) and 0 at 668 (index 1), which is why setting index 1
    // writes 668 below.
    EXPECT_EQ(SettingGetOptionFlag(0), 1); // the default
    EXPECT_EQ(SettingGetOptionFlag(1), 0);
    SettingSetOptionFlag(1);
    SettingClearOptionFlag(0);
    EXPECT_EQ(SettingWord(status, 668), 1);
    EXPECT_EQ(SettingWord(status, 672), 0);
}

TEST_F(SettingModelTest, DefaultsFillEveryField)
{
    // The payload is prefilled with 0xEE, so any byte the defaults fail to write keeps that value
    // and fails its check.
    std::vector<BYTE> payload(kSettingPayloadSize, 0xEE);
    DefaultSettingStatus(payload.data());
    struct Word {
        DWORD offset;
        int value;
    };
    const Word words[]
        = {{520, 0},  {524, 0},  {528, 10}, {636, 10}, {640, 16}, {644, 10}, {648, 12}, {652, 4},  {656, 9}, {660, 4},
           {664, 0},  {668, 0},  {672, 1},  {677, 3},  {681, 0},  {685, 0},  {697, 10}, {701, 10}, {705, 0}, {709, 10},
           {713, 15}, {717, 15}, {721, 0},  {725, 1},  {729, 0},  {765, 0},  {769, 0},  {773, 1},  {777, 1}};
    for (const Word& w : words)
        EXPECT_EQ(SettingWord(payload.data(), w.offset), w.value) << w.offset;
    // This single byte sits between the words at 672 and 677.
    EXPECT_EQ(payload[676], 4);
    EXPECT_EQ(payload[2 * 35], 0); // the default path's terminator
    // This is the last byte of the 520-byte path field; the word fields start at 520.
    EXPECT_EQ(payload[519], 0);
}

TEST_F(SettingModelTest, BackgroundPathFallsBackToTheDefaultAndStaysInItsField)
{
    // An empty field.
    std::memset(status, 0, 520);
    // An empty field gives the default path, and the default is also written back into the record.
    EXPECT_EQ(std::u16string(model->GetGateBackgroundPath().Text()), kDefaultGateBackground);
    EXPECT_EQ(status[0], '\\');
    // A field without a terminator: read only to its end, then replaced.
    for (int i = 0; i < 260; ++i) {
        status[2 * i] = 'A';
        status[2 * i + 1] = 0;
    }
    PutSettingWord(status, SETTING_EQMODE, 3);
    EXPECT_EQ(std::u16string(model->GetGateBackgroundPath().Text()), kDefaultGateBackground);
    // SETTING_EQMODE sits right after the path field, so it keeps its 3 only if the read stops at
    // the field's end.
    EXPECT_EQ(SettingWord(status, SETTING_EQMODE), 3); // the field next door is untouched
    // An existing picture is kept.
    std::filesystem::create_directories(unit.Host("NAND/Pictures"));
    std::ofstream(unit.Host("NAND/Pictures/mine.bmp")) << "BM";
    const std::u16string mine = u"\\NAND\\Pictures\\mine.bmp";
    std::memset(status, 0, 520);
    // Only the low bytes are written; the memset left the high bytes at zero.
    for (size_t i = 0; i < mine.size(); ++i)
        status[2 * i] = static_cast<BYTE>(mine[i]);
    EXPECT_EQ(std::u16string(model->GetGateBackgroundPath().Text()), mine);
}

TEST_F(SettingModelTest, ScreenSaverFolderIsLookedForOnTheFirstCard)
{
    EXPECT_EQ(CSettingModel::IsScreenSaverFolderMissing(), 1);
    std::filesystem::create_directories(unit.Host("Storage Card"));
    std::ofstream(unit.Host("Storage Card/ScreenSaver")) << "a file, not a folder";
    EXPECT_EQ(CSettingModel::IsScreenSaverFolderMissing(), 1);
    std::filesystem::remove(unit.Host("Storage Card/ScreenSaver"));
    std::filesystem::create_directories(unit.Host("Storage Card/ScreenSaver"));
    // A folder on the host is not enough: the answer changes only after the alias notice for
    // DEVNO_SD0 has been pumped.
    EXPECT_EQ(CSettingModel::IsScreenSaverFolderMissing(), 1); // the card is not known yet
    frame->Notify(IXA_ALIASNOTICE, AEV_ATTACH, DEVNO_SD0);
    Pump();
    EXPECT_EQ(CSettingModel::IsScreenSaverFolderMissing(), 0);
}

TEST_F(SettingModelTest, LoadCompletePostsTheShellsAction)
{
    frametest::ActionListener heard(FID_EXT_LOADCOMPLETE);
    model->InvokeLoadComplete();
    Pump();
    kernel->DrainQueue();
    // InvokeLoadComplete produces exactly one action once the frame is pumped and the queue
    // drained.
    ASSERT_EQ(heard.heard.size(), 1u);
    EXPECT_EQ(heard.heard[0].kind, AEV_DEFAULT);
    EXPECT_EQ(heard.heard[0].value, FID_EXT_VC_LOADVOICE);
}

TEST_F(SettingModelTest, TheRecordOutlivesARestartAndADamagedOneLoadsAsDefaults)
{
    model->ApplyEqPreset(2);
    SettingSetLevelPair(12, 18);
    // This raw byte is checked after the restart as well, alongside the word fields.
    status[SETTING_MICOMBYTE] = 7;
    ASSERT_TRUE(model->SaveLastStatus());
    BYTE* again = Restart();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SettingWord(again, SETTING_EQMODE), 2);
    EXPECT_EQ(SettingWord(again, SETTING_LEVEL1), 12);
    EXPECT_EQ(SettingWord(again, SETTING_LEVEL0), 18);
    EXPECT_EQ(again[SETTING_MICOMBYTE], 7);

    // A record cut short, then one with a wrong header.
    const std::string file = unit.Host("NAND/DATA/Wren_Setting.reg");
    for (int damage = 0; damage < 2; ++damage) {
        if (damage == 0) {
            // Damage case 0 truncates the saved file to 500 bytes.
            std::filesystem::resize_file(file, 500);
        } else {
            // Damage case 1 saves a fresh record and then overwrites its first byte with 17.
            ASSERT_TRUE(model->SaveLastStatus());
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(0);
            f.put(17);
        }
        BYTE* loaded = Restart();
        ASSERT_NE(loaded, nullptr);
        std::vector<BYTE> defaults(kSettingPayloadSize);
        DefaultSettingStatus(defaults.data());
        EXPECT_EQ(std::vector<BYTE>(loaded, loaded + kSettingPayloadSize), defaults) << damage;
        // This moves the record away from the defaults, so round 1 saves levels 1 and 2. Getting
        // defaults back then shows the bad header alone decides, not leftover data.
        SettingSetLevelPair(1, 2);
    }
}

} // namespace
