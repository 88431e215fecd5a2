/*
 * Each zone has an Owners slot holding its audio and video owner; RequestSource and ReleaseSource
 * work out which kinds to give up and which to take, ask the models through GiveUp and TakeSource,
 * and change a slot only for what the model reports back in granted. Zone numbers pass through
 * IxModelCenter::ZoneIndex before indexing the three-entry arrays. Audio paths are tracked apart
 * from ownership: the model id asked for and the hardware path switched in. HideVideo keeps a
 * count and tells the main zone's owner when it ends at 1 or 0.
 */
#include "Source/models/SourceArbiter.h"

#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenterBase.h"

IxModel* SourceArbiter::GetZoneOwner(int zone) const
{
    return m_owners[IxModelCenter::ZoneIndex(zone)].pAudio;
}

IxModel* SourceArbiter::GetVideoOwner(int zone) const
{
    return m_owners[IxModelCenter::ZoneIndex(zone)].pVideo;
}

int SourceArbiter::GetSourceOwnerId(int zone) const
{
    const IxModel* owner = GetZoneOwner(zone);
    return owner ? owner->GetModelId() : 0;
}

int SourceArbiter::GetRequestedPath(int zone) const
{
    return m_requestedPath[IxModelCenter::ZoneIndex(zone)];
}

int SourceArbiter::GetCurrentPath(int zone) const
{
    return m_currentPath[IxModelCenter::ZoneIndex(zone)];
}

void SourceArbiter::ForgetModel(IxModel* model)
{
    // Every zone's slots are searched, so no slot keeps pointing at the deleted model.
    for (Owners& owners : m_owners) {
        if (owners.pAudio == model)
            owners.pAudio = nullptr;
        if (owners.pVideo == model)
            owners.pVideo = nullptr;
    }
}

void SourceArbiter::GiveUp(Owners& owners, DWORD flags, int zone)
{
    const DWORD both = MRF_AUDIO | MRF_VIDEO;
    DWORD granted = 0;
    // When both kinds are given up and one model holds both, it gets a single ReleaseSource call
    // with both flags.
    if ((flags & both) == both && owners.pAudio == owners.pVideo) {
        owners.pAudio->ReleaseSource(&granted, both, zone);
        // A slot is emptied only for the kinds the model reports; a model that refuses keeps its
        // slot.
        if (granted & MRF_AUDIO)
            owners.pAudio = nullptr;
        if (granted & MRF_VIDEO)
            owners.pVideo = nullptr;
        return;
    }
    if ((flags & MRF_AUDIO) && owners.pAudio) {
        granted = 0;
        owners.pAudio->ReleaseSource(&granted, MRF_AUDIO, zone);
        if (granted & MRF_AUDIO)
            owners.pAudio = nullptr;
    }
    if ((flags & MRF_VIDEO) && owners.pVideo) {
        granted = 0;
        owners.pVideo->ReleaseSource(&granted, MRF_VIDEO, zone);
        if (granted & MRF_VIDEO)
            owners.pVideo = nullptr;
    }
}

void SourceArbiter::RequestSource(IxModel* model, DWORD flags, int zone)
{
    Owners& owners = m_owners[IxModelCenter::ZoneIndex(zone)];
    IxModel* const audioBefore = owners.pAudio;
    // MRF_TAKEVIDEO counts as wanting video when deciding what to give up, but only MRF_VIDEO
    // leads to a take below, so it lets a model keep video it already holds.
    const bool wantsVideo = (flags & (MRF_VIDEO | MRF_TAKEVIDEO)) != 0;

    DWORD release = 0;
    // Another model's hold on a wanted kind is given up; the requester's own hold on a kind it no
    // longer asks for is given up too. A model holding both that asks for MRF_AUDIO alone loses
    // its video.
    if (flags & MRF_AUDIO) {
        if (owners.pAudio && owners.pAudio != model)
            release |= MRF_AUDIO;
    } else if (owners.pAudio && owners.pAudio == model) {
        release |= MRF_AUDIO;
    }
    if (wantsVideo) {
        if (owners.pVideo && owners.pVideo != model)
            release |= MRF_VIDEO;
    } else if (owners.pVideo && owners.pVideo == model) {
        release |= MRF_VIDEO;
    }

    DWORD take = 0;
    // Only kinds the model does not already hold are taken; a null model takes nothing, so its
    // request only empties the zone.
    if ((flags & MRF_VIDEO) && model && owners.pVideo != model)
        take |= MRF_VIDEO;
    if ((flags & MRF_AUDIO) && model && owners.pAudio != model)
        take |= MRF_AUDIO;

    // With bypass the video slot is emptied without asking its owner.
    if (m_bVideoBypass && (release & MRF_VIDEO)) {
        release &= ~static_cast<DWORD>(MRF_VIDEO);
        owners.pVideo = nullptr;
    }
    GiveUp(owners, release, zone);

    // A kind whose owner refused to give it up stays with that owner and is not taken.
    if (owners.pVideo)
        take &= ~static_cast<DWORD>(MRF_VIDEO);
    if (owners.pAudio)
        take &= ~static_cast<DWORD>(MRF_AUDIO);
    if (m_bVideoBypass && (take & MRF_VIDEO)) {
        take &= ~static_cast<DWORD>(MRF_VIDEO);
        owners.pVideo = model;
    }
    if (take && model) {
        DWORD granted = 0;
        model->TakeSource(&granted, take, zone);
        if (granted & MRF_VIDEO)
            owners.pVideo = model;
        if (granted & MRF_AUDIO)
            owners.pAudio = model;
    }

    // Only the main zone reports, and only when its audio owner changed; 0 is sent when nobody
    // owns the audio.
    if (IxModelCenter::ZoneIndex(zone) == 0 && owners.pAudio != audioBefore)
        IxModelCenter::Notify(MCN_OWNERCHANGED, owners.pAudio ? owners.pAudio->GetModelId() : 0);
}

