// The model center's arbiter of the sources: it hands the audio and the
// video of each zone to one model at a time, keeps the audio path each zone
// asked for and the one switched in, and counts the requests to hide the
// main zone's video. The path switches go through the center's hardware.
//
// A change of the main zone's audio owner is told as MCN_OWNERCHANGED.
#pragma once

#include "platform/base/Types.h"

class IxModel;
class IxModelCenter;

class SourceArbiter {
public:
    explicit SourceArbiter(IxModelCenter& center) : m_center(center) {}
    SourceArbiter(const SourceArbiter&) = delete;
    SourceArbiter& operator=(const SourceArbiter&) = delete;

    IxModel* GetZoneOwner(int zone) const;
    IxModel* GetVideoOwner(int zone) const;
    int GetSourceOwnerId(int zone) const;
    // The model's whole wish for the zone (MRF_* flags): what it does not ask
    // for and holds is given up, what it asks for is taken once its owner
    // gave it up. A null model empties the zone of what the flags name.
    void RequestSource(IxModel* model, DWORD flags, int zone);
    // Gives back what the model owns of what the flags name.
    void ReleaseSource(IxModel* model, DWORD flags, int zone);
    // Clears the owner slots that name a model that is being deleted.
    void ForgetModel(IxModel* model);
    // With bypass, the video changes hands without asking the models.
    void SetVideoBypass(BOOL bypass) { m_bVideoBypass = bypass; }

    // ---- Audio paths ----
    // 1 done, 0 the switch was refused (the current path stays).
    BOOL SelectAudioPath(int modelId, int zone);
    void ReleaseAudioPath(int modelId, int zone);
    int GetRequestedPath(int zone) const;
    int GetCurrentPath(int zone) const;

    // ---- Video ----
    // Counts a request to hide (1) or to release (0) the main zone's video:
    // the first hide hides it on its video owner (else its audio owner), the
    // last release shows it.
    void HideVideo(BOOL add);
    int GetHideVideoCount() const { return m_nHideVideo; }

private:
    struct Owners {
        IxModel* pAudio = nullptr;
        IxModel* pVideo = nullptr;
    };

    void GiveUp(Owners& owners, DWORD flags, int zone);

    IxModelCenter& m_center;
    Owners m_owners[3];
    int m_requestedPath[3] = {-1, -1, -1};
    int m_currentPath[3] = {-1, -1, -1};
    BOOL m_bVideoBypass = FALSE;
    int m_nHideVideo = 0;
};
