/*
 * Gives every bridge operation its default answer, so a bridge overrides only what it serves.
 * Initialize, Pause and Stop post their report and answer 1, most other operations answer 0 or
 * null, and Fail stores a result before posting Failure.
 */
#include "Source/devices/DeviceBridge.h"

#include "platform/io/ConnectionDriver.h"
#include "platform/io/Io.h"

namespace devices {

int IxDeviceBridge::Initialize(DWORD, DWORD)
{
    Post(BridgeReport::Initialized);
    return 1;
}

void IxDeviceBridge::Cleanup(DWORD, DWORD) {}

int IxDeviceBridge::GetInfo(int, LPARAM, LPARAM)
{
    return 0;
}

void IxDeviceBridge::Activate(BOOL) {}

CDataNode* IxDeviceBridge::GetRoot()
{
    return nullptr;
}

int IxDeviceBridge::Request(CDataNode*, int)
{
    return 0;
}

CDataNode* IxDeviceBridge::TakeRequest(CDataNode*)
{
    return nullptr;
}

void IxDeviceBridge::CancelScan() {}

int IxDeviceBridge::Play(CDataNode*, int, int)
{
    return 0;
}

int IxDeviceBridge::Pause()
{
    Post(BridgeReport::Paused);
    return 1;
}

int IxDeviceBridge::Stop()
{
    Post(BridgeReport::Stopped);
    return 1;
}

int IxDeviceBridge::HideVideo(int)
{
    return 0;
}

int IxDeviceBridge::SetOperation(int, LPARAM)
{
    return 0;
}

int IxDeviceBridge::QueryLength(int, LPARAM)
{
    return 0;
}

int IxDeviceBridge::SetLevel(int)
{
    return 1;
}

int IxDeviceBridge::Seek(int)
{
    return 1;
}

int IxDeviceBridge::GetElapsedTime()
{
    return -1;
}

void IxDeviceBridge::OnEvent(int, LPARAM) {}

int IxDeviceBridge::GetPlayingTarget(CDataNode*, CDataNode**, int*)
{
    return 0;
}

int IxDeviceBridge::GetTargetInfo(int, XxTargetInfo*)
{
    return 0;
}

int IxDeviceBridge::Capture(LPCWSTR, int)
{
    return 0;
}

int IxDeviceBridge::SwitchVideo(BOOL)
{
    return 0;
}

int IxDeviceBridge::ResumePlay()
{
    return 0;
}

int IxDeviceBridge::SetCurrentNode(CDataNode* node)
{
    // Accepts any non-null node without acting on it.
    return node ? 1 : 0;
}

void IxDeviceBridge::Fail(BridgeResult result)
{
    // Stored before the post, so a model that reads LastError on Failure sees this result.
    m_dwError = static_cast<DWORD>(result);
    Post(BridgeReport::Failure);
}

int IxDeviceBridge::HideVideoPath(int flag)
{
    // Only flag 0 reaches the driver; every path answers 0.
    if (flag != 0)
        return 0;
    // Opened with no sharing, so the open fails while another handle to the driver is open, and
    // then nothing is switched off.
    HANDLE device = CreateFileW(u"CST1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return 0;
    BYTE hide = 1;
    // The one-byte payload 1 goes with the video-control code; its result is not examined, and the
    // handle is closed either way.
    DeviceIoControl(device, static_cast<DWORD>(ConnectionIoctl::VideoControl), &hide, 1, nullptr, 0, nullptr, nullptr);
    CloseHandle(device);
    return 0;
}

} // namespace devices
