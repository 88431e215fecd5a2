// The simulated DVD deck's kept state, board/dvd.state, as any bytes: the
// disc it names is one line of the file, an ejected disc is a disc, a
// resume point belongs to a disc in the slot, only the language selectors
// are kept, and the state written back reads the same.
#include "sim/media/DvdDeckState.h"
#include "fuzz/FuzzTarget.h"

#include <string_view>

WREN_FUZZ_TARGET(DvdDeckState)
{
    if (size > sim::kDvdStateMostBytes)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const sim::DvdDeckState state = sim::ParseDvdDeckState(text);
    FUZZ_CHECK(state.disc.find('\n') == std::string::npos && state.disc.size() <= size);
    FUZZ_CHECK(!state.ejected || !state.disc.empty());
    FUZZ_CHECK(state.item == 0 || (!state.disc.empty() && !state.ejected));
    for (const auto& language : state.languages)
        FUZZ_CHECK(sim::IsDvdLanguageSelector(language.first));
    const sim::DvdDeckState again = sim::ParseDvdDeckState(sim::DvdDeckStateText(state));
    FUZZ_CHECK(again.disc == state.disc && again.ejected == state.ejected && again.languages == state.languages
               && again.item == state.item && again.seconds == state.seconds);
    // What the deck writes is whole; what it calls whole it reads in full.
    const std::string written = sim::DvdDeckStateText(state);
    FUZZ_CHECK(written.empty() || sim::DvdDeckStateFault(written) == nullptr);
    if (!sim::DvdDeckStateFault(text))
        FUZZ_CHECK(sim::DvdDeckStateText(state).size() <= size);
    return 0;
}
