// What the tests of the DMB and DAB overlays share: a DMB or DAB bridge
// without a link, and a listener that writes down the actions posted.
#pragma once

#include "Source/devices/dmb/DMBBridgeDevice.h"
#include "tests/common/ActionListener.h"
#include "tests/wren/models/RadioFixture.h"

#include <string>

namespace broadcasttest {

using namespace radiotest;

// A DMB or DAB bridge without a link: three channels with their names and
// a broadcast text; its tunes are logged.
class FakeDmbBridge : public devices::XxDMBBridgeDevice {
public:
    FakeDmbBridge(bool dmb, Log* log) : XxDMBBridgeDevice(dmb, dmb ? 1 : 0, nullptr, 3), log(log) {}
    bool GetBand(int, devices::TunerBandPlan* plan) override
    {
        *plan = {3, 0, 2, 1};
        return true;
    }
    int GetChannelName(int channel, IxString* name) override
    {
        static const char16_t* const names[] = {u"KBS1 TV", u"MBC TV", u"SBS TV"};
        if (channel < 0 || channel > 2)
            return 0;
        name->Assign(names[channel]);
        return 1;
    }
    TunerResult Initialize(DWORD) override { return TunerResult::Done; }
    void Activate(bool, int) override {}
    TunerResult SetFreq(int channel, int, int, int, int, int) override
    {
        log->push_back(Say("tune ", channel));
        return TunerResult::Done;
    }
    TunerResult ScanFreq() override
    {
        log->push_back("scan");
        return TunerResult::Done;
    }
    void ScanFreqCancel(int, int) override { log->push_back("cancel"); }
    TunerResult GetTextData(IxString* out) override
    {
        out->Assign(text.c_str());
        return TunerResult::Done;
    }
    int SetVideo(const devices::XxVideoPlacement&) override { return 0; }
    Log* log;
    std::u16string text;
};

using frametest::PostedActions;

} // namespace broadcasttest
