// The DMB and DAB bridges fed through the module link from any bytes: a
// module on "COM1:" answers each frame the unit writes with the next piece
// of the input. The first byte picks the bridge (DMB or DAB) and the piece
// size. A tune, two status and label reads and a whole channel scan on the
// worker run against it; whatever comes, each ends with the bridge free,
// the answers among the bridge's results, the signal a byte or -1, the
// label no longer than the input, and the scan's progress inside the
// range the module gave. The clock is the manual one, moved to each wait's
// end as soon as the unit or the worker waits.
#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "Source/devices/dmb/DmbChannelStore.h"
#include "Source/devices/dmb/DmbFrame.h"
#include "fuzz/FuzzRoot.h"
#include "fuzz/FuzzTarget.h"
#include "platform/base/Clock.h"
#include "platform/io/PowerCut.h"
#include "platform/io/Serial.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace devices;

namespace {

// Answers every write with the next piece of the input. The link keeps its
// port, and the port its peer, for the program: one module takes every
// input.
class DmbPeer : public platform::SerialPeer {
public:
    void SetInput(const std::uint8_t* data, std::size_t size, std::size_t piece)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_data.assign(data, data + size);
        m_piece = piece;
        m_at = 0;
    }
    void OnReceive(const BYTE*, std::size_t) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_at >= m_data.size())
            return;
        const std::size_t n = std::min(m_piece, m_data.size() - m_at);
        Send(m_data.data() + m_at, n);
        m_at += n;
    }

private:
    std::mutex m_lock;
    std::vector<BYTE> m_data;
    std::size_t m_piece = 1;
    std::size_t m_at = 0;
};

DmbPeer& TheModule()
{
    static const std::shared_ptr<DmbPeer> module = [] {
        auto made = std::make_shared<DmbPeer>();
        platform::RegisterSerialPeer(u"COM1:", made);
        return made;
    }();
    return *module;
}

// Moves the clock to the end of the wait the unit's thread or the bridge's
// worker is in.
class Follower {
public:
    Follower(platform::ManualClock& clock, const IxThread& worker)
        : m_unit(std::this_thread::get_id()), m_thread([this, &clock, &worker] {
              while (!m_done) {
                  for (const std::thread::id id : {m_unit, worker.GetRunningId()}) {
                      const auto deadline = platform::TimedWaitDeadline(id);
                      if (deadline && *deadline != UINT64_MAX && *deadline > clock.Now())
                          clock.Set(*deadline);
                  }
                  std::this_thread::yield();
              }
          })
    {
    }
    ~Follower()
    {
        m_done = true;
        m_thread.join();
    }

private:
    const std::thread::id m_unit;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

bool Known(TunerResult result)
{
    return result == TunerResult::Done || result == TunerResult::DeviceFailure || result == TunerResult::Busy;
}

} // namespace

WREN_FUZZ_TARGET(DmbBridgeReplies)
{
    if (size < 1 || size > (1u << 12))
        return 0;
    wrenfuzz::FuzzRoot("wren-fuzz-dmbbridge", {"NAND/DATA"});
    static platform::SyncsSkipped noSync;
    platform::ManualClock clock;
    clock.SetSleepAdvances(true);
    const bool dmb = (data[0] & 0x80) != 0;
    TheModule().SetInput(data + 1, size - 1, 1 + data[0] % 64);
    {
        IxFinalThread<XxDMBBridgeDevice> bridge(dmb, dmb ? 1 : 0, nullptr, 3, std::make_shared<DmbFamily>());
        const Follower follower(clock, bridge);
        if (bridge.Initialize(0) == TunerResult::Done) {
            DmbChannelRecord record;
            record.frequencyIndex = 12;
            record.kind = dmb ? 0 : 1;
            record.subChannel = 1;
            ChannelStore(dmb) = {record};

            FUZZ_CHECK(Known(bridge.SetFreq(0, 1, 0, 0, 0, 0)));
            FUZZ_CHECK(bridge.Busy() == DmbBusy::Free);
            for (int read = 0; read < 2; ++read) {
                TunerStatus status;
                FUZZ_CHECK(Known(bridge.GetStatus(&status)));
                FUZZ_CHECK(status.a >= -1 && status.a <= 0xFF);
                FUZZ_CHECK(bridge.Busy() == DmbBusy::Free);
                IxString text;
                FUZZ_CHECK(bridge.GetTextData(&text) == TunerResult::Done);
                FUZZ_CHECK(static_cast<std::size_t>(text.Length()) <= size);
            }

            FUZZ_CHECK(bridge.ScanFreq() == TunerResult::Done);
            while (bridge.Busy() != DmbBusy::Free) {
                const TunerScanProgress progress = bridge.ScanProgress();
                FUZZ_CHECK(progress.total <= 0xFF && progress.searched <= 0xFF);
                std::this_thread::yield();
            }
            FUZZ_CHECK(ChannelStore(true).size() + ChannelStore(false).size() <= size / kDmbListEntry + 1);
        }
        bridge.Cleanup();
    }
    return 0;
}
