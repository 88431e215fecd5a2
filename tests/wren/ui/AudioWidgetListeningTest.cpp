// The audio widgets' listening: the preset button and the meter hear their
// codes from their attach to their detach only, and leave nothing in the
// kernel's lists when they are detached or go while attached.
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/EqPresetPanel.h"
#include "Source/ui/Spectrum.h"
#include "tests/wren/ui/AudioWidgetFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using AudioWidgetListeningTest = audiotest::AudioWidgetTest;

// The kernel's listener pairs for the receiver (compared by address only:
// it may be gone).
int ListenerPairsOf(const IxReceiver* receiver)
{
    const IxArray<IxListenerPair>& pairs = IxGetKernel()->Listeners();
    int count = 0;
    for (int i = 0; i < pairs.Count(); ++i)
        count += pairs[i].pReceiver == receiver ? 1 : 0;
    return count;
}

TEST_F(AudioWidgetListeningTest, EachWidgetHearsItsCodeFromAttachToDetachAndLeavesNothingBehind)
{
    const struct {
        const char* name;
        std::function<IxElement*()> make;
        int code;
        int kind;
        // A number that the code heard changes (the button's requests to
        // the audio processor, the meter's running).
        std::function<int(IxElement*)> state;
    } cases[] = {
        {"preset button", [] { return new CEqPresetPanel(0); }, EQPRESET_BUTTON, AEV_DEFAULT,
         [this](IxElement*) { return static_cast<int>(audio->Calls().size()); }},
        {"meter", [] { return new CSpectrum(audiotest::SegmentNames(), 2, kSpectrumIntervalMs); }, ACMD_METERSTART,
         AEV_DEFAULT, [](IxElement* e) { return static_cast<int>(static_cast<CSpectrum*>(e)->IsRunning()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IxElement> element(c.make());
        IxElement* e = element.get();
        const IxReceiver* receiver = e;
        const int before = c.state(e);
        Send(c.code, c.kind);
        EXPECT_EQ(c.state(e), before); // not heard before its attach
        e->OnEvent(IXEV_ATTACHED, 0);
        e->OnEvent(IXEV_ATTACHED, 0); // registered once
        EXPECT_EQ(ListenerPairsOf(receiver), 1);
        Send(c.code, c.kind);
        EXPECT_NE(c.state(e), before);
        e->OnEvent(IXEV_DETACHED, 0);
        const int detached = c.state(e);
        Send(c.code, c.kind);
        EXPECT_EQ(c.state(e), detached); // not heard after its detach
        EXPECT_EQ(ListenerPairsOf(receiver), 0);
        // Gone while attached: nothing of it stays.
        e->OnEvent(IXEV_ATTACHED, 0);
        element.reset();
        Send(c.code, c.kind);
        EXPECT_EQ(ListenerPairsOf(receiver), 0);
    }
}

} // namespace
