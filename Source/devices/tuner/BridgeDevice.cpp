/*
 * Gives XxBridgeDevice its default operations: most do nothing and answer 0 or Done, the text,
 * list, scan, found-list and capture operations answer Busy, and StartSeek answers DeviceFailure.
 * LastError and Fail are the only members here that touch the bridge's shared fields, each under
 * m_lock.
 */
#include "Source/devices/tuner/BridgeDevice.h"

namespace devices {

TunerResult XxBridgeDevice::LastError() const
{
    IxLockGuard guard(m_lock);
    return m_lastError;
}

void XxBridgeDevice::Fail(TunerResult result)
{
    {
        // The guard's scope ends before Post, so the Error report is sent with the lock released,
        // and the result is already stored for LastError.
        IxLockGuard guard(m_lock);
        m_lastError = result;
    }
    Post(TunerReport::Error);
}

int XxBridgeDevice::SelectBandGroup(int)
{
    return 0;
}

TunerResult XxBridgeDevice::SetRegion(int)
{
    return TunerResult::Done;
}

int XxBridgeDevice::GetChannelName(int, IxString*)
{
    return 0;
}

int XxBridgeDevice::GetStationName(int, IxString*)
{
    return 0;
}

TunerResult XxBridgeDevice::Initialize(DWORD)
{
    return TunerResult::Done;
}

void XxBridgeDevice::Cleanup() {}

void XxBridgeDevice::Activate(bool, int) {}

int XxBridgeDevice::TuneCompleted()
{
    return 0;
}

TunerResult XxBridgeDevice::Stop()
{
    return TunerResult::Done;
}

int XxBridgeDevice::PauseVideo(bool)
{
    return 0;
}

void XxBridgeDevice::Event(int, const DWORD*, std::size_t) {}

int XxBridgeDevice::SetVolume(int)
{
    return 0;
}

TunerResult XxBridgeDevice::GetStatus(TunerStatus* status)
{
    // A null status is accepted; otherwise every field is set to -1.
    if (status)
        *status = TunerStatus{};
    return TunerResult::Done;
}

int XxBridgeDevice::GetLevel(int)
{
    return 0;
}

void XxBridgeDevice::AudioIsChanged(int, int) {}

TunerResult XxBridgeDevice::GetTextData(IxString*)
{
    return TunerResult::Busy;
}

TunerResult XxBridgeDevice::GetTextData2(IxString*)
{
    return TunerResult::Busy;
}

TunerResult XxBridgeDevice::GetListData(std::vector<IxString>*)
{
    return TunerResult::Busy;
}

TunerResult XxBridgeDevice::ScanFreq()
{
    return TunerResult::Busy;
}

void XxBridgeDevice::ScanFreqCancel(int, int) {}

TunerScanProgress XxBridgeDevice::ScanProgress()
{
    // All three counts are -1, the value the header gives for a bridge that does not scan.
    return TunerScanProgress{};
}

TunerResult XxBridgeDevice::StartSeek(SearchKind, bool)
{
    // Unlike the other unsupported operations, a seek answers DeviceFailure rather than Busy.
    return TunerResult::DeviceFailure;
}

void XxBridgeDevice::EndSeek(SearchKind, bool) {}

TunerResult XxBridgeDevice::TakeFoundList(std::vector<FoundStation>*, int)
{
    return TunerResult::Busy;
}

TunerResult XxBridgeDevice::Capture(LPCWSTR)
{
    return TunerResult::Busy;
}

} // namespace devices
