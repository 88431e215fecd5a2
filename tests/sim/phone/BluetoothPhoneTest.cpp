// The Bluetooth module's run-time side on "COM3:" with its phone, seen from
// the port: the answers to the unit's host frames, what the phone reports
// on its own, the registered phones' limit, a phonebook larger than the
// port's queue going out as the unit reads, the faults, and the console's
// phone verbs.
#include "sim/phone/BluetoothPhone.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/audio/CallVoice.h"
#include "sim/audio/RingTone.h"
#include "sim/kit/ConsoleRegistry.h"
#include "sim/kit/Scheduler.h"

#include "platform/base/Clock.h"
#include "platform/io/Io.h"
#include "platform/io/Serial.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

class BluetoothPhoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_port = CreateFileW(u"COM3:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, m_port);
        const COMMTIMEOUTS timeouts{MAXDWORD, 0, 0, 0, 0};
        ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    }
    void TearDown() override { CloseHandle(m_port); }

    void Write(BYTE code, const Bytes& payload = {})
    {
        Bytes frame{0x01, 0xCD, 0xFF, 0xCD, static_cast<BYTE>(payload.size() + 1), code};
        frame.insert(frame.end(), payload.begin(), payload.end());
        DWORD done = 0;
        ASSERT_TRUE(WriteFile(m_port, frame.data(), static_cast<DWORD>(frame.size()), &done, nullptr));
    }

    Bytes Read()
    {
        Bytes all;
        BYTE piece[4096];
        DWORD got = 0;
        while (ReadFile(m_port, piece, sizeof piece, &got, nullptr) && got > 0)
            all.insert(all.end(), piece, piece + got);
        return all;
    }

    std::shared_ptr<sim::CBluetoothPhone> m_phone = sim::CBluetoothPhone::Install();
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(BluetoothPhoneTest, AnswersTheUnitsCommands)
{
    struct Case {
        BYTE command;
        Bytes payload;
        Bytes answer;
    };
    const Case cases[] = {
        {0x70, {}, {0xCD, 0x05, 0xD0, 0x05, 0x01, 0x00, 0x12}},
        {0x27, {0x07}, {0xCD, 0x02, 0x96, 0x07}},
        {0x55, {0x03}, {0xCD, 0x02, 0xC3, 0x03}},
        {0x29, {0x0F}, {0xCD, 0x02, 0x98, 0x0F}},
        {0x14, {}, {0xCD, 0x02, 0xE0, 0x14}},
        {0x05, {}, {0xCD, 0x06, 0x86, 0x00, 0x02, 0x00, 0x01, 0x00}},
        {0x73, {}, {0xCD, 0x02, 0xE0, 0x73}},
        {0x60, {}, {0xCD, 0x02, 0xE2, 0x00}},
        {0x64, {}, {0xCD, 0x02, 0xBB, 0x00}}, // no phone: no download
        {0x2C, {}, {0xCD, 0x02, 0x9B, 0x01}}, // no call to answer
        {0x01, {}, {0xCD, 0x02, 0x81, 0x00}},
        {0x3F, {}, {}}, // unknown: unanswered
    };
    for (const Case& c : cases) {
        Write(c.command, c.payload);
        EXPECT_EQ(c.answer, Read()) << int(c.command);
    }
    EXPECT_EQ((std::array<int, 3>{7, 3, 15}), m_phone->Levels());
}

