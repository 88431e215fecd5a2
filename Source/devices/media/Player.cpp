/*
 * Gives IxPlayer's optional operations bodies that do nothing and answer 0, except AskHook, which
 * answers 1, and Capture, which reports kPlayerNotAvailable. XxNullBridge, which plays nothing,
 * reports opening and playing to its notify target.
 */
#include "Source/devices/media/Player.h"

namespace devices {

int IxPlayer::SetNotifyWindow(HWND, UINT)
{
    return 0;
}

void IxPlayer::Close() {}

int IxPlayer::AskHook(int, LPARAM)
{
    return 1;
}

void IxPlayer::Activated(BOOL) {}

void IxPlayer::MessageIsInvoked(int) {}

int IxPlayer::GetVideoSize(int*, int*)
{
    return 0;
}

int IxPlayer::GetVideoRect(RECT*)
{
    return 0;
}

int IxPlayer::QueryVideoRect(int, int, int, int, int, RECT*)
{
    return 0;
}

int IxPlayer::SetVideo(int, int, int, int, int, int, int)
{
    return 0;
}

int IxPlayer::SetVolume(int)
{
    return 0;
}

int IxPlayer::Capture(LPCWSTR)
{
    return kPlayerNotAvailable;
}

int IxPlayer::GetCodecName(IxString*)
{
    return 0;
}

XxNullBridge::XxNullBridge(IxNotifyTarget* target)
    : IxPlayer(-1, IxString()), m_pTarget(IxRef<IxNotifyTarget>::Share(target))
{
}

XxNullBridge::~XxNullBridge() = default;

void XxNullBridge::Post(PlayerReport report)
{
    // Without a target the report is dropped.
    if (m_pTarget)
        m_pTarget->Post(static_cast<WORD>(report), IxWeakRef<IxPlayer>(this).Word());
}

int XxNullBridge::Open(LPCWSTR file, int, BOOL)
{
    // A null file gives an empty name; the report follows even then, and Open always answers 0.
    m_strName = IxString(file ? file : u"");
    Post(PlayerReport::Opened);
    return 0;
}

int XxNullBridge::Play(int)
{
    Post(PlayerReport::Running);
    return 0;
}

} // namespace devices
