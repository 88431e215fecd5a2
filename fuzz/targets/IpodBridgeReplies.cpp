// The iPod bridge's reply handling fed through the iPod link from any
// bytes: an iPod on "COM9:" answers each command the bridge writes with
// the next piece of the input. The first byte gives the piece size, the
// second picks the list asked for and the operation run once a song
// plays. Whatever comes, the bridge's states stay in their ranges, a list
// never holds more than it expects, and every exchange ends within its
// retries.
#include "Source/devices/ipod/IpodBridge.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Clock.h"
#include "platform/io/Serial.h"
#include "tests/common/ClockFollower.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace devices;

namespace {

constexpr WCHAR kPort[] = u"COM9:";

// Answers every write with the next piece of the input.
class Ipod : public platform::SerialPeer {
public:
    Ipod(const std::uint8_t* data, std::size_t size, std::size_t piece) : m_data(data), m_size(size), m_piece(piece) {}
    void OnReceive(const BYTE*, std::size_t) override
    {
        if (m_at >= m_size)
            return;
        const std::size_t n = std::min(m_piece, m_size - m_at);
        Send(m_data + m_at, n);
        m_at += n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

class Unit : public IxIpodUnit {
public:
    int MainZoneOwner() override { return 0; }
    bool BridgeMuted() override { return muted; }
    void SetBridgeMute(bool on) override { muted = on; }
    bool CenterExists() override { return true; }
    int IpodDeviceState() override { return 1; }
    bool muted = false;
};

constexpr IpodOperation kOperations[] = {
    IpodOperation::Next,          IpodOperation::Previous,      IpodOperation::FastForward, IpodOperation::Rewind,
    IpodOperation::Normal,        IpodOperation::RepeatOne,     IpodOperation::RepeatAll,   IpodOperation::RepeatOff,
    IpodOperation::ShuffleTracks, IpodOperation::ShuffleAlbums, IpodOperation::ShuffleOff,
};

void Check(XxiPodBridge& bridge, CDataNode* list)
{
    FUZZ_CHECK(bridge.MainState() >= 0 && bridge.MainState() <= 79);
    FUZZ_CHECK(bridge.NavigationState() >= 0 && bridge.NavigationState() <= 8);
    FUZZ_CHECK(bridge.TextState() >= 0 && bridge.TextState() <= 9);
    FUZZ_CHECK(bridge.TrickState() >= 0 && bridge.TrickState() <= 5);
    if (list && list->GetTotalCount() >= 0)
        FUZZ_CHECK(list->GetChildCount() + list->GetItemCount() <= list->GetTotalCount());
}

// Runs passes until the worker rests; the retries bound them.
void Settle(XxiPodBridge& bridge, CDataNode* list)
{
    constexpr int kPassLimit = 20000;
    int passes = 0;
    while (!bridge.Idle() && passes < kPassLimit) {
        bridge.Execute();
        Check(bridge, list);
        ++passes;
    }
    FUZZ_CHECK(passes < kPassLimit);
}

} // namespace

WREN_FUZZ_TARGET(IpodBridgeReplies)
{
    if (size < 2 || size > (1u << 13))
        return 0;
    platform::ManualClock clock;
    ClockFollower follower(clock);
    const std::size_t piece = std::max<std::size_t>(1, data[0]);
    auto ipod = std::make_shared<Ipod>(data + 2, size - 2, piece);
    FUZZ_CHECK(platform::RegisterSerialPeer(kPort, ipod));
    {
        Unit unit;
        IxFinalThread<XxiPodBridge> bridge(nullptr, kPort, TRUE, unit, std::make_shared<IpodDevice>(), 3);
        bridge.RunOwnPasses();
        bridge.Initialize(0, 0);
        Settle(bridge, nullptr);
        std::unique_ptr<CDataNode> root(bridge.GetRoot());
        CDataNode* list = root->ChildAt(data[1] % root->GetChildCount());
        for (int page = 0; page < 4; ++page) {
            bridge.Request(list, 0);
            Settle(bridge, list);
            for (int i = 0; i < 64; ++i) {
                bridge.Execute();
                Check(bridge, list);
            }
            bridge.TakeRequest(nullptr);
            Check(bridge, list);
        }
        if (bridge.Play(list, 0, 0))
            Settle(bridge, list);
        bridge.SetOperation(static_cast<int>(kOperations[data[1] % std::size(kOperations)]), 0);
        Settle(bridge, list);
        bridge.Cleanup(0, 0);
    }
    platform::RegisterSerialPeer(kPort, nullptr);
    return 0;
}
