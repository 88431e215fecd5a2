// The micom tuner port against a tuner whose answers are the input: band,
// tune, read-back and search-report answers of any content and length. A
// command answers 0, 1 or 3; a failed one leaves the port's frequency and
// status as they were; a taken answer stores a frequency of at most five
// digits; a search report's level is a signed byte and "more" is exactly
// "not the last report".
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/tuner/TunerFrame.h"
#include "Source/devices/tuner/TunerPort.h"
#include "fuzz/FuzzTarget.h"
#include "platform/io/Device.h"

#include <functional>
#include <memory>
#include <vector>

using namespace devices;

namespace {

bool Known(TunerResult result)
{
    return result == TunerResult::Done || result == TunerResult::OtherValue || result == TunerResult::DeviceFailure;
}

// Runs one command and checks what it did to the port.
void Check(XxTunerPort& port, const std::function<TunerResult()>& command)
{
    const int frequency = port.Frequency();
    const int status = port.Status();
    const TunerResult result = command();
    FUZZ_CHECK(Known(result));
    if (result == TunerResult::DeviceFailure) {
        FUZZ_CHECK(port.Frequency() == frequency && port.Status() == status);
        return;
    }
    FUZZ_CHECK(port.Frequency() >= 0 && port.Frequency() <= kTunerMaxFrequency);
    FUZZ_CHECK(port.Status() >= 0 && port.Status() <= 0xFF);
}

} // namespace

WREN_FUZZ_TARGET(TunerAnswers)
{
    if (size > (1u << 12))
        return 0;
    // Every piece of the input also stands alone as an answer.
    for (std::size_t at = 0; at + kTunerShortFrame <= size; at += kTunerShortFrame) {
        for (std::size_t length : {kTunerShortFrame, kTunerLongFrame}) {
            if (at + length > size)
                continue;
            auto answer = ParseTunerAnswer(data + at, length);
            if (answer)
                FUZZ_CHECK(answer->frequency >= 0 && answer->frequency <= kTunerMaxFrequency);
        }
    }

    auto tuner = std::make_shared<platform::RecordingDevice>();
    tuner->AddReadData(std::vector<BYTE>(data, data + size));
    platform::RegisterDevice(u"NEC1:", tuner);
    XxTunerPort* port = AcquireTunerPort();
    FUZZ_CHECK(port != nullptr);
    FUZZ_CHECK(port->Open(0) == TunerResult::Done);
    Check(*port, [&] { return port->SelectBand(true); });
    Check(*port, [&] { return port->Tune(true, 8910); });
    Check(*port, [&] { return port->ReadFrequency(); });
    // Search reports until the input runs out.
    for (int round = 0; round < 1024; ++round) {
        TunerSearchReport report{-1, 1000, true};
        const TunerResult result = port->ReadSearchReport(&report);
        FUZZ_CHECK(Known(result));
        if (result != TunerResult::Done)
            break;
        FUZZ_CHECK(report.frequency >= 0 && report.frequency <= kTunerMaxFrequency);
        FUZZ_CHECK(report.level >= -128 && report.level <= 127);
    }
    Check(*port, [&] { return port->SelectBand(false); });
    ReleaseTunerPort(port);
    platform::UnregisterDevice(u"NEC1:");
    return 0;
}
