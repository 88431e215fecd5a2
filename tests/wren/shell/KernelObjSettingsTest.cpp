// CKernelObj's settings side on the simulated board: the settings push to
// the display driver, the audio processor and the micom for each EQ mode
// and for damaged records; the voice controller's file and the registry
// values; the last status in the Main record and the micom's block; the
// device-event routes and the card that holds the navigation program; the
// defaults and the factory reset with the GPS receiver on "COM4:"; the key
// translators' hold and repeat on the manual clock.
#include "Lib_cpp/core/ActionCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/FMRadioModel.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/KeyTranslators.h"
#include "Source/shell/SettingPush.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/base/Debug.h"
#include "platform/io/Device.h"
#include "platform/io/Io.h"
#include "platform/io/PowerCut.h"
#include "platform/io/RawDisk.h"
#include "platform/io/Registry.h"
#include "platform/io/Serial.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/Display.h"
#include "sim/car/GpsReceiver.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace modeltest;
namespace fs = std::filesystem;

// Turns each byte into two uppercase hex digits with no separator, so {0x0F, 0x0F} gives "0F0F",
// as in the balance line of kHead, and a size of 0 gives an empty string. The four-char buffer
// holds the two digits and snprintf's terminator.
std::string HexBytes(const BYTE* bytes, std::size_t size)
{
    std::string out;
    char text[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(text, sizeof(text), "%02X", bytes[i]);
        out += text;
    }
    return out;
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector, so the
// voice-file tests can compare a missing file against the expected bytes without a separate check.
std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, so a path such as NAND/DATA/BTDevice.reg can be written on a
// fresh host tree. The stream opens in binary mode and truncates, so the file then holds exactly
// the text given; an empty text leaves an empty file.
void WriteFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Notes every control call of a driver as "NAME CODE BYTES", in order.
class Tracer : public platform::Device {
public:
    // The log is not owned. It is the fixture's calls member, which outlives every tracer
    // registered in SetUp.
    Tracer(std::string name, std::shared_ptr<platform::Device> inner, Log* log)
        : m_name(std::move(name)), m_inner(std::move(inner)), m_log(log)
    {
    }
    bool Open(DWORD access, DWORD share) override { return m_inner->Open(access, share); }
    // Records the call before forwarding it, so a request that the simulator fails still appears
    // in the log. A null input logs no bytes even when inSize is nonzero. For example, code
    // 0xC4000034 with input {0x0F, 0x0F} is logged as "ASP1 C4000034 0F0F".
    BOOL IoControl(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* returned) override
    {
        char text[16];
        // " %08X " takes ten characters plus the terminator, which fits in sixteen.
        std::snprintf(text, sizeof(text), " %08X ", code);
        m_log->push_back(m_name + text + HexBytes(in, in ? inSize : 0));
        return m_inner->IoControl(code, in, inSize, out, outSize, returned);
    }
    void Close() override { m_inner->Close(); }

private:
    std::string m_name;
    std::shared_ptr<platform::Device> m_inner;
    Log* m_log;
};

// The GPS receiver, also noting the raw bytes and the baud rate it was set to.
class GpsLine : public sim::CGpsReceiver {
public:
    // Appends before passing the bytes on, so raw keeps every byte in arrival order, whatever the
    // base receiver then makes of it.
    void Receive(const BYTE* data, std::size_t size) override
    {
        raw.append(reinterpret_cast<const char*>(data), size);
        sim::CGpsReceiver::Receive(data, size);
    }
    // Only the rate of the latest state change is kept, so a later rate overwrites an earlier one.
    void OnStateChange(const DCB& dcb) override { baud = dcb.BaudRate; }
    // Counted so the factory-reset test can tell when the port is released: not before 3000 ms,
    // once after.
    void OnClose() override { ++closes; }

    std::string raw;
    DWORD baud = 0;
    int closes = 0;
};

// The navigation steps whose lines the debug output holds, in their order.
Log NaviStepsIn(const platform::DebugCapture& output)
{
    // Each mark is a substring test on each line. The steps follow the order of the lines, and a
    // line holding several marks would give one step per mark in table order.
    static const std::pair<const char*, const char*> kMarks[] = {
        {"] NaviIsClosed()", "NaviIsClosed"},
        {"] NaviIsFailed(0)", "NaviIsFailed 0"},
        {"] NaviIsFailed(1)", "NaviIsFailed 1"},
    };
    Log steps;
    for (const std::string& line : output.Lines())
        for (const auto& [mark, step] : kMarks)
            if (line.find(mark) != std::string::npos)
                steps.push_back(step);
    return steps;
}

// CKernelObj with its state reachable; no navigation program is launched.
class TestKernelObj : public CKernelObj {
public:
    // The log pointer is kept but not owned.
    explicit TestKernelObj(Log* log) : log(log) {}
    // Returns null, so no navigation program is ever started from these tests, whatever navigation
    // mode a test sets.
    CNaviModelLink* LaunchNavi() override { return nullptr; }
    void SetMode(ViewMode mode) { m_screen.nMode = mode; }
    void SetNaviMode(int mode) { m_navi.nMode = mode; }
    void SetNaviAtFirst(BOOL on) { m_navi.bAtFirst = on; }
    void SetDaemons(int count) { m_power.nDaemons = count; }
    // Sets the five words in one call so a test can shape exactly what SaveLastStatus writes and
    // then see which of them LoadLastStatus changes. The permanent view goes through AsViewId.
    void SetNaviWords(int fidNavi, int permanent, int initMode, BOOL notLoad, int activity)
    {
        m_screen.fidNavi = fidNavi;
        m_screen.fidPermanent = AsViewId(permanent);
        m_power.nInitMode = initMode;
        m_navi.bNotLoad = notLoad;
        m_screen.nActivity = activity;
    }
    void SetPrepared(BOOL on) { m_power.bPrepared = on; }
    void SetFactoryResetFlag() { Settings().AskFactoryReset(); }
    int NaviMode() const { return m_navi.nMode; }
    int FidNavi() const { return m_screen.fidNavi; }
    int InitMode() const { return m_power.nInitMode; }
    BOOL NotLoadNavi() const { return m_navi.bNotLoad; }
    int Activity() const { return m_screen.nActivity; }

    Log* log;
};

class KernelObjSettings : public ModelFixture {
protected:
    // The simulators are installed before PrepareBoard, so an override such as KeptBlock's can
    // store data in the micom before the kernel attaches and reads it. The tracers wrap the
    // simulators under the device names before OpenDevices, so every control call after that is
    // logged. After the attach, the queue is drained and both logs are cleared, so each test sees
    // only the calls it causes itself.
    void SetUp() override
    {
        ModelFixture::SetUp();
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        display = sim::CDisplay::Install();
        fs::create_directories(unit.Host("NAND"));
        PrepareBoard();
        // The simulator objects are the inner devices: each call is logged and then answered by
        // the simulator.
        platform::RegisterDevice(u"NEC1:", std::make_shared<Tracer>("NEC1", micom, &calls));
        platform::RegisterDevice(u"ASP1:", std::make_shared<Tracer>("ASP1", audio, &calls));
        GetUnitLink().OpenDevices();
        core = new TestKernelObj(&log);
        frame->SetHook(core);
        {
            IxBusyScope busy(frame);
            core->OnEvent(IXEV_ATTACHED, 0);
        }
        Pump();
        Drain();
        calls.clear();
        log.clear();
    }
    // The hook is removed before the detach event, so the frame no longer routes to an object
    // about to be deleted. COM4 is unregistered so that a GpsLine registered by one test is gone
    // before the next one, and the simulators are uninstalled in the reverse order of their
    // install.
    void TearDown() override
    {
        frame->SetHook(nullptr);
        core->OnEvent(IXEV_DETACHED, 0);
        delete core;
        frame->SetActivePage(nullptr, 0, 0);
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        platform::RegisterSerialPeer(u"COM4:", nullptr);
        sim::CDisplay::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // What the board holds before the unit starts.
    virtual void PrepareBoard() {}
    // The event queue is drained inside a busy scope, as in SetUp, and then pumped, so messages
    // posted while draining are handled too.
    void Drain()
    {
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Pump();
    }
    // Moves the clock in steps of at most 100 ms, pumping and draining after each, so a timer is
    // handled near the time it is due. For example, Wait(250) advances 100, 100 and 50, and
    // Wait(2900) ends 100 ms short of the factory reset's 3000 ms.
    void Wait(int ms)
    {
        for (int done = 0; done < ms; done += 100) {
            clock.Advance(static_cast<std::uint64_t>(std::min(100, ms - done)));
            Pump();
            Drain();
        }
    }
    // The driver calls of the push, without the status questions.
    Log Pushed()
    {
        // rfind with position 0 is a prefix test. Calls starting with the two NEC1 codes are
        // dropped, and every other call is kept in order. calls is cleared afterwards, so the next
        // Pushed returns only later calls.
        Log out;
        for (const std::string& call : calls)
            if (call.rfind("NEC1 C1000070", 0) != 0 && call.rfind("NEC1 C100010C", 0) != 0)
                out.push_back(call);
        calls.clear();
        return out;
    }
    BYTE* Setting() { return GetSettingStatus(); }
    // The card-removal popup's text; empty when it is not up.
    std::u16string CardPopupText()
    {
        // The dynamic_cast yields null both when the layer is not shown and when it is another
        // kind of element; both cases read as an empty text.
        auto* popup = dynamic_cast<CWindowedMessagePopup*>(frame->IsLayerShown(FID_NAVI_DETACH_POPUP));
        return popup ? std::u16string(popup->GetText().Text()) : std::u16string();
    }
    void ClosePopup()
    {
        // Inside a busy scope, as the other frame changes in these tests are made.
        IxBusyScope busy(frame);
        frame->PopLayer(FID_NAVI_DETACH_POPUP);
    }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CDisplay> display;
    TestKernelObj* core = nullptr;
    Log calls;
    Log log;
};

// ---------------------------------------------------------------------------
// The settings push

// The bands of an EQ request: "ASP1 C4000040 0B" + value.
Log Bands(std::vector<int> values)
{
    // The first line is the request that precedes the bands. Each of the seven band lines then
    // carries the band number, 1 to 7, and its value as one byte, so band 1 of a flat set gives
    // "ASP1 C4000040 010A". The vector must hold at least seven values.
    Log out{"ASP1 C4000060 00"};
    for (int band = 0; band < 7; ++band) {
        // The value is cast to a byte. The expected values passed in are already within 0 to 20.
        const BYTE bytes[2] = {static_cast<BYTE>(band + 1), static_cast<BYTE>(values[static_cast<std::size_t>(band)])};
        out.push_back("ASP1 C4000040 " + HexBytes(bytes, 2));
    }
    return out;
}

// What goes out before the EQ with the default record: balance and fader
// 15 and 15, effect 0, the micom byte 4, button type 0, gain 3 (sent as 2).
const Log kHead{"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04", "ASP1 C40000A0 00", "ASP1 C4000084 02"};

Log Join(const Log& a, const Log& b)
{
    // Copies a, then appends b, so the head comes first in each expected push.
    Log out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Each user set holds seven 4-byte words, so a set spans 28 bytes. User set 2, band 3 lands at
// SETTING_USEREQ + 56 + 12. The clamped case shows the range the push keeps: 25 and 21 go out as
// 20, and -3 as 0. Any mode or set outside its range falls back to the flat bands, ten in each.
TEST_F(KernelObjSettings, PushSendsTheRequestsOfEachEqModeInOrder)
{
    struct Case {
        const char* name;
        int mode;
        int userSet;
        std::vector<int> user; // the user set's seven values, when given
        Log expected;
    };
    const std::vector<int> flat{10, 10, 10, 10, 10, 10, 10};
    const Case cases[] = {
        {"mode 0, flat", 0, 0, {}, Join(kHead, Bands(flat))},
        {"mode 1", 1, 0, {}, Join(kHead, Bands({8, 12, 15, 13, 15, 14, 20}))},
        {"mode 2", 2, 0, {}, Join(kHead, Bands({15, 15, 9, 13, 15, 14, 20}))},
        {"mode 3", 3, 0, {}, Join(kHead, Bands({15, 15, 10, 6, 10, 15, 16}))},
        {"mode 4", 4, 0, {}, Join(kHead, Bands({10, 10, 10, 11, 10, 6, 2}))},
        {"mode 5, user set 2, clamped",
         5,
         2,
         {25, -3, 0, 20, 7, 10, 21},
         Join(kHead, Bands({20, 0, 0, 20, 7, 10, 20}))},
        {"mode 5, user set 0", 5, 0, {1, 2, 3, 4, 5, 6, 7}, Join(kHead, Bands({1, 2, 3, 4, 5, 6, 7}))},
        {"damaged: user set 7", 5, 7, {}, Join(kHead, Bands(flat))},
        {"damaged: user set -1", 5, -1, {}, Join(kHead, Bands(flat))},
        {"damaged: mode -1", -1, 0, {}, Join(kHead, Bands(flat))},
        {"damaged: mode 6", 6, 0, {}, Join(kHead, Bands(flat))},
        {"damaged: mode 0x7FFFFFFF", 0x7FFFFFFF, 0, {}, Join(kHead, Bands(flat))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE* setting = Setting();
        ASSERT_NE(setting, nullptr);
        // Each case starts again from the default record, so values written by the previous case
        // do not carry over.
        DefaultSettingStatus(setting);
        PutSettingWord(setting, SETTING_EQMODE, c.mode);
        PutSettingWord(setting, SETTING_USERPRESET, c.userSet);
        // The damaged user-set cases give no values, so the test writes nothing at the offsets
        // that sets 7 and -1 would compute.
        for (std::size_t band = 0; band < c.user.size(); ++band)
            PutSettingWord(setting, static_cast<DWORD>(SETTING_USEREQ + c.userSet * 28 + 4 * static_cast<int>(band)),
                           c.user[band]);
        // Clearing the simulator's record makes Calls() hold only this push's requests, and every
        // one of them must have succeeded.
        audio->ClearRecord();
        core->Settings().LoadSettingReg();
        EXPECT_EQ(Pushed(), c.expected);
        for (const auto& call : audio->Calls())
            EXPECT_TRUE(call.result) << call.code;
    }
}

TEST_F(KernelObjSettings, PushWithSrsOnSendsTheSixSrsValuesClamped)
{
    BYTE* setting = Setting();
    ASSERT_NE(setting, nullptr);
    // With SRS on, the request that precedes the bands goes out as 01 and the seven band lines are
    // replaced by the SRS values. The first five are clamped, 25 to 0x14 and -4 to 0. The sixth,
    // 9, is expected as 7, sent last under its own code and also read back from the simulator.
    PutSettingWord(setting, SETTING_SRSON, 1);
    const int srs[6] = {25, 10, -4, 4, 9, 9};
    for (int i = 0; i < 6; ++i)
        PutSettingWord(setting, static_cast<DWORD>(SETTING_SRS + 4 * i), srs[i]);
    core->Settings().LoadSettingReg();
    EXPECT_EQ(Pushed(),
              Join(kHead,
                   {"ASP1 C4000060 01", "ASP1 C4000068 14", "ASP1 C400006C 0A", "ASP1 C4000070 00", "ASP1 C4000074 04",
                    "ASP1 C4000078 09", "ASP1 C4000064 07"}));
    EXPECT_EQ(audio->Value(AudioIoctl::SrsValue6), 7);
}

TEST_F(KernelObjSettings, PushOfTheButtonSoundAndTheEffect)
{
    struct Case {
        const char* name;
        int type;
        int gain;
        int effect;
        Log head;
    };
    // The cases show the mapping. A button type of -1 leaves out the type and gain requests, so
    // that head is only three lines long. A gain from 1 to 5 goes out one lower (5 as 4, and the
    // default 3 as 2), and any other gain, down to INT_MIN, goes out as 0. Effect 3 is sent as 3,
    // while 7 and -1 are sent as 0.
    const Case cases[] = {
        {"neither set, effect 7 sent as 0", -1, 0, 7, {"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04"}},
        {"gain 1 sends 0",
         2,
         1,
         3,
         {"ASP1 C4000034 0F0F", "ASP1 C4000088 03", "NEC1 C1000100 04", "ASP1 C40000A0 02", "ASP1 C4000084 00"}},
        {"gain 5 sends 4",
         2,
         5,
         0,
         {"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04", "ASP1 C40000A0 02", "ASP1 C4000084 04"}},
        {"gain 6 sends 0",
         2,
         6,
         0,
         {"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04", "ASP1 C40000A0 02", "ASP1 C4000084 00"}},
        {"gain -5 sends 0",
         2,
         -5,
         -1,
         {"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04", "ASP1 C40000A0 02", "ASP1 C4000084 00"}},
        {"the lowest word sends 0",
         2,
         INT_MIN,
         -1,
         {"ASP1 C4000034 0F0F", "ASP1 C4000088 00", "NEC1 C1000100 04", "ASP1 C40000A0 02", "ASP1 C4000084 00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE* setting = Setting();
        DefaultSettingStatus(setting);
        PutSettingWord(setting, SETTING_BUTTONTYPE, c.type);
        PutSettingWord(setting, SETTING_BUTTONGAIN, c.gain);
        PutSettingWord(setting, SETTING_EFFECT, c.effect);
        core->Settings().LoadSettingReg();
        Log pushed = Pushed();
        // Cuts the push to the length of the expected head. A push shorter than the head is padded
        // with empty strings and then fails the comparison.
        pushed.resize(c.head.size());
        EXPECT_EQ(pushed, c.head);
    }
}

TEST_F(KernelObjSettings, PushGivesTheDisplayItsBytesAndTheBrightnessOfDayOrNight)
{
    BYTE* setting = Setting();
    // Twelve distinct bytes, so the test can see that the first display request carries them in
    // order and unchanged.
    for (int i = 0; i < 12; ++i)
        setting[SETTING_DISPLAY + i] = static_cast<BYTE>(i + 1);
    PutSettingWord(setting, SETTING_CONTRAST0, 7);
    PutSettingWord(setting, SETTING_CONTRAST1, 3);
    // With the tail lamp off, the second request carries SETTING_CONTRAST0 (7); with it on,
    // SETTING_CONTRAST1 (3). The value is sent as a 4-byte little-endian word. Each push makes
    // exactly two display requests.
    for (bool night : {false, true}) {
        SCOPED_TRACE(night ? "night" : "day");
        micom->SetStatusBit(MicomStatusBit::TailLamp, night);
        const std::size_t before = display->Calls().size();
        core->Settings().LoadSettingReg();
        const auto all = display->Calls();
        ASSERT_EQ(all.size(), before + 2);
        EXPECT_EQ(all[before].code, 6617);
        EXPECT_EQ(all[before].input, (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_EQ(all[before + 1].code, 6620);
        EXPECT_EQ(all[before + 1].input,
                  (std::vector<unsigned char>{static_cast<unsigned char>(night ? 3 : 7), 0, 0, 0}));
    }
}

TEST_F(KernelObjSettings, FailedRequestIsLoggedAndThePushGoesOn)
{
    // Makes only the next Effect request fail, so the test shows that the remaining requests still
    // go out and the completion line is still logged.
    audio->FailNext(static_cast<DWORD>(AudioIoctl::Effect), 31);
    platform::DebugCapture capture;
    core->Settings().LoadSettingReg();
    EXPECT_EQ(Pushed(), Join(kHead, Bands({10, 10, 10, 10, 10, 10, 10})));
    const std::string out = capture.Take();
    EXPECT_NE(out.find("TAMRO ASP: IOCTL_AUDIO_EFFECT fail"), std::string::npos);
    EXPECT_NE(out.find("[CKernelObj] LoadSettingReg  Complete"), std::string::npos);
}

// A micom that has kept a sound block, and one that lost it: the learned
// remote-control keys are cleared only with the block.
class KeptBlock : public KernelObjSettings, public ::testing::WithParamInterface<bool> {
protected:
    // With the parameter false, the micom holds no block. With it true, the block gets first byte
    // 1 and its checksum at its offset before the kernel attaches, so the first load finds a block
    // it accepts.
    void PrepareBoard() override
    {
        if (!GetParam())
            return;
        sim::CMicom::Block0 block{};
        block[0] = 1;
        platform::PutRawWord(&block[kMicomBlock0SumOffset], sim::CMicom::Block0Sum(block));
        micom->PutBlock0(block);
    }
};

TEST_P(KeptBlock, LearnedRemoteKeysGoOnlyWithTheMicomsBlock)
{
    BYTE* setting = Setting();
    PutSettingWord(setting, SETTING_REMOTEWORD, 5);
    for (int i = 0; i < kSettingRemoteLearnedWords; ++i)
        PutSettingWord(setting, static_cast<DWORD>(SETTING_REMOTELEARNED + 4 * i), 100 + i);
    // The load runs a second time, after SetUp's, with the remote values placed in the record.
    // Only a micom that kept its block lets them through; otherwise the remote word and every
    // learned word read back as 0.
    core->Settings().LoadSettingReg();
    const bool kept = GetParam();
    EXPECT_EQ(SettingWord(setting, SETTING_REMOTEWORD), kept ? 5 : 0);
    for (int i = 0; i < kSettingRemoteLearnedWords; ++i)
        EXPECT_EQ(SettingWord(setting, static_cast<DWORD>(SETTING_REMOTELEARNED + 4 * i)), kept ? 100 + i : 0);
    // SETTING_INTROMICOM reads 1 in both cases.
    EXPECT_EQ(SettingWord(setting, SETTING_INTROMICOM), 1); // between the two parts
}

INSTANTIATE_TEST_SUITE_P(Micom, KeptBlock, ::testing::Bool());

// ---------------------------------------------------------------------------
// The voice controller's file and the registry values

// The file as its layout gives it.
std::vector<BYTE> VoiceInfoBytes()
{
    // A six-byte header, five 16-bit words, 128 flag bytes, and then nine records of a count byte,
    // a zero byte and sixteen flag bytes: 6 + 10 + 128 + 9 × 18 = 306 bytes, the size the test
    // asserts.
    std::vector<BYTE> out{0x00, 0x00, 0x01, 0x00, 0x32, 0x01};
    for (int v : {16, 128, 30, 144, 16}) {
        // Low byte first, so 144 becomes 0x90, 0x00.
        out.push_back(static_cast<BYTE>(v & 0xFF));
        out.push_back(static_cast<BYTE>(v >> 8));
    }
    std::vector<BYTE> flags(128, 0);
    for (int at : {0, 1, 3, 5, 7, 11, 15, 17, 21, 27, 29, 31, 32, 33})
        flags[static_cast<std::size_t>(at)] = 1;
    out.insert(out.end(), flags.begin(), flags.end());
    const std::vector<std::pair<int, std::vector<int>>> records = {
        {7, {0, 1, 2, 3, 4, 5, 6}},
        {9, {0, 1, 4, 5, 6, 7, 8, 9, 10}},
        {9, {0, 1, 4, 5, 6, 7, 8, 9, 10}},
        {6, {0, 1, 4, 5, 7, 8}},
        {3, {0, 1, 9}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}},
        {7, {0, 1, 2, 3, 4, 5, 7}},
        {6, {0, 1, 2, 3, 4, 5}},
        {6, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& [count, ones] : records) {
        out.push_back(static_cast<BYTE>(count));
        out.push_back(0);
        std::vector<BYTE> record(16, 0);
        for (int at : ones)
            record[static_cast<std::size_t>(at)] = 1;
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

TEST_F(KernelObjSettings, VoiceInfoFileIsWrittenByteForByteWhenMissingOrDamaged)
{
    const std::string path = unit.Host("NAND/VOICEINFO.ENV");
    const std::vector<BYTE> expected = VoiceInfoBytes();
    ASSERT_EQ(expected.size(), 306u);
    // The file as SetUp's start left it, written while the folder was empty.
    EXPECT_EQ(ReadFile(path), expected);

    // A whole file, its flags changed by the voice controller, is kept.
    std::string changed(expected.begin(), expected.end());
    // Offset 20 lies inside the 128 flag bytes, which span offsets 16 to 143. The file stays the
    // right size, so SetupKeysAndRegistry must keep it as it is.
    changed[20] = 7;
    WriteFile(path, changed);
    core->Settings().SetupKeysAndRegistry();
    EXPECT_EQ(ReadFile(path), std::vector<BYTE>(changed.begin(), changed.end()));
    // Missing, empty (what a power cut left of an older save), cut short or
    // foreign: written again.
    for (const char* damaged : {"", "kept"}) {
        SCOPED_TRACE(damaged);
        WriteFile(path, damaged);
        core->Settings().SetupKeysAndRegistry();
        EXPECT_EQ(ReadFile(path), expected);
    }
    // 300 of the 306 bytes: the right start, but cut short.
    WriteFile(path, changed.substr(0, 300));
    core->Settings().SetupKeysAndRegistry();
    EXPECT_EQ(ReadFile(path), expected);
    fs::remove(path);
    core->Settings().SetupKeysAndRegistry();
    EXPECT_EQ(ReadFile(path), expected);
}

// The power goes at each sync of the start's write of the voice file, and
// right after it, on a disk that keeps only what was synced: the next start
// finds a whole file, or writes one.
TEST_F(KernelObjSettings, APowerCutWhileTheVoiceFileIsWrittenNeverLeavesItDamaged)
{
    using Comeback = platform::PowerCutDisk::Comeback;
    const std::string path = unit.Host("NAND/VOICEINFO.ENV");
    const std::vector<BYTE> expected = VoiceInfoBytes();
    // The n-th sync during the write cuts the power. The two comebacks model a disk that keeps
    // only synced data and one that also keeps file names. If the write ended before the n-th
    // sync, the cut missed it, so the file must already be whole; the loop then stops, since
    // higher sync counts would all miss as well.
    for (int sync = 1; sync < 20; ++sync) {
        SCOPED_TRACE(modeltest::Say("power cut at sync ", sync));
        fs::remove(path);
        platform::PowerCutDisk disk({unit.Host("NAND")});
        disk.CutAtSync(sync);
        core->Settings().SetupKeysAndRegistry();
        // Read before PowerOn, which needs to know whether the cut fell inside the write.
        const bool inside = disk.IsCut();
        for (Comeback comeback : {Comeback::SyncedOnly, Comeback::NamesToo}) {
            SCOPED_TRACE(comeback == Comeback::SyncedOnly ? "synced names only" : "names kept");
            disk.PowerOn(comeback);
            if (!inside) {
                // The write had ended: it outlives the cut.
                EXPECT_EQ(ReadFile(path), expected);
            }
            core->Settings().SetupKeysAndRegistry(); // the next start
            EXPECT_EQ(ReadFile(path), expected);
        }
        if (!inside)
            break;
    }
}

DWORD QueryDword(const WCHAR* key, const WCHAR* name)
{
    // Returns the sentinel 0xDEAD when the key does not open, when the query fails or when the
    // value is not a REG_DWORD, so a missing value never equals an expected number such as 0.
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return 0xDEAD;
    DWORD value = 0xDEAD;
    DWORD type = 0;
    DWORD size = sizeof(value);
    const LONG result = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS && type == REG_DWORD ? value : 0xDEAD;
}

TEST_F(KernelObjSettings, RegistryValuesForTheNavigationAndVoicePrograms)
{
    const WCHAR* lumo = u"SOFTWARE\\QMR\\Lumo";
    // These values are written during SetUp's attach; the test only reads them back.
    EXPECT_EQ(QueryDword(lumo, u"MenuType"), 3u);
    EXPECT_EQ(QueryDword(lumo, u"MenuImage"), 0u);
    EXPECT_EQ(QueryDword(lumo, u"MuteBtnType"), 0u);
    EXPECT_EQ(QueryDword(lumo, u"VolumeType"), 4u);
    EXPECT_EQ(QueryDword(lumo, u"GPS_DATA_TYPE"), 1u);
    EXPECT_EQ(QueryDword(u"SOFTWARE\\QMR\\VOICE", u"DEVICEDISPFULL"), 0u);
    HKEY voice = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QMR\\VOICE", 0, KEY_READ, &voice), ERROR_SUCCESS);
    // text starts zeroed and size is its byte count (128), so a string shorter than 64 characters
    // stays terminated for the u16string built from it.
    WCHAR text[64] = {};
    DWORD type = 0;
    DWORD size = sizeof(text);
    EXPECT_EQ(RegQueryValueExW(voice, u"VOICEINFOPATH", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    RegCloseKey(voice);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::u16string(text), u"\\NAND\\VOICEINFO.ENV");

    // Without dead reckoning the navigation program takes plain GPS data.
    WriteFile(unit.Host("NAND/NAVIDR_OFF.FLG"), "");
    core->Settings().SetupKeysAndRegistry();
    EXPECT_EQ(QueryDword(lumo, u"GPS_DATA_TYPE"), 0u);
}

// Each row of the table becomes a hidden translator of its key under the
// code it emits, repeating at its row's interval; no key is translated
// twice, and a repeat is the fast one (the volume keys), the slow one or
// none.
TEST(KeyTranslatorTable, EachRowMakesItsTranslatorAndNoKeyIsTranslatedTwice)
{
    int count = 0;
    // Table returns the rows and reports their number through count; zero rows fail the test.
    const CKeyTranslation* table = CKeyTranslator::Table(&count);
    ASSERT_GT(count, 0);
    std::set<int> sources;
    for (int i = 0; i < count; ++i) {
        const CKeyTranslation& row = table[i];
        SCOPED_TRACE(row.nSource);
        // insert's second member is false when the key is already in the set, which marks a key
        // translated twice.
        EXPECT_TRUE(sources.insert(row.nSource).second);
        EXPECT_TRUE(row.nRepeat == 0 || row.nRepeat == 100 || row.nRepeat == 500) << row.nRepeat;
        // Built from the row alone. It must take over the source, the emitted code and the repeat,
        // and be hidden.
        CKeyTranslator translator(row);
        EXPECT_EQ(translator.GetSource(), row.nSource);
        EXPECT_EQ(translator.GetId(), row.nEmitted);
        EXPECT_EQ(translator.GetRepeat(), row.nRepeat);
        EXPECT_TRUE(translator.GetFlags() & IXF_HIDDEN);
    }
}

// ---------------------------------------------------------------------------
// The last status

TEST_F(KernelObjSettings, LastStatusGoesToTheMainRecordAndTheMicom)
{
    // The record is 24 bytes with an 8-byte payload at offset 16. The navigation view -3005
    // appears there as BD0B0000, the little-endian word 0x0BBD, which is 3005.
    const std::string path = unit.Host("NAND/DATA/Wren_Main.reg");
    // Counted from here, since SetUp's start has already written blocks; the later checks compare
    // against this base.
    const std::size_t sends = micom->CallsOf(static_cast<DWORD>(MicomIoctl::WriteBlock0)).size();
    core->SetNaviWords(-3005, 0, 0, TRUE, 1);
    core->SaveLastStatus(0);
    const std::vector<BYTE> record = ReadFile(path);
    ASSERT_EQ(record.size(), 24u);
    EXPECT_EQ(HexBytes(record.data() + 16, 8), "BD0B000001010200");
    EXPECT_EQ(micom->CallsOf(static_cast<DWORD>(MicomIoctl::WriteBlock0)).size(), sends + 1);

    // 2 keeps the init-mode in the record's buffer, 3 only sends; 1 with the
    // history unchanged and others do nothing.
    core->SetNaviWords(0, 0, 1, TRUE, 1);
    // Modes 2 and 3 each send the block once, for sends + 3 in all. Neither rewrites the file,
    // which still equals the record from mode 0. Modes 1 and 7 send nothing here.
    core->SaveLastStatus(2);
    EXPECT_EQ(core->GetCenter().GetMainStatus()[4], 2);
    core->SaveLastStatus(3);
    EXPECT_EQ(ReadFile(path), record);
    EXPECT_EQ(micom->CallsOf(static_cast<DWORD>(MicomIoctl::WriteBlock0)).size(), sends + 3);
    core->SaveLastStatus(1);
    core->SaveLastStatus(7);
    EXPECT_EQ(micom->CallsOf(static_cast<DWORD>(MicomIoctl::WriteBlock0)).size(), sends + 3);
    // A screen entered (its save is 1) goes to the micom at once, newest last:
    // a restart brings it back, not the one before it.
    core->Views().RecordView(FID_AM);
    core->Views().RecordView(FID_BLUETOOTH);
    EXPECT_EQ(micom->CallsOf(static_cast<DWORD>(MicomIoctl::WriteBlock0)).size(), sends + 5);
    std::vector<DWORD> kept; // the history as kept, oldest first, up to its end
    // Reads at most five words of the history and stops at the first zero word, so kept ends at
    // the newest entry; the last two must be FID_AM and then FID_BLUETOOTH.
    for (DWORD offset = B0_VIEWHISTORY; offset < B0_VIEWHISTORY + 20; offset += 4) {
        const DWORD view = platform::GetRawWord(GetBlock0() + offset);
        if (view == 0)
            break;
        kept.push_back(view);
    }
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept[kept.size() - 2], static_cast<DWORD>(FID_AM));
    EXPECT_EQ(kept.back(), static_cast<DWORD>(FID_BLUETOOTH));
}

TEST_F(KernelObjSettings, LoadLastStatusRestoresTheNavigationUnlessItMayNotStart)
{
    // The record saved here is the one every case loads.
    core->SetNaviWords(3005, 3005, 0, FALSE, 2);
    core->SaveLastStatus(0);
    struct Case {
        const char* name;
        int execute;
        BOOL prepared;
        int fidNavi;
        BOOL notLoad;
    };
    // Starting at power-on (execute 1) or a unit that was already prepared brings back view 3005
    // as both the navigation and the permanent view and clears notLoad. Execute 0 on an unprepared
    // unit leaves view 0 and sets notLoad. The init mode (0) and the activity (2) come back from
    // the record in all three cases.
    const Case cases[] = {
        {"start the navigation at power-on", 1, FALSE, 3005, FALSE},
        {"do not start it", 0, FALSE, 0, TRUE},
        {"do not start it, but the unit ran already", 0, TRUE, 3005, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PutSettingWord(Setting(), SETTING_NAVIEXECUTE, c.execute);
        // Values that differ from the saved ones, so each restored field is seen to change.
        core->SetNaviWords(0, 0, 1, TRUE, -1);
        core->SetPrepared(c.prepared);
        core->LoadLastStatus();
        EXPECT_EQ(core->FidNavi(), c.fidNavi);
        EXPECT_EQ(core->Screen().fidPermanent, c.fidNavi);
        EXPECT_EQ(core->NotLoadNavi(), c.notLoad);
        EXPECT_EQ(core->InitMode(), 0);
        EXPECT_EQ(core->Activity(), 2);
    }
}

TEST_F(KernelObjSettings, DamagedMainRecordValuesAreNotTaken)
{
    BYTE* main = core->GetCenter().GetMainStatus();
    // FID_FM as the first word, with 7 and 9 in two later bytes. None is taken: the three fields
    // keep the values set just before the load.
    PutSettingWord(main, 0, FID_FM); // not a navigation view
    main[4] = 7;
    main[6] = 9;
    core->SetNaviWords(0, 0, 1, FALSE, -1);
    core->LoadLastStatus();
    EXPECT_EQ(core->FidNavi(), 0);
    EXPECT_EQ(core->InitMode(), 1);
    EXPECT_EQ(core->Activity(), -1);
}

TEST_F(KernelObjSettings, ANewUnitsEmptyMainRecordLeavesTheUnitToRun)
{
    BYTE* main = core->GetCenter().GetMainStatus();
    // All eight payload bytes are zero. The init mode 1 and the activity -1 set before the load
    // stay as they were.
    std::fill(main, main + 8, BYTE{0});
    core->SetNaviWords(0, 0, 1, FALSE, -1);
    core->LoadLastStatus();
    EXPECT_EQ(core->InitMode(), 1);
    EXPECT_EQ(core->Activity(), -1);
}

// ---------------------------------------------------------------------------
// Device events and the card with the navigation program

TEST_F(KernelObjSettings, DeviceEventsGoToTheirModelsOrToViewCenter)
{
    Log models;
    // Each fake model writes its lines to models. The test owns one reference to each and releases
    // it at the end.
    auto* ipodAudio = new FakeModel(MODELID_IPODAUDIO, &models);
    auto* ipodVideo = new FakeModel(MODELID_IPODVIDEO, &models);
    auto* dvd = new FakeModel(MODELID_DVD, &models);
    auto* bluetooth = new FakeModel(MODELID_BLUETOOTH, &models);
    core->SetMode(ViewMode::Run);
    struct Case {
        int device;
        int kind;
        int discState;
        Log expected;
    };
    // Devices 31, 42 and 55 each reach only their own models. Storage 11 reaches all four models
    // in turn. ACC completing reaches the DVD model only when the disc state is 4.
    const Case cases[] = {
        {31, AEV_DEFAULT, 0, {"8052 device 31 4096", "8051 device 31 4096"}},
        {42, AEV_DETACH, 0, {"8070 device 42 4129"}},
        {55, AEV_DEFAULT, 0, {"8080 device 55 4096"}},
        // Other storages reach every model through ViewCenter.
        {11,
         AEV_DETACH,
         0,
         {"8052 device 11 4129", "8051 device 11 4129", "8070 device 11 4129", "8080 device 11 4129"}},
        // ACC going off tells the DVD model only while the deck works.
        {DEVNO_ACC, AEV_COMPLETE, 4, {"8070 device 100 4102"}},
        {DEVNO_ACC, AEV_COMPLETE, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        CUnitStateWriter::Set(UnitState::DiscState, c.discState);
        core->DeviceStateIsChanged(c.device, c.kind);
        EXPECT_EQ(Take(models), c.expected);
    }
    // Put back to 0 so the unit state does not carry the disc state into later tests.
    CUnitStateWriter::Set(UnitState::DiscState, 0);
    for (FakeModel* model : {ipodAudio, ipodVideo, dvd, bluetooth})
        model->Release();
}

TEST_F(KernelObjSettings, CardPulledEndsTheNavigationByTheMode)
{
    const std::u16string mapText
        = u"루모3D 맵을 종료하지 않고 SD CARD를 제거하여\n안전한 동작을 위하여 5초 뒤 재부팅 합니다.";
    struct Case {
        const char* name;
        ViewMode mode;
        int naviMode;
        Log log;
        bool popup;
    };
    // The view mode and the navigation mode pick the step. Running with the program ready closes
    // it and shows the map message. Navigation-first while launching fails it with 1 and shows the
    // message. Startable only closes it without a message, and none logs nothing. The navigation
    // mode ends at NAVI_NONE in every case.
    const Case cases[] = {
        {"running", ViewMode::Run, NAVI_READY, {"NaviIsClosed"}, true},
        {"navigation first", ViewMode::NullNavi, NAVI_LAUNCHING, {"NaviIsFailed 1"}, true},
        {"startable only", ViewMode::Run, NAVI_STARTABLE, {"NaviIsClosed"}, false},
        {"none", ViewMode::Run, NAVI_NONE, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core->SetMode(c.mode);
        core->SetNaviMode(c.naviMode);
        platform::DebugCapture output;
        {
            IxBusyScope busy(frame);
            // Inside a busy scope, so the message layer is pushed as it would be from a frame
            // event.
            core->Cards().CardIsPulled(DEVNO_SD0, AEV_DETACH);
        }
        EXPECT_EQ(NaviStepsIn(output), c.log);
        EXPECT_EQ(Take(log), Log{});
        EXPECT_EQ(core->NaviMode(), NAVI_NONE);
        // The expected text is compared whole.
        EXPECT_EQ(CardPopupText(), c.popup ? mapText : std::u16string());
        ClosePopup();
    }
    // Other devices are not the card.
    core->SetNaviMode(NAVI_READY);
    core->Cards().CardIsPulled(DEVNO_SD1, AEV_DETACH);
    EXPECT_EQ(core->NaviMode(), NAVI_READY);
}

TEST_F(KernelObjSettings, CardPulledWhileTheVoiceControllerRunsAsksItToClose)
{
    // Static because the window procedure is a capture-less lambda converted to a function
    // pointer. It is reset here, since a static keeps its value across test runs.
    static int closes = 0;
    closes = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CLOSE)
            ++closes;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = u"CardPulledVoice";
    RegisterClassW(&wc);
    // A top-level window titled "VoiceController" whose procedure counts WM_CLOSE, so the test
    // sees the close request the card pull sends it.
    HWND voice = CreateWindowExW(0, u"CardPulledVoice", u"VoiceController", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(voice, nullptr);
    core->SetMode(ViewMode::Run);
    core->SetNaviMode(NAVI_NONE);
    {
        IxBusyScope busy(frame);
        core->Cards().CardIsPulled(DEVNO_SD0, AEV_DETACH);
    }
    // Exactly one close request. The navigation mode is NAVI_NONE, and the voice message is the
    // one shown.
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(Take(log).empty());
    EXPECT_EQ(CardPopupText(),
              u"음성인식을 종료하지 않고 SD CARD를 제거하여\n안전한 동작을 위하여 5초 뒤 재부팅 합니다.");
    ClosePopup();
    // The default handling of WM_CLOSE may already have destroyed the window, so it is destroyed
    // only if it still exists.
    if (IsWindow(voice))
        DestroyWindow(voice);
    UnregisterClassW(u"CardPulledVoice", nullptr);
}

TEST_F(KernelObjSettings, CardPulledEndsThePictureScreenSaver)
{
    frametest::ActionListener back(IXA_BACK);
    // In both cases the saver type is set to 1 and the pull resets it to 0. A back action is heard
    // only when the picture saver is the active page.
    for (bool saverUp : {false, true}) {
        SCOPED_TRACE(saverUp ? "the saver is up" : "another screen");
        auto* page = new IxView;
        page->SetId(saverUp ? FID_PICTURESAVER : FID_FM);
        frame->AddPage(page);
        frame->SetActivePage(page, 0, 0);
        PutSettingWord(Setting(), SETTING_SAVERTYPE, 1);
        core->Cards().CardIsPulled(DEVNO_SD0, AEV_DETACH);
        // The back action is queued, so the kernel queue is drained before counting.
        kernel->DrainQueue();
        EXPECT_EQ(SettingWord(Setting(), SETTING_SAVERTYPE), 0);
        EXPECT_EQ(back.heard.size(), saverUp ? 1u : 0u);
        back.heard.clear();
    }
}

// ---------------------------------------------------------------------------
// Defaults and the factory reset

TEST_F(KernelObjSettings, FactoryResetRestoresTheDefaultsAndRestartsTheGpsAndTheUnit)
{
    // Registered as the peer of COM4 before the reset, so every byte written to the port and every
    // rate and close reaches this object.
    auto gps = std::make_shared<GpsLine>();
    ASSERT_TRUE(platform::RegisterSerialPeer(u"COM4:", gps));
    frametest::ActionListener tilt(TILT_FULLCLOSE);
    // A unit in use: its own settings, a navigation view, Bluetooth records.
    PutSettingWord(Setting(), SETTING_EQMODE, 3);
    // Settings, the main record, the Bluetooth files and an FM preset all differ from their
    // defaults, so the checks below show that each one was reset.
    FindSettingModel()->SaveLastStatus();
    core->SetNaviWords(3002, 3002, 1, FALSE, 0);
    core->SaveLastStatus(0);
    WriteFile(unit.Host("NAND/DATA/BTCallList.reg"), "calls");
    WriteFile(unit.Host("NAND/DATA/BTDevice.reg"), "devices");
    if (CFMRadioModel* fm = GetFMRadioModel()) {
        fm->SetBandCurrent(9000);
        fm->StorePreset(0, -1); // written at once
        fm->Release();
    }
    // Marks the reset as asked; the flag must be clear again once the reset ends.
    core->SetFactoryResetFlag();

    {
        IxBusyScope busy(frame); // as from its action
        core->Settings().FactoryReset();
    }
    kernel->DrainQueue();

    // The records and the micom's block hold their defaults.
    std::vector<BYTE> settingDefaults(kSettingPayloadSize);
    DefaultSettingStatus(settingDefaults.data());
    const std::vector<BYTE> setting = ReadFile(unit.Host("NAND/DATA/Wren_Setting.reg"));
    ASSERT_EQ(setting.size(), kSettingRecordSize);
    EXPECT_TRUE(std::equal(settingDefaults.begin(), settingDefaults.end(), setting.begin() + 16));
    EXPECT_EQ(HexBytes(ReadFile(unit.Host("NAND/DATA/Wren_Main.reg")).data() + 16, 8), "0000000000000000");
    EXPECT_FALSE(fs::exists(unit.Host("NAND/DATA/BTCallList.reg")));
    EXPECT_FALSE(fs::exists(unit.Host("NAND/DATA/BTDevice.reg")));
    for (bool fm : {true, false}) {
        std::vector<BYTE> radioDefaults(kRadioPayloadSize);
        DefaultRadioPayload(fm, radioDefaults.data());
        const std::vector<BYTE> radio
            = ReadFile(unit.Host(fm ? "NAND/DATA/Wren_FMRadio.reg" : "NAND/DATA/Wren_AMRadio.reg"));
        ASSERT_EQ(radio.size(), kRadioRecordSize);
        EXPECT_TRUE(std::equal(radioDefaults.begin(), radioDefaults.end(), radio.begin() + 16));
    }
    // Starts from the current block so that bytes DefaultBlock0 leaves alone match, then
    // recomputes the checksum over the defaults, as the stored block must carry it.
    BYTE defaults[kMicomBlock0Size] = {};
    std::copy(GetBlock0(), GetBlock0() + kMicomBlock0Size, defaults);
    DefaultBlock0(defaults);
    platform::PutRawWord(defaults + kMicomBlock0SumOffset, Block0Sum(defaults));
    const auto stored = micom->StoredBlock0();
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), defaults));
    // The tilt closes, the receiver starts its dead reckoning over at
    // 57600 baud, the micom initialises.
    EXPECT_EQ(tilt.heard.size(), 1u);
    EXPECT_EQ(gps->baud, 57600u);
    EXPECT_EQ(gps->raw, "$PSTMDRINIT*16\r\n");
    EXPECT_EQ(gps->Sentences(), (std::vector<std::string>{"PSTMDRINIT"}));
    EXPECT_TRUE(gps->Rejected().empty());
    EXPECT_EQ(micom->Inits(), 1);
    EXPECT_TRUE(core->Timers().IsTimerRunning(TM_FACTORYRESET));

    // 3000 ms later the receiver powers down and the micom restarts the unit.
    Wait(2900);
    EXPECT_TRUE(micom->Resets().empty());
    EXPECT_EQ(gps->closes, 0);
    Wait(100);
    EXPECT_EQ(gps->raw, "$PSTMDRINIT*16\r\n$PSTMPWDN*17\r\n");
    EXPECT_TRUE(gps->PoweredDown());
    EXPECT_EQ(gps->closes, 1);
    EXPECT_EQ(micom->Resets(), (std::vector<DWORD>{0}));
    EXPECT_FALSE(core->Settings().IsFactoryResetAsked());
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_FACTORYRESET));
}

// The request (10255) resets at once while the navigation program is not
// running, else once the program's end (396) comes.
TEST_F(KernelObjSettings, FactoryResetRequestRunsAtOnceOrAfterTheNavigationProgramsEnd)
{
    auto gps = std::make_shared<GpsLine>();
    ASSERT_TRUE(platform::RegisterSerialPeer(u"COM4:", gps));
    // With no program running, the micom's init follows the request at once. With NAVI_READY, it
    // waits for ACMD_NAVITERMINATED. Both loops end with Wait(3000), so the asked flag is clear
    // before the next mode.
    for (int naviMode : {NAVI_NONE, NAVI_READY}) {
        SCOPED_TRACE(naviMode);
        const int inits = micom->Inits();
        core->SetNaviMode(naviMode);
        {
            IxBusyScope busy(frame);
            core->ActionIsInvoked(FID_EXT_FACTORYRESET, AEV_DEFAULT, 0);
        }
        EXPECT_TRUE(core->Settings().IsFactoryResetAsked());
        if (naviMode == NAVI_READY) {
            EXPECT_EQ(micom->Inits(), inits);
            IxBusyScope busy(frame);
            core->ActionIsInvoked(ACMD_NAVITERMINATED, AEV_DEFAULT, 0);
        }
        EXPECT_EQ(micom->Inits(), inits + 1);
        Wait(3000); // the reset's end
        EXPECT_FALSE(core->Settings().IsFactoryResetAsked());
    }
}

TEST_F(KernelObjSettings, FactoryResetEndsAfterTheDefaultsWhenTheGpsPortCannotBeOpened)
{
    auto gps = std::make_shared<GpsLine>();
    ASSERT_TRUE(platform::RegisterSerialPeer(u"COM4:", gps));
    // Someone else holds the port: each of the five opens is refused.
    HANDLE held = CreateFileW(u"COM4:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    PutSettingWord(Setting(), SETTING_EQMODE, 3);
    platform::DebugCapture capture;
    {
        IxBusyScope busy(frame);
        core->ActionIsInvoked(FID_EXT_FACTORYRESET, AEV_DEFAULT, 0);
    }
    // The defaults are still applied (EQ mode back to 0), but nothing reaches the receiver, the
    // micom is not initialised, no timer runs and the asked flag is cleared.
    EXPECT_EQ(SettingWord(Setting(), SETTING_EQMODE), 0);
    EXPECT_TRUE(gps->raw.empty());
    EXPECT_EQ(micom->Inits(), 0);
    EXPECT_FALSE(core->Timers().IsTimerRunning(TM_FACTORYRESET));
    EXPECT_FALSE(core->Settings().IsFactoryResetAsked()); // a later end of the navigation program runs nothing
    EXPECT_NE(capture.Take().find("COM4: cannot be opened"), std::string::npos);
    CloseHandle(held);
}

// ---------------------------------------------------------------------------
// The key translators

class KeyTranslators : public ModelFixture {
protected:
    void Drain()
    {
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Pump();
    }
    // Steps exactly 100 ms each time, so a time that is not a multiple of 100 is rounded up;
    // Wait(300) makes three steps.
    void Wait(int ms)
    {
        for (int done = 0; done < ms; done += 100) {
            clock.Advance(100);
            Pump();
            Drain();
        }
    }
    void Key(int code, int kind)
    {
        // A global action, as from a key, drained at once so its translated events are heard
        // before the next step.
        PushGlobalAction(code, kind, 0);
        Drain();
    }
};

TEST_F(KeyTranslators, HeldKeysBecomeTheirCodesAfter800MsAndRepeatByTheirRow)
{
    // Every row of the table: the key, what it becomes, its repeat.
    int count = 0;
    const CKeyTranslation* table = CKeyTranslator::Table(&count);
    // AddAll must add one translator per row of the table.
    EXPECT_EQ(CKeyTranslator::AddAll(frame), count);
    Drain();
    for (const CKeyTranslation& row : std::span(table, static_cast<std::size_t>(count))) {
        SCOPED_TRACE(row.nSource);
        frametest::ActionListener heard(row.nEmitted);
        // A tap of 300 ms is a short press.
        Key(row.nSource, AEV_PRESS);
        Wait(300);
        Key(row.nSource, AEV_RELEASE);
        std::vector<int> kinds;
        for (const auto& h : heard.heard)
            kinds.push_back(h.kind);
        // A 300 ms tap stays short of the 800 ms hold, so the translator gives the short-press
        // sequence and no long press.
        EXPECT_EQ(kinds,
                  (std::vector<int>{AEV_PRESSED, AEV_HOLDSTART, AEV_RELEASEDINSIDE, AEV_SHORTPRESS, AEV_SHORTEND}));
        heard.heard.clear();

        // Held for 1400 ms: the long press at 800 ms, then the repeats.
        const DWORD start = GetTickCount();
        Key(row.nSource, AEV_PRESS);
        Pump();
        Drain();
        ASSERT_EQ(heard.heard.size(), 2u);
        EXPECT_EQ(heard.heard[0].kind, AEV_PRESSED);
        EXPECT_EQ(heard.heard[1].kind, AEV_HOLDSTART);
        heard.heard.clear();
        std::vector<std::pair<int, int>> timed;
        for (int t = 0; t < 1400; t += 100) {
            Wait(100);
            for (const auto& h : heard.heard)
                timed.push_back({h.kind, static_cast<int>(GetTickCount() - start)});
            heard.heard.clear();
        }
        Key(row.nSource, AEV_RELEASE);
        for (const auto& h : heard.heard)
            timed.push_back({h.kind, static_cast<int>(GetTickCount() - start)});
        // The long press comes at 800 ms, then a repeat every nRepeat ms up to 1400. For 100 that
        // is 900 through 1400, seven repeats; for 500, only 1300. The release events all come at
        // 1400.
        std::vector<std::pair<int, int>> expected{{AEV_LONGPRESS, 800}};
        // The nRepeat test in the condition ends the loop at once for rows that do not repeat;
        // without it, a repeat of 0 would never advance at.
        for (int at = 800 + row.nRepeat; row.nRepeat && at <= 1400; at += row.nRepeat)
            expected.push_back({AEV_HOLDREPEAT, at});
        expected.push_back({AEV_RELEASEDINSIDE, 1400});
        expected.push_back({AEV_LONGRELEASE, 1400});
        expected.push_back({AEV_LONGEND, 1400});
        EXPECT_EQ(timed, expected);
    }
}

} // namespace
