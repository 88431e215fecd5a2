// The simulated iPod's kept state, board/ipod.state, as any bytes: its
// numbers stay in their ranges, a state it calls whole names a folder, and
// the state written back reads the same and is whole.
#include "sim/media/IpodState.h"
#include "fuzz/FuzzTarget.h"

#include <string_view>

WREN_FUZZ_TARGET(IpodState)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sim::IpodState state = sim::ParseIpodState(text);
    const sim::IpodPlayRecord& record = state.record;
    FUZZ_CHECK(record.index <= sim::kIpodMaxTracks && record.positionMs <= 0x7FFFFFFF);
    FUZZ_CHECK(static_cast<int>(record.shuffle) <= 2 && static_cast<int>(record.repeat) <= 2
               && static_cast<int>(record.state) <= 2);
    FUZZ_CHECK(state.playing.size() <= sim::kIpodMaxTracks && state.order.size() <= sim::kIpodMaxTracks);
    if (!sim::IpodStateFault(text))
        FUZZ_CHECK(!state.folder.empty());
    if (!state.folder.empty()) {
        const std::string written = sim::IpodStateText(state);
        const sim::IpodState again = sim::ParseIpodState(written);
        FUZZ_CHECK(again.folder == state.folder && again.playing == state.playing && again.order == state.order
                   && again.record.index == record.index && again.record.positionMs == record.positionMs);
        FUZZ_CHECK(sim::IpodStateFault(written) == nullptr);
    }
    return 0;
}