TEST_F(BluetoothPhoneTest, PairingCallsAndTheRegisteredLimit)
{
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    const auto address = sim::CBluetoothPhone::AddressOf("Galaxy");
    Bytes named(address.begin(), address.end());
    named.push_back(6);
    named.insert(named.end(), {'G', 'a', 'l', 'a', 'x', 'y'});
    Bytes expected = {0xCD, 0x02, 0x82, 0x00, 0xCD, 0x02, 0x91, 0x00, 0xCD, 0x02,
                      0x92, 0x00, 0xCD, 0x02, 0x90, 0x03, 0xCD, 0x0E, 0x8A};
    expected.insert(expected.end(), named.begin(), named.end());
    expected.insert(expected.end(), {0xCD, 0x02, 0xC0, 0x02, 0xCD, 0x02, 0xCF, 0x03, 0xCD, 0x02, 0xC7, 0x02});
    EXPECT_EQ(expected, Read());

    ASSERT_TRUE(m_phone->Ring("112"));
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x90, 0x05, 0xCD, 0x06, 0xAF, 0x00, 0x03, '1', '1', '2'}), Read());
    EXPECT_FALSE(m_phone->Ring("113")); // one call at a time
    Write(0x2C);
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x9B, 0x00, 0xCD, 0x02, 0x90, 0x06, 0xCD, 0x02, 0xAE, 0x01}), Read());
    ASSERT_TRUE(m_phone->Hold());
    EXPECT_EQ(sim::CBluetoothPhone::Call::Held, m_phone->CallState());
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xAE, 0x00}), Read());
    ASSERT_TRUE(m_phone->Hold());
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xAE, 0x01}), Read());
    ASSERT_TRUE(m_phone->Hangup());
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xAE, 0x00, 0xCD, 0x02, 0x90, 0x03}), Read());
    EXPECT_FALSE(m_phone->Hold());

    for (const char* name : {"B", "C", "D", "E", "F", "G", "H"})
        EXPECT_TRUE(m_phone->Pair(name)) << name;
    Read();
    // The module holds eight: a ninth is turned down without a frame, and
    // the connected phone stays; a registered one still connects.
    EXPECT_FALSE(m_phone->Pair("I"));
    EXPECT_EQ(Bytes{}, Read());
    EXPECT_TRUE(m_phone->IsConnected());
    EXPECT_NE(std::string::npos, m_phone->Status().find("phone H connected paired 8"));
    EXPECT_EQ((std::vector<std::string>{"Galaxy", "B", "C", "D", "E", "F", "G", "H"}), m_phone->Pairings());
    EXPECT_TRUE(m_phone->Pair("B"));
    Read();
    const auto second = sim::CBluetoothPhone::AddressOf("C");
    Write(0x04, Bytes(second.begin(), second.end()));
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x85, 0x00}), Read());
    EXPECT_TRUE(m_phone->Pair("I"));
}

// A call holds the phone's music as a phone does, ringing or dialled from
// the unit, and its end plays the music on; music that was not streaming
// stays as it was.
TEST_F(BluetoothPhoneTest, ACallHoldsThePhonesMusicAndItsEndPlaysItOn)
{
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    ASSERT_TRUE(m_phone->Play("Song"));
    Read();
    ASSERT_TRUE(m_phone->Streaming().has_value());
    ASSERT_TRUE(m_phone->Ring("112"));
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xC0, 0x02, 0xCD, 0x02, 0x90, 0x05, 0xCD, 0x06, 0xAF, 0x00, 0x03, '1', '1', '2'}),
              Read());
    EXPECT_FALSE(m_phone->Streaming().has_value());
    ASSERT_TRUE(m_phone->Hangup());
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x90, 0x03, 0xCD, 0x02, 0xC0, 0x03, 0xCD, 0x07, 0xA8, 0x01, 0x04, 'S', 'o', 'n', 'g'}),
              Read());
    EXPECT_TRUE(m_phone->Streaming().has_value());

    // Dialled from the unit while it streams, answered and ended.
    Write(0x30, {'1', '1', '2'});
    Read();
    EXPECT_FALSE(m_phone->Streaming().has_value());
    ASSERT_TRUE(m_phone->Hangup());
    Read();
    EXPECT_TRUE(m_phone->Streaming().has_value());

    // Paused before the call: paused after it.
    ASSERT_TRUE(m_phone->Pause());
    ASSERT_TRUE(m_phone->Ring("112"));
    ASSERT_TRUE(m_phone->Hangup());
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xC0, 0x02, 0xCD, 0x02, 0x90, 0x05, 0xCD, 0x06,
                     0xAF, 0x00, 0x03, '1',  '1',  '2',  0xCD, 0x02, 0x90, 0x03}),
              Read());
    EXPECT_FALSE(m_phone->Streaming().has_value());
}

