// The iPod link over a scripted iPod on "COM2:": the shared instance, the
// mode entry's handshake (its exact answer, another pending time, only the
// final acknowledgement, silence), stop and pause with and without their
// acknowledgement, commands sent or refused unsent, a receive buffer that
// keeps no more than a frame can hold, and two workers using the link at
// once.
#include "Source/devices/ipod/ExDeviceiPod.h"

#include "platform/base/Clock.h"
#include "platform/io/Serial.h"

#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace devices;
using Bytes = std::vector<BYTE>;

// Answers each frame the unit writes with the next scripted answer.
class ScriptedIpod : public platform::SerialPeer {
public:
    void Answer(std::vector<Bytes> answers)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Bytes& a : answers)
            m_answers.push_back(std::move(a));
    }
    std::vector<Bytes> Heard()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_heard;
    }
    void OnReceive(const BYTE* data, std::size_t size) override
    {
        Bytes answer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_heard.emplace_back(data, data + size);
            if (m_answers.empty())
                return;
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        if (!answer.empty())
            Send(answer.data(), answer.size());
    }

private:
    std::mutex m_lock;
    std::vector<Bytes> m_heard;
    std::deque<Bytes> m_answers;
};

const Bytes kPending3000{0xFF, 0x55, 0x08, 0x00, 0x02, 0x06, 0x05, 0x00, 0x00, 0x0B, 0xB8, 0x28};
const Bytes kModeDone{0xFF, 0x55, 0x04, 0x00, 0x02, 0x00, 0x05, 0xF5};
const Bytes kPlayControlDone{0xFF, 0x55, 0x06, 0x04, 0x00, 0x01, 0x00, 0x00, 0x29, 0xCC};

Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        for (BYTE b : p)
            all.push_back(b);
    return all;
}

class IpodLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RegisterSerialPeer(u"COM2:", ipod);
        link = XxExDeviceiPod::GetInstance();
        ASSERT_NE(link, nullptr);
        ASSERT_TRUE(link->Open(u"COM2:"));
    }
    void TearDown() override
    {
        link->Close();
        platform::RegisterSerialPeer(u"COM2:", nullptr);
    }
    std::shared_ptr<ScriptedIpod> ipod = std::make_shared<ScriptedIpod>();
    std::shared_ptr<XxExDeviceiPod> link;
};

TEST_F(IpodLink, TheModeEntryNeedsBothAcknowledgementsAsTheySend)
{
    const struct {
        const char* what;
        Bytes answer;
        bool entered;
    } cases[] = {
        {"pending 3000 ms, then done", Joined({kPending3000, kModeDone}), true},
        {"pending another time",
         Joined({{0xFF, 0x55, 0x08, 0x00, 0x02, 0x06, 0x05, 0x00, 0x00, 0x07, 0xD0, 0x1F}, kModeDone}), false},
        {"only the final acknowledgement", kModeDone, false},
        {"silent", {}, false},
    };
    for (const auto& c : cases) {
        ipod->Answer({c.answer});
        const std::uint64_t before = platform::NowMs();
        EXPECT_EQ(link->EnterExtendedMode(), c.entered) << c.what;
        EXPECT_GE(platform::NowMs() - before, 550u) << c.what;
        EXPECT_EQ(ipod->Heard().back(), (Bytes{0xFF, 0x55, 0x02, 0x00, 0x05, 0xF9})) << c.what;
    }
}

TEST_F(IpodLink, StopAndPauseAreCheckedByTheirAcknowledgement)
{
    ipod->Answer(
        {kPlayControlDone, {}, kPlayControlDone, {0xFF, 0x55, 0x06, 0x04, 0x00, 0x01, 0x02, 0x00, 0x29, 0xCA}});
    EXPECT_TRUE(link->OperationStop());
    EXPECT_EQ(ipod->Heard().back(), (Bytes{0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x02, 0xCD}));
    EXPECT_FALSE(link->OperationStop()) << "no answer";
    EXPECT_TRUE(link->OperationPause());
    EXPECT_EQ(ipod->Heard().back(), (Bytes{0xFF, 0x55, 0x04, 0x04, 0x00, 0x29, 0x01, 0xCE}));
    EXPECT_FALSE(link->OperationPause()) << "a negative acknowledgement";
}