void SourceArbiter::ReleaseSource(IxModel* model, DWORD flags, int zone)
{
    Owners& owners = m_owners[IxModelCenter::ZoneIndex(zone)];
    IxModel* const audioBefore = owners.pAudio;
    DWORD release = 0;
    // Only what this model holds is released; naming another model's kind does nothing.
    if ((flags & MRF_AUDIO) && model && owners.pAudio == model)
        release |= MRF_AUDIO;
    if ((flags & (MRF_VIDEO | MRF_TAKEVIDEO)) && model && owners.pVideo == model)
        release |= MRF_VIDEO;
    if (m_bVideoBypass && (release & MRF_VIDEO)) {
        release &= ~static_cast<DWORD>(MRF_VIDEO);
        owners.pVideo = nullptr;
    }
    GiveUp(owners, release, zone);
    if (IxModelCenter::ZoneIndex(zone) == 0 && owners.pAudio != audioBefore)
        IxModelCenter::Notify(MCN_OWNERCHANGED, owners.pAudio ? owners.pAudio->GetModelId() : 0);
}

BOOL SourceArbiter::SelectAudioPath(int modelId, int zone)
{
    const int z = IxModelCenter::ZoneIndex(zone);
    m_requestedPath[z] = modelId;
    // A negative id is used as the path itself; the requested id is recorded before the switch, so
    // it stays even when the switch is refused.
    const int path = modelId >= 0 ? m_center.GetModelPath(modelId, z) : modelId;
    if (path == m_currentPath[z])
        return TRUE;
    // On refusal the current path is kept and FALSE is returned.
    if (!m_center.SetSourceMode(path, m_currentPath[z], z))
        return FALSE;
    m_currentPath[z] = path;
    if (z == 0)
        m_center.ApplyVolume();
    return TRUE;
}

void SourceArbiter::ReleaseAudioPath(int modelId, int zone)
{
    const int z = IxModelCenter::ZoneIndex(zone);
    // Only the model whose id was last requested for the zone can release its path; any other id
    // leaves both records as they are.
    if (m_requestedPath[z] != modelId)
        return;
    m_requestedPath[z] = -1;
    // The current path becomes -1 only when the center turned it off.
    if (m_currentPath[z] != -1 && m_center.PathOff(m_currentPath[z], z))
        m_currentPath[z] = -1;
}

void SourceArbiter::HideVideo(BOOL add)
{
    if (add)
        ++m_nHideVideo;
    else if (m_nHideVideo > 0)
        --m_nHideVideo;
    // The main zone's video owner is told, else its audio owner; with neither, the count still
    // changes but nobody is told.
    IxModel* target = m_owners[0].pVideo ? m_owners[0].pVideo : m_owners[0].pAudio;
    if (!target)
        return;
    // A count ending at 1, after a first hide or a release from 2, hides; one ending at 0, even
    // after a surplus release, shows; higher counts tell nothing.
    if (m_nHideVideo == 1)
        target->HideVideo(TRUE);
    else if (m_nHideVideo == 0)
        target->HideVideo(FALSE);
}