TEST_F(BluetoothPhoneTest, ALargePhonebookGoesOutAsTheUnitReads)
{
    platform::ManualClock clock;
    std::string cards;
    for (int i = 0; cards.size() < 200 * 1024; ++i)
        cards += "BEGIN:VCARD\r\nFN:Name " + std::to_string(i) + "\r\nTEL;CELL:010" + std::to_string(i)
            + "\r\nEND:VCARD\r\n";
    m_phone->SetContacts(cards);
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    Read();
    Write(0x64);
    Bytes all;
    for (int round = 0; round < 100; ++round) {
        const Bytes got = Read();
        all.insert(all.end(), got.begin(), got.end());
        clock.Advance(sim::CBluetoothPhone::kStreamRetryMs);
        sim::CBoardScheduler::Shared().Settle();
    }
    const std::string text(all.begin(), all.end());
    EXPECT_EQ(0u, text.find("\xCD\x02\xBB\x01\xCD\x02\xC7\x03\r\nBEGIN:VCARD"));
    EXPECT_NE(std::string::npos, text.find(cards));
    EXPECT_EQ(text.size() - 12, text.find("\r\n\xCD\x02\xBC\x01\r\n\xCD\x02\xC7\x02"));
}

TEST_F(BluetoothPhoneTest, FaultsOnFramesRefusedCommandsSilenceAndACutDownload)
{
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    Read();
    sim::FaultRule rule;
    rule.when = sim::FaultWhen::Frame;
    rule.key = 0x96;
    rule.what = sim::FaultWhat::Silence;
    m_phone->Faults().Add(rule);
    rule.what = sim::FaultWhat::Garble;
    m_phone->Faults().Add(rule);
    Write(0x27, {1});
    EXPECT_EQ(Bytes{}, Read());
    Write(0x27, {1});
    EXPECT_EQ((Bytes{0xCD, 0x00, 0x96, 0x01}), Read()); // LEN 0: the unit drops it
    Write(0x27, {1});
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x96, 0x01}), Read());

    m_phone->SetContacts("BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n");
    m_phone->CutDownloadAfter(10);
    Write(0x64);
    const Bytes got = Read();
    EXPECT_EQ(std::string("\r\nBEGIN:VC"), std::string(got.begin() + 8, got.begin() + 18));
    EXPECT_FALSE(m_phone->IsConnected());

    // Refused commands: not carried out, answered with their failure reply
    // where they have one; the next of the same code is carried out.
    ASSERT_TRUE(m_phone->Connect());
    Read();
    rule.when = sim::FaultWhen::Call;
    rule.what = sim::FaultWhat::Refuse;
    for (DWORD code : {0x0F, 0x04, 0x41, 0x10}) {
        rule.key = code;
        m_phone->Faults().Add(rule);
    }
    const auto galaxy = sim::CBluetoothPhone::AddressOf("Galaxy");
    Write(0x0F, Bytes(galaxy.begin(), galaxy.end()));
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x91, 0x01}), Read());
    Write(0x04, Bytes(galaxy.begin(), galaxy.end()));
    EXPECT_EQ((Bytes{0xCD, 0x02, 0x85, 0x01}), Read());
    Write(0x41);
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xC5, 0x01}), Read());
    Write(0x10);
    EXPECT_EQ(Bytes{}, Read());
    EXPECT_TRUE(m_phone->IsConnected());
    EXPECT_EQ(std::vector<std::string>{"Galaxy"}, m_phone->Pairings());
    Write(0x41);
    const Bytes played = Read();
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ((Bytes{0xCD, 0x02, 0xC5, 0x00}), Bytes(played.begin(), played.begin() + 4));

    m_phone->SetSilent(true);
    Write(0x70);
    EXPECT_EQ(Bytes{}, Read());
    // Silence is the plan's: the unit's write is on the record, unanswered;
    // clearing the plan lifts it.
    const auto record = m_phone->Record();
    ASSERT_FALSE(record.empty());
    EXPECT_TRUE(record.back().fromUnit);
    EXPECT_EQ(6u, record.back().size);
    m_phone->Faults().Clear();
    EXPECT_FALSE(m_phone->IsSilent());
    Write(0x70);
    EXPECT_EQ((Bytes{0xCD, 0x05, 0xD0, 0x05, 0x01, 0x00, 0x12}), Read());
}