TEST_F(IpodLink, CommandsOutsideTheTableAreNotSent)
{
    EXPECT_TRUE(link->Send(IpodCommand::None));
    EXPECT_FALSE(link->Send(IpodCommand::SetDisplayImage));
    EXPECT_TRUE(ipod->Heard().empty());
    EXPECT_TRUE(link->Send(IpodCommand::SelectDbRecord, 2, -1));
    EXPECT_EQ(ipod->Heard().back(), (Bytes{0xFF, 0x55, 0x08, 0x04, 0x00, 0x17, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xDF}));

    link->Close();
    EXPECT_FALSE(link->Send(IpodCommand::GetPlayStatus));
    EXPECT_FALSE(link->Receive());
}

TEST_F(IpodLink, TheReceiveBufferKeepsNoMoreThanAFrameCanHold)
{
    // An iPod that floods the line, then acknowledges: the buffer keeps the
    // newest bytes.
    const Bytes flood(16 * 1024, 0x00);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ipod->Send(flood.data(), flood.size()), flood.size());
        link->Receive();
    }
    const Bytes tail = Joined({{0xFF}, kPlayControlDone});
    ASSERT_EQ(ipod->Send(tail.data(), tail.size()), tail.size());
    link->Receive();
    EXPECT_LE(link->Received().size(), XxExDeviceiPod::kReceiveLimit);
    std::size_t remaining = 0;
    IpodReplyRecord record;
    IpodParse result = IpodParse::Incomplete;
    do
        result = link->ParseFrame(&remaining, &record);
    while (result == IpodParse::Dropped);
    EXPECT_EQ(result, IpodParse::Frame) << "the acknowledgement at the end is found";
    EXPECT_EQ(record.values, (std::vector<DWORD>{0, 0x29}));
}

// The songs' and the films' bridges both hold the link (the front zone on
// the songs, the rear on the films) and their workers use it at once: each
// frame goes out whole, and what comes in is cut into whole frames.
TEST_F(IpodLink, TwoWorkersUseTheLinkAtOnce)
{
    constexpr int kRounds = 300;
    ASSERT_TRUE(link->SetTimeouts(-2, 0)); // a read takes what is there
    ipod->Answer(std::vector<Bytes>(2 * kRounds, kPlayControlDone));
    std::atomic<int> frames{0};
    const auto worker = [&](IpodCommand command) {
        for (int i = 0; i < kRounds; ++i) {
            link->Send(command);
            link->Receive();
            std::size_t remaining = 0;
            IpodReplyRecord record;
            for (IpodParse parsed; (parsed = link->ParseFrame(&remaining, &record)) != IpodParse::Incomplete;)
                frames += parsed == IpodParse::Frame ? 1 : 0;
        }
    };
    std::thread songs(worker, IpodCommand::GetPlayStatus);
    std::thread films(worker, IpodCommand::GetNumPlayingTracks);
    songs.join();
    films.join();
    const Bytes status{0xFF, 0x55, 0x03, 0x04, 0x00, 0x1C, 0xDD};
    const Bytes count{0xFF, 0x55, 0x03, 0x04, 0x00, 0x35, 0xC4};
    const std::vector<Bytes> heard = ipod->Heard();
    ASSERT_EQ(heard.size(), 2u * kRounds);
    for (const Bytes& frame : heard)
        ASSERT_TRUE(frame == status || frame == count) << frame.size();
    link->Receive();
    std::size_t remaining = 0;
    IpodReplyRecord record;
    for (IpodParse parsed; (parsed = link->ParseFrame(&remaining, &record)) != IpodParse::Incomplete;)
        frames += parsed == IpodParse::Frame ? 1 : 0;
    EXPECT_EQ(frames.load(), 2 * kRounds) << "every acknowledgement was found whole";
}

// Answers each command by its kind, and a play with a position notice.
class AnsweringIpod : public platform::SerialPeer {
public:
    void OnReceive(const BYTE* data, std::size_t size) override
    {
        if (size < 7)
            return;
        Bytes answer;
        switch (static_cast<IpodCommand>(data[5])) {
        case IpodCommand::GetPlayStatus: // 180 s, at 0 s, playing
            answer = Frame(0x1D, {0x00, 0x02, 0xBF, 0x20, 0x00, 0x00, 0x00, 0x00, 0x01});
            break;
        case IpodCommand::GetNumPlayingTracks: // 9 tracks
            answer = Frame(0x36, {0x00, 0x00, 0x00, 0x09});
            break;
        case IpodCommand::PlayCurrentSelection: // done, then the position
            answer = Joined({Frame(0x01, {0x00, 0x00, 0x28}), Frame(0x27, {0x04, 0x00, 0x00, 0x03, 0xE8})});
            break;
        default:
            return;
        }
        Send(answer.data(), answer.size());
    }
    static Bytes Frame(BYTE command, const Bytes& parameters)
    {
        Bytes frame{0xFF, 0x55, static_cast<BYTE>(parameters.size() + 3), 0x04, 0x00, command};
        frame.insert(frame.end(), parameters.begin(), parameters.end());
        frame.push_back(IpodChecksum(frame.data() + 2, frame.size() - 2));
        return frame;
    }
};

