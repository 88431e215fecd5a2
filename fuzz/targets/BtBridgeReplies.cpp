// The Bluetooth bridge's reply handling fed through the module link from
// any bytes: a module on "COM9:" answers each command the bridge writes
// with the next piece of the input. The first byte gives the piece size,
// the second picks the operation asked for once the start-up chain is
// over. Whatever comes, the bridge stays in its states (main chain,
// loopback exchange), its summaries in their ranges, and every chain ends
// within the retries.
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Clock.h"
#include "platform/io/PowerCut.h"
#include "platform/io/Serial.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

using namespace devices;

namespace {

constexpr WCHAR kPort[] = u"COM9:";

// Answers every write with the next piece of the input.
class Module : public platform::SerialPeer {
public:
    Module(const std::uint8_t* data, std::size_t size, std::size_t piece) : m_data(data), m_size(size), m_piece(piece)
    {
    }
    void OnReceive(const BYTE*, std::size_t) override
    {
        if (m_at >= m_size)
            return;
        const std::size_t n = std::min(m_piece, m_size - m_at);
        Send(m_data + m_at, n);
        m_at += n;
    }
    bool Done() const { return m_at >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_piece;
    std::size_t m_at = 0;
};

class Unit : public IxBluetoothUnit {
public:
    bool OwnsMainAudio() override { return true; }
    bool BridgeMuted() override { return muted; }
    void SetBridgeMute(bool on) override { muted = on; }
    void SetCallAudio(bool) override {}
    void PostAction(WORD, WORD, DWORD) override {}
    IxString StorageRoot(int) override { return IxString(); }
    void Activated(bool) override {}
    bool MuteMicrophone(bool) override { return true; }
    void SwitchAudioSource(int) override {}
    std::unique_ptr<platform::media::MediaEngine> MakeMediaEngine() override { return nullptr; }
    bool muted = false;
};

constexpr BtOperation kOperations[] = {
    BtOperation::Play,     BtOperation::Pause,        BtOperation::Stop,     BtOperation::Forward,
    BtOperation::Backward, BtOperation::VoiceDial,    BtOperation::Search,   BtOperation::CancelSearch,
    BtOperation::Answer,   BtOperation::AudioToPhone, BtOperation::Dial,     BtOperation::Level,
    BtOperation::Digit,    BtOperation::Reconnect,    BtOperation::Loopback,
};

void Check(XxBluetoothBridge& bridge)
{
    FUZZ_CHECK(bridge.State() >= 0 && bridge.State() <= BTS_SLEEP);
    FUZZ_CHECK(bridge.LoopbackState() >= BTVR_NULL && bridge.LoopbackState() <= BTVR_STOP_ACK);
    const int summary = bridge.GetInfo(2, 0, 0);
    FUZZ_CHECK(summary >= -1 && summary <= 5);
    const int a2dp = bridge.GetInfo(4, 0, 0);
    FUZZ_CHECK(a2dp >= -1 && a2dp <= 2);
}

// Runs passes until the chain and the loopback exchange are over; the
// retries bound them.
void Settle(XxBluetoothBridge& bridge)
{
    constexpr int kPassLimit = 20000;
    int passes = 0;
    while ((bridge.State() != BTS_IDLE || bridge.LoopbackState() != BTVR_NULL) && passes < kPassLimit) {
        bridge.Execute();
        Check(bridge);
        ++passes;
    }
    FUZZ_CHECK(passes < kPassLimit);
}

} // namespace

WREN_FUZZ_TARGET(BtBridgeReplies)
{
    if (size < 2 || size > (1u << 13))
        return 0;
    const std::string& root = wrenfuzz::FuzzRoot("wren-fuzz-btbridge", {"NAND/DATA"});
    static platform::SyncsSkipped noSync;
    std::error_code ignored;
    std::filesystem::remove(root + "/NAND/DATA/BTDevice.reg", ignored);
    std::filesystem::remove(root + "/NAND/DATA/BTCallList.reg", ignored);
    platform::ManualClock clock;
    clock.SetSleepAdvances(true);

    const std::size_t piece = std::max<std::size_t>(1, data[0]);
    const BtOperation operation = kOperations[data[1] % std::size(kOperations)];
    auto module = std::make_shared<Module>(data + 2, size - 2, piece);
    FUZZ_CHECK(platform::RegisterSerialPeer(kPort, module));
    {
        Unit unit;
        IxFinalThread<XxBluetoothBridge> bridge(nullptr, kPort, unit);
        bridge.SetReadTimeouts(-2, 0);
        bridge.Prepare(0, 0);
        Settle(bridge);
        bridge.SetOperation(static_cast<int>(operation), 1);
        Settle(bridge);
        for (int i = 0; i < 64 && !module->Done(); ++i) {
            bridge.Execute();
            Check(bridge);
        }
        bridge.Cleanup(0, 0);
    }
    platform::RegisterSerialPeer(kPort, nullptr);
    return 0;
}
