// The DVD bridge's reply dispatcher fed whole frames (start byte, LEN and
// SUM right, any command and parameters) between the model's operations and
// the worker's rounds, on a manual clock: the state stays one of the
// bridge's, every lane holds an action or what it waits for, and every
// answer stays in range.
#include "Source/devices/dvd/DvdBridge.h"
#include "fuzz/FuzzTarget.h"

#include "platform/base/Clock.h"
#include "platform/io/Device.h"

#include <memory>
#include <set>
#include <vector>

using namespace devices;

namespace {

bool KnownState(DvdState state)
{
    static const std::set<DvdState> states = {DvdState::Running,  DvdState::PowerOffCheck, DvdState::PowerCycle,
                                              DvdState::StartUp,  DvdState::DiscInfo,      DvdState::NoDisc,
                                              DvdState::PreEject, DvdState::Idle,          DvdState::ListPreparation};
    return states.count(state) > 0;
}

std::vector<BYTE> DeckFrame(BYTE command, const BYTE* parameters, std::size_t count)
{
    std::vector<BYTE> frame{kDvdFromDeck, static_cast<BYTE>(count + 3), 0x0C, command};
    frame.insert(frame.end(), parameters, parameters + count);
    BYTE sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum = static_cast<BYTE>(sum + frame[i]);
    frame.push_back(sum);
    return frame;
}

} // namespace

WREN_FUZZ_TARGET(DvdBridgeReplies)
{
    if (size > (1u << 13))
        return 0;
    platform::ManualClock clock;
    auto driver = std::make_shared<platform::RecordingDevice>();
    platform::RegisterDevice(u"DVD8:", driver);
    {
        IxFinalThread<IxDVDBridge> bridge(nullptr, u"DVD8:");
        bridge.RunRoundsByCaller();
        std::size_t at = 0;
        auto next = [&]() -> BYTE { return at < size ? data[at++] : 0; };
        while (at < size) {
            const BYTE tag = next();
            switch (tag % 4) {
            case 0: { // a frame from the deck
                const BYTE command = next();
                const std::size_t count = std::min<std::size_t>(next() % 16, size - at);
                driver->AddReadData(DeckFrame(command, data + at, count));
                at += count;
                // A frame shorter than its reply's parser reads is left out.
                const int read = bridge.ReceiveOnce();
                FUZZ_CHECK(read == command || read == -1);
                break;
            }
            case 1: { // an operation of the model
                const int operation = 8 + next() % 109;
                const LPARAM value = static_cast<LPARAM>(next()) << 16 | next();
                bridge.SetOperation(operation, value);
                break;
            }
            case 2: // the worker's round, some time after the last
                clock.Advance(static_cast<std::uint64_t>(next()) * 20);
                bridge.Execute();
                break;
            default:
                switch (next() % 8) {
                case 0:
                    bridge.Connect(0, 0);
                    break;
                case 1:
                    bridge.Initialize(0, 0);
                    break;
                case 2:
                    bridge.Cleanup(0, 0);
                    break;
                case 3:
                    bridge.Activate(next() % 2);
                    break;
                case 4:
                    bridge.Seek(next());
                    break;
                case 5:
                    bridge.Pause();
                    break;
                case 6:
                    bridge.ResumePlay();
                    break;
                default: {
                    XxTargetInfo info;
                    FUZZ_CHECK(bridge.GetTargetInfo(next() % 16, &info) == 1);
                    break;
                }
                }
                break;
            }
            FUZZ_CHECK(KnownState(bridge.State()));
            for (int lane = 0; lane < 5; ++lane) {
                const int action = bridge.LaneAction(lane);
                FUZZ_CHECK(action >= 0 && action <= static_cast<int>(DvdAction::WaitScanOff));
            }
            for (int id = 60; id < 110; ++id)
                for (int index = -1; index < 8; ++index)
                    bridge.GetInfo(id, index, 0);
            FUZZ_CHECK(bridge.Name(next() % 8).Length() >= 0);
        }
    }
    platform::UnregisterDevice(u"DVD8:");
    return 0;
}