TEST_F(BluetoothPhoneTest, ServesItsPhonebookAndTitlesAsDataKeptInItsFolder)
{
    const std::filesystem::path folder
        = std::filesystem::path(::testing::TempDir()) / ("phone-media-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "phone.tracks") << "Intro\r\nSecond Song\n";
    m_phone->KeepMediaIn(folder.string());
    const std::string card = "BEGIN:VCARD\r\nFN:Kim\r\nTEL;CELL:0101\r\nEND:VCARD\r\n";
    m_phone->SetContacts(card);
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    Read();
    // The titles of the list, then one past it.
    const auto title = [](const Bytes& got) {
        const std::string text(got.begin(), got.end());
        const std::size_t at = text.find("\xA8\x01");
        return at == std::string::npos || at + 2 >= text.size() ? std::string("-")
                                                                : text.substr(at + 3, static_cast<BYTE>(text[at + 2]));
    };
    Write(0x41);
    EXPECT_EQ("Intro", title(Read()));
    Write(0x59);
    EXPECT_EQ("Second Song", title(Read()));
    Write(0x59);
    EXPECT_EQ("Track 3", title(Read()));

    // The phone book and the pairing stay in the folder: a phone started on
    // it is still registered, connects without pairing anew and serves it.
    CloseHandle(m_port);
    m_phone = sim::CBluetoothPhone::Install();
    m_phone->KeepMediaIn(folder.string());
    SetUp();
    EXPECT_EQ(std::vector<std::string>{"Galaxy"}, m_phone->Pairings());
    ASSERT_TRUE(m_phone->Connect());
    EXPECT_NE(std::string::npos, m_phone->Status().find("phone Galaxy connected paired 1"));
    Read();
    Write(0x64);
    const Bytes got = Read();
    EXPECT_NE(std::string::npos, std::string(got.begin(), got.end()).find(card));
    // A phone book cut inside a card is served as it is, but not kept: the
    // next start would refuse it.
    m_phone->SetContacts(card.substr(0, card.size() / 2));
    EXPECT_FALSE(std::filesystem::exists(folder / "phone.vcf"));
    std::filesystem::remove_all(folder);
}

// A restart of the unit: the phone that was in reach connects by itself a
// moment after the module's start-up, as a phone reconnects to the car kit
// it is paired with; a phone that went out of reach before does not.
TEST_F(BluetoothPhoneTest, ThePhoneInReachConnectsAgainAfterTheModulesStartUp)
{
    platform::ManualClock clock;
    const std::filesystem::path folder
        = std::filesystem::path(::testing::TempDir()) / ("phone-reach-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    m_phone->KeepMediaIn(folder.string());
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "out of reach" : "in reach");
        if (away) {
            ASSERT_TRUE(m_phone->Disconnect());
        }
        CloseHandle(m_port);
        m_phone = sim::CBluetoothPhone::Install();
        m_phone->KeepMediaIn(folder.string());
        SetUp();
        EXPECT_NE(std::string::npos, m_phone->Status().find("phone Galaxy disconnected paired 1"));
        Write(0x14);
        EXPECT_EQ((Bytes{0xCD, 0x02, 0xE0, 0x14}), Read());
        clock.Advance(sim::CBluetoothPhone::kReconnectMs);
        sim::CBoardScheduler::Shared().Settle();
        const Bytes got = Read();
        if (away) {
            EXPECT_TRUE(got.empty());
            EXPECT_NE(std::string::npos, m_phone->Status().find("phone Galaxy disconnected paired 1"));
            // Back in reach, it connects as before.
            EXPECT_TRUE(m_phone->Connect());
        } else {
            EXPECT_EQ(0u, std::string(got.begin(), got.end()).find("\xCD\x02\x91\x00"));
            EXPECT_NE(std::string::npos, m_phone->Status().find("phone Galaxy connected paired 1"));
        }
    }
    std::filesystem::remove_all(folder);
}

TEST(CallVoice, SpeaksInSyllablesWithoutClicks)
{
    sim::CCallVoice voice;
    std::vector<std::int16_t> samples = voice.Next(1000);
    const std::vector<std::int16_t> more = voice.Next(1500);
    ASSERT_EQ(static_cast<std::size_t>(sim::CCallVoice::kRate * sim::CCallVoice::kChannels), samples.size());
    samples.insert(samples.end(), more.begin(), more.end());
    int loud = 0;
    int biggestStep = 0;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]);
        EXPECT_LE(std::abs(samples[i]), sim::CCallVoice::kPeak);
        loud += std::abs(samples[i]) > sim::CCallVoice::kPeak / 4;
        if (i >= 2)
            biggestStep = std::max(biggestStep, std::abs(samples[i] - samples[i - 2]));
    }
    EXPECT_GT(loud, sim::CCallVoice::kRate / 20);       // it speaks
    EXPECT_LT(biggestStep, sim::CCallVoice::kPeak / 2); // and the blocks join smoothly
    // The breath at the end of the first phrase (1.9 s to 2.5 s) is silent.
    for (int i = static_cast<int>(1.95 * sim::CCallVoice::kRate); i < static_cast<int>(2.45 * sim::CCallVoice::kRate);
         ++i)
        ASSERT_EQ(0, samples[static_cast<std::size_t>(i) * 2]) << i;
}

