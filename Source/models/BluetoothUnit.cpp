/*
 * Implements the unit the Bluetooth bridge calls from any thread. Answers come from atomics and a
 * lock-guarded root string that Refresh fills on the user-interface thread. Mute, call-audio and
 * audio-path requests are posted as BTA_UNITREQUEST events, and ApplyRequest turns each one into a
 * model-center or audio-driver call. Only the microphone mute reaches the driver directly on the
 * caller's thread.
 */
#include "Source/models/BluetoothUnit.h"

#include "Lib_cpp/core/Notify.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/ModelCenterBase.h"
#include "platform/io/AudioDriver.h"

void CBluetoothUnit::Post(int request)
{
    // The request travels in the event's kind word, with a parameter of 0.
    IxPostEvent(static_cast<WORD>(BTA_UNITREQUEST), static_cast<WORD>(request), 0);
}

void CBluetoothUnit::SetBridgeMute(bool on)
{
    m_muted = on;
    Post(on ? BTU_MUTEON : BTU_MUTEOFF);
}

void CBluetoothUnit::SetCallAudio(bool on)
{
    Post(on ? BTU_CALLAUDIOON : BTU_CALLAUDIOOFF);
}

void CBluetoothUnit::PostAction(WORD code, WORD kind, DWORD value)
{
    IxPostEvent(code, kind, static_cast<LPARAM>(value));
}

IxString CBluetoothUnit::StorageRoot(int device)
{
    // Only the first card has a root; any other device gets an empty string.
    if (device != DEVNO_SD0)
        return IxString();
    // The lock keeps this copy from racing Refresh, which rewrites the string on the
    // user-interface thread.
    IxLockGuard hold(m_lock);
    return IxString(m_firstCardRoot.c_str());
}

bool CBluetoothUnit::MuteMicrophone(bool on)
{
    // Returns true only when the driver call succeeds; the mute state itself is not kept here.
    return GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::MicMute), on ? 1 : 0) != FALSE;
}

void CBluetoothUnit::SwitchAudioSource(int modelId)
{
    // Any id other than MODELID_MUSIC, known or not, posts BTU_AUDIOTOBLUETOOTH.
    Post(modelId == MODELID_MUSIC ? BTU_AUDIOTOMUSIC : BTU_AUDIOTOBLUETOOTH);
}

std::unique_ptr<platform::media::MediaEngine> CBluetoothUnit::MakeMediaEngine()
{
    const devices::MediaEngineFactory factory = CMediaFileModel::GetEngineFactory();
    return factory ? factory() : nullptr;
}

void CBluetoothUnit::Refresh(bool ownsMain, bool muted, LPCWSTR firstCardRoot)
{
    m_ownsMain = ownsMain;
    m_muted = muted;
    IxLockGuard hold(m_lock);
    // A null root is stored as an empty string, so StorageRoot then returns an empty one too.
    m_firstCardRoot = firstCardRoot ? firstCardRoot : u"";
}

void CBluetoothUnit::ApplyRequest(int request)
{
    switch (request) {
    case BTU_MUTEOFF:
    case BTU_MUTEON:
        if (IxModelCenter* center = IxModelCenter::GetInstance())
            center->SetBridgeMute(request == BTU_MUTEON);
        break;
    case BTU_CALLAUDIOOFF:
    case BTU_CALLAUDIOON:
        GetUnitLink().m_hAudio.IoctlByte(static_cast<DWORD>(AudioIoctl::CallAudio), request == BTU_CALLAUDIOON ? 1 : 0);
        break;
    case BTU_AUDIOTOMUSIC:
    case BTU_AUDIOTOBLUETOOTH:
        if (IxModelCenter* center = IxModelCenter::GetInstance())
            center->Sources().SelectAudioPath(request == BTU_AUDIOTOMUSIC ? MODELID_MUSIC : MODELID_BLUETOOTH,
                                              ZONE_MAIN);
        break;
    // Unknown codes are dropped silently, and so are mute or path requests while no model center
    // exists.
    default:
        break;
    }
}
