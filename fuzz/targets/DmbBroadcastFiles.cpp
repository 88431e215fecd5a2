// What the DMB module's broadcasts file holds (board/dmb.channels, or a file
// the console names): any bytes. A text taken writes back as a text that
// reads the same and is whole, its car is in one of its regions, and every
// name and number is within its bounds; a text called whole is taken and
// written back byte for byte.
#include "fuzz/FuzzTarget.h"
#include "sim/media/DmbBroadcasts.h"

#include <string>
#include <string_view>

WREN_FUZZ_TARGET(DmbBroadcastFiles)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::DmbBroadcasts broadcasts;
    std::string error;
    if (!sim::DmbBroadcasts::Parse(text, &broadcasts, &error)) {
        FUZZ_CHECK(!error.empty() && sim::DmbBroadcasts::Fault(text) != nullptr);
        return 0;
    }
    if (!sim::DmbBroadcasts::Fault(text))
        FUZZ_CHECK(broadcasts.Format() == text);
    FUZZ_CHECK(broadcasts.regions.empty() || broadcasts.Here());
    for (const sim::DmbRegion& region : broadcasts.regions)
        for (const sim::DmbEnsemble& ensemble : region.ensembles) {
            FUZZ_CHECK(ensemble.frequencyIndex >= 0
                       && ensemble.frequencyIndex <= sim::DmbBroadcasts::kLastFrequencyIndex);
            for (const sim::DmbService& service : ensemble.services) {
                std::string bytes;
                FUZZ_CHECK(sim::DmbCodePageBytes(service.name, &bytes) && !bytes.empty()
                           && bytes.size() <= sim::DmbBroadcasts::kNameBytes);
                FUZZ_CHECK(service.level >= 0 && service.level <= sim::DmbBroadcasts::kMaxLevel);
            }
        }
    sim::DmbBroadcasts again;
    FUZZ_CHECK(sim::DmbBroadcasts::Parse(broadcasts.Format(), &again, &error));
    FUZZ_CHECK(again.Format() == broadcasts.Format());
    FUZZ_CHECK(broadcasts.regions.empty() || sim::DmbBroadcasts::Fault(broadcasts.Format()) == nullptr);
    return 0;
}