TEST_F(BluetoothPhoneTest, TheCallIsHeardAsTheAudioProcessorLetsItThrough)
{
    platform::ManualClock clock;
    auto audio = sim::CAudioProcessor::Install();
    m_phone->FollowAudio(audio);
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, asp);
    const auto set = [&](AudioIoctl code, BYTE value) {
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(asp, static_cast<DWORD>(code), &value, 1, nullptr, 0, &returned, nullptr));
    };
    const auto run = [&](int blocks) {
        for (int i = 0; i < blocks; ++i) {
            sim::CBoardScheduler::Shared().Settle();
            clock.Advance(sim::CBluetoothPhone::kVoiceBlockMs);
        }
        sim::CBoardScheduler::Shared().Settle();
    };
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    ASSERT_TRUE(m_phone->Ring("112"));
    run(3);
    EXPECT_EQ(0, m_phone->VoiceBlocks()); // ringing: no voice yet
    ASSERT_TRUE(m_phone->Answer());
    run(3);
    EXPECT_EQ(0, m_phone->VoiceBlocks()); // the processor does not let it through
    // Let through, the voice flows block after block (a slice the board's
    // own thread is still running may land a block later: allow a few).
    const auto runUntil = [&](int blocks) {
        for (int i = 0; i < 20 && m_phone->VoiceBlocks() < blocks; ++i)
            run(1);
        return m_phone->VoiceBlocks();
    };
    set(AudioIoctl::CallAudio, 1);
    const int heard = runUntil(3);
    EXPECT_GE(heard, 3);
    set(AudioIoctl::CallAudio, 0);
    set(AudioIoctl::MainSource, sim::CBluetoothPhone::kBluetoothInput);
    EXPECT_GE(runUntil(heard + 2), heard + 2);
    ASSERT_TRUE(m_phone->Hangup());
    const int ended = m_phone->VoiceBlocks();
    run(3);
    EXPECT_EQ(ended, m_phone->VoiceBlocks());
    CloseHandle(asp);
}

// A call that rings is heard as the phone's ring once the unit switches its
// input to the module, and the ring ends when the call is answered.
TEST_F(BluetoothPhoneTest, ARingingCallIsHeardAsThePhonesRing)
{
    platform::ManualClock clock;
    auto audio = sim::CAudioProcessor::Install();
    m_phone->FollowAudio(audio);
    HANDLE asp = CreateFileW(u"ASP1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, asp);
    const auto runUntil = [&](const std::function<int()>& blocks, int wanted) {
        for (int i = 0; i < 20 && blocks() < wanted; ++i) {
            sim::CBoardScheduler::Shared().Settle();
            clock.Advance(sim::CBluetoothPhone::kVoiceBlockMs);
        }
        sim::CBoardScheduler::Shared().Settle();
        return blocks();
    };
    const auto rings = [&] { return m_phone->RingBlocks(); };
    ASSERT_TRUE(m_phone->Pair("Galaxy"));
    ASSERT_TRUE(m_phone->Ring("112"));
    EXPECT_EQ(0, runUntil(rings, 3)); // the processor does not let it through
    BYTE input = sim::CBluetoothPhone::kBluetoothInput;
    DWORD returned = 0;
    ASSERT_TRUE(
        DeviceIoControl(asp, static_cast<DWORD>(AudioIoctl::MainSource), &input, 1, nullptr, 0, &returned, nullptr));
    EXPECT_GE(runUntil(rings, 3), 3);
    EXPECT_EQ(0, m_phone->VoiceBlocks());
    ASSERT_TRUE(m_phone->Answer());
    const int rung = m_phone->RingBlocks();
    EXPECT_GE(runUntil([&] { return m_phone->VoiceBlocks(); }, 3), 3);
    EXPECT_LE(m_phone->RingBlocks(), rung + 1);
    ASSERT_TRUE(m_phone->Hangup());
    CloseHandle(asp);
}

TEST(RingTone, RingsASecondThenRestsTwoWithoutClicks)
{
    sim::CRingTone ring;
    std::vector<std::int16_t> samples = ring.Next(1500);
    const std::vector<std::int16_t> more = ring.Next(1500);
    samples.insert(samples.end(), more.begin(), more.end());
    ASSERT_EQ(static_cast<std::size_t>(3 * sim::CRingTone::kRate * sim::CRingTone::kChannels), samples.size());
    int loud = 0;
    int biggestStep = 0;
    for (std::size_t i = 0; i < samples.size(); i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]);
        EXPECT_LE(std::abs(samples[i]), sim::CRingTone::kPeak);
        loud += std::abs(samples[i]) > sim::CRingTone::kPeak / 2;
        if (i >= 2)
            biggestStep = std::max(biggestStep, std::abs(samples[i] - samples[i - 2]));
    }
    EXPECT_GT(loud, sim::CRingTone::kRate / 10);
    EXPECT_LT(biggestStep, sim::CRingTone::kPeak / 2);
    for (int i = static_cast<int>(1.05 * sim::CRingTone::kRate); i < static_cast<int>(2.95 * sim::CRingTone::kRate);
         ++i)
        ASSERT_EQ(0, samples[static_cast<std::size_t>(i) * 2]) << i;
}