// The songs' and the films' bridges each run their exchanges on the one
// link at once: each exchange is the one on the link, each reply goes to
// the reader that asked, and the position notice of a play to the reader
// whose selection plays.
TEST(IpodLinkReaders, EachReaderTakesTheRepliesOfItsOwnCommands)
{
    auto ipod = std::make_shared<AnsweringIpod>();
    platform::RegisterSerialPeer(u"COM2:", ipod);
    std::shared_ptr<XxExDeviceiPod> link = XxExDeviceiPod::GetInstance();
    ASSERT_TRUE(link->Open(u"COM2:"));
    ASSERT_TRUE(link->SetTimeouts(-2, 0)); // a read takes what is there
    constexpr int kRounds = 200;
    int songsReader = 0, filmsReader = 0;
    link->Join(&songsReader);
    link->Join(&filmsReader);
    std::atomic<int> strays{0};
    const auto worker = [&](const int* who, IpodCommand command, BYTE reply) {
        for (int i = 0; i < kRounds; ++i) {
            while (!link->BeginExchange(who, testwait::kLimitMs, nullptr)) {}
            link->Send(command);
            for (bool answered = false; !answered;) {
                link->Receive();
                IpodReplyRecord record;
                while (link->Take(who, &record) != IpodParse::Incomplete) {
                    answered = answered || record.command == reply;
                    strays += record.command == reply ? 0 : 1;
                }
            }
            link->EndExchange(who);
        }
    };
    std::thread songs(worker, &songsReader, IpodCommand::GetPlayStatus, static_cast<BYTE>(IpodReply::PlayStatus));
    std::thread films(worker, &filmsReader, IpodCommand::GetNumPlayingTracks,
                      static_cast<BYTE>(IpodReply::NumPlayingTracks));
    songs.join();
    films.join();
    EXPECT_EQ(strays.load(), 0) << "a reader took the other's reply";

    // The films' reader plays its selection: the position notice is its own.
    ASSERT_TRUE(link->BeginExchange(&filmsReader, 0, nullptr));
    link->Send(IpodCommand::PlayCurrentSelection, 0);
    link->EndExchange(&filmsReader);
    EXPECT_EQ(link->Player(), &filmsReader);
    link->Receive();
    std::vector<BYTE> filmsTaken, songsTaken;
    for (IpodReplyRecord record; link->Take(&filmsReader, &record) != IpodParse::Incomplete;)
        filmsTaken.push_back(record.command);
    for (IpodReplyRecord record; link->Take(&songsReader, &record) != IpodParse::Incomplete;)
        songsTaken.push_back(record.command);
    EXPECT_EQ(filmsTaken, (std::vector<BYTE>{0x01, 0x27}));
    EXPECT_TRUE(songsTaken.empty());
    link->Leave(&songsReader);
    link->Leave(&filmsReader);
    link->Close();
    platform::RegisterSerialPeer(u"COM2:", nullptr);
}

TEST(IpodLinkInstance, TheTwoBridgesShareOneLinkThatGoesWithItsLastHolder)
{
    std::shared_ptr<XxExDeviceiPod> audio = XxExDeviceiPod::GetInstance();
    std::shared_ptr<XxExDeviceiPod> video = XxExDeviceiPod::GetInstance();
    EXPECT_EQ(audio, video);
    const std::weak_ptr<XxExDeviceiPod> shared = audio;
    audio.reset();
    EXPECT_FALSE(shared.expired()) << "the video bridge still holds it";
    video.reset();
    EXPECT_TRUE(shared.expired());
    EXPECT_NE(XxExDeviceiPod::GetInstance(), nullptr) << "a new one for the next holder";
}

} // namespace
