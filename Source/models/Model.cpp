/*
 * Implements the base of every model. The constructor adds the model to the model center's list,
 * and the destructor removes it from the center's model and source lists and from the kernel's
 * receivers. TakeSource and ReleaseSource grant every flag asked for: they first hand over the
 * audio path through SourceIsChanged, then set or clear the status bits that StatusBits maps for
 * the zone. The mute word moves together with the center's source mute, either set outright or
 * counted up and down. The other virtual operations answer neutral defaults that derived models
 * override.
 */
#include "Source/models/Model.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/ModelCenterBase.h"

namespace {

// The status bits of the flags in a zone.
DWORD StatusBits(DWORD flags, int zone)
{
    // The default and main zones keep the flags as they are. Any other zone maps audio and video
    // to separate bits: ZONE_SECOND uses the ...1 bits and every other zone the ...2 bits. For
    // example, MRF_AUDIO|MRF_VIDEO in ZONE_SECOND gives MSB_AUDIO1|MSB_VIDEO1.
    if (zone == ZONE_DEFAULT || zone == ZONE_MAIN)
        return flags;
    DWORD bits = 0;
    const bool second = zone == ZONE_SECOND;
    if (flags & MRF_AUDIO)
        bits |= second ? MSB_AUDIO1 : MSB_AUDIO2;
    if (flags & MRF_VIDEO)
        bits |= second ? MSB_VIDEO1 : MSB_VIDEO2;
    return bits;
}

} // namespace

IxModel::IxModel(int modelId) : m_nModelId(modelId)
{
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->Models().AddModel(this);
}

IxModel::~IxModel()
{
    if (IxModelCenter* center = IxModelCenter::GetInstance()) {
        center->Models().ForgetModel(this);
        center->Sources().ForgetModel(this);
    }
    if (IxKernel* kernel = IxGetKernel())
        kernel->ForgetReceiver(this);
}

int IxModel::Release()
{
    // The count is read into a local before delete, so the answer does not touch the freed object.
    // The first Release that reaches 0 or below deletes the model.
    const int left = --m_nRef;
    if (left <= 0)
        delete this;
    return left;
}

int IxModel::ActionIsInvoked(int, int, LPARAM)
{
    return 0;
}

LRESULT IxModel::MessageIsInvoked(int, LPARAM)
{
    return 0;
}

DWORD IxModel::TakeSource(DWORD* granted, DWORD flags, int zone)
{
    // Audio hands over its path before the status bits change; ReleaseSource keeps the same order.
    if (flags & MRF_AUDIO)
        SourceIsChanged(TRUE, zone);
    m_dwStatus |= StatusBits(flags, zone);
    if (granted)
        *granted = flags;
    return flags;
}

DWORD IxModel::ReleaseSource(DWORD* granted, DWORD flags, int zone)
{
    if (flags & MRF_AUDIO)
        SourceIsChanged(FALSE, zone);
    // Clears only the bits this zone maps to, so bits held in other zones stay set.
    m_dwStatus &= ~StatusBits(flags, zone);
    if (granted)
        *granted = flags;
    return flags;
}

void IxModel::HideVideo(BOOL) {}

int IxModel::PlayToggle(int, int)
{
    return 1;
}

int IxModel::PolledValue()
{
    return 0;
}

int IxModel::SetVolume(int)
{
    return 0;
}

int IxModel::QueryAll(int, int)
{
    return 1;
}

void IxModel::DeviceStateIsChanged(int, int) {}

void IxModel::SourceIsChanged(BOOL on, int zone)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (!center)
        return;
    // ZONE_DEFAULT counts as the main zone for paths and for the mute.
    const int pathZone = zone == ZONE_DEFAULT ? ZONE_MAIN : zone;
    if (on) {
        center->Sources().SelectAudioPath(m_nModelId, pathZone);
        if (pathZone == ZONE_MAIN) {
            m_nMute = 0;
            center->SetSourceMute(FALSE, FALSE);
        }
        return;
    }
    // On release, the main zone is muted before its path goes; on take, the path is selected
    // before the unmute.
    if (pathZone == ZONE_MAIN) {
        m_nMute = 1;
        center->SetSourceMute(TRUE, FALSE);
    }
    center->Sources().ReleaseAudioPath(m_nModelId, pathZone);
}

BOOL IxModel::IsTunerTuning() const
{
    return FALSE;
}

void IxModel::MuteClear(BOOL fade)
{
    m_nMute = 0;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->SetSourceMute(FALSE, fade);
}

void IxModel::MuteSet(BOOL fade)
{
    m_nMute = 1;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->SetSourceMute(TRUE, fade);
}

void IxModel::MuteCountDown()
{
    // Only the step down to 0 clears the source mute. A word of 2 falls to 1 and stays muted,
    // while 1 (or below) becomes 0 and unmutes.
    if (--m_nMute >= 1)
        return;
    m_nMute = 0;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->SetSourceMute(FALSE, FALSE);
}

void IxModel::MuteCountUp()
{
    // Only the step from 0 to 1 sets the source mute; 1 to 2 just counts.
    if (m_nMute++ != 0)
        return;
    if (IxModelCenter* center = IxModelCenter::GetInstance())
        center->SetSourceMute(TRUE, FALSE);
}

BOOL IxModel::Notify(int code, LPARAM value) const
{
    return PushGlobalAction(m_nModelId, code, value) != nullptr;
}