TEST_F(BluetoothPhoneTest, ConsoleVerbs)
{
    sim::CConsoleRegistry console;
    const auto entries = m_phone->AddConsole(console);
    const std::string vcf = (std::filesystem::temp_directory_path() / "wren-phone-test.vcf").string();
    std::ofstream(vcf) << "BEGIN:VCARD\r\nFN:X\r\nEND:VCARD"; // the last line end is not needed
    // What the phone could not keep whole is refused: a card cut short,
    // titles that are not text.
    const std::string cut = vcf + ".cut";
    std::ofstream(cut) << "BEGIN:VCARD\r\nFN:X\r\n";
    const std::string titles = vcf + ".titles";
    std::ofstream(titles) << "Intro\n\x01\xfe garbage\n";
    struct Case {
        std::vector<std::string> words;
        std::string reply;
    };
    const Case cases[] = {
        {{"phone", "connect"}, "ERR no paired phone is there to connect"},
        {{"phone", "pair", "My", "Phone"}, "OK"},
        {{"phone", "pair", "Bad\xff\nName"}, "ERR the phone's name is one line of UTF-8 text"},
        {{"phone", "ring", "0101234567"}, "OK"},
        {{"phone", "answer"}, "OK"},
        {{"phone", "hold"}, "OK"},
        {{"phone", "hangup"}, "OK"},
        {{"phone", "hold"}, "ERR no call is talking or held"},
        {{"phone", "hangup"}, "ERR no call is up"},
        {{"phone", "play", "Road", "Song"}, "OK"},
        {{"phone", "pause"}, "OK"},
        {{"phone", "contacts", vcf}, "OK"},
        {{"phone", "contacts", vcf + ".missing"}, "ERR cannot read " + vcf + ".missing"},
        {{"phone", "contacts", cut}, "ERR not a phone book of whole vCards: " + cut},
        {{"phone", "tracks", titles}, "ERR not titles of UTF-8 text, one a line: " + titles},
        {{"phone", "fault", "garble", "90"}, "OK"},
        {{"phone", "fault", "drop", "any"}, "OK"},
        {{"phone", "fault", "cut", "100"}, "OK"},
        {{"phone", "fault", "refuse", "0F"}, "OK"},
        {{"phone", "fault", "drop", "zz"}, "ERR phone fault none|silent|drop CODE|garble CODE|refuse CODE|cut BYTES"},
        {{"phone", "fault", "none"}, "OK"},
        {{"phone", "disconnect"}, "OK"},
        {{"phone", "connect"}, "OK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reply, console.Run(c.words)) << c.words[1];
    for (const std::string& file : {vcf, cut, titles})
        std::filesystem::remove(file);
    std::string error;
    EXPECT_FALSE(console.Check({"phone", "ring"}, &error));
    EXPECT_NE(std::string::npos, error.find("phone ring NUMBER"));
    EXPECT_FALSE(console.Check({"phone"}, &error));
    EXPECT_NE(std::string::npos, console.Status().find("phone My Phone connected paired 1 call none audio stopped\n"));
}

} // namespace
