// The iPod models: CiPodMusicModel (model id 8052) plays the iPod's songs,
// CiPodMovieModel (8051) its films. Each is the browse variant of the
// device-source model over its own iPod bridge on "COM2:" (device 30; the
// music model's bridge carries the audio, the movie model's has the audio
// flag clear and places the video), and adds:
//  - its record ("Wren_iPodMusic.reg": the resume play state;
//    "Wren_iPodMovie.reg": the resume play state and the video layout);
//  - the shuffle order of the list being played (CiPodShuffle): while
//    shuffle is on the iPod plays one track at a time and reports the end
//    of each (report 95), and the model plays the next track of the order,
//    from the start again after the last;
//  - the iPod's attach and detach: both share the iPod's state (attached,
//    the Extended Interface entered), kept by the unit's iPod connector
//    that both hold (the center's); the second zone follows the iPod from
//    the movie model to the music model on attach, and the movie model
//    stops and gives the second zone back on detach;
//  - the clean-up's stop of the iPod, and a new browse root on a new
//    device whose first list is the target to start from.
// User-interface thread only.
#pragma once

#include "Source/devices/ipod/IpodDevice.h"
#include "Source/models/AuxModel.h"
#include "Source/models/IpodRecord.h"
#include "Source/models/IpodShuffle.h"

#include <memory>

class CiPodUnit;

class CiPodModel : public AuxModel {
public:
    ~CiPodModel() override;

    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override;
    void DeviceStateIsChanged(int device, int kind) override;
    void Reset() override;
    // Without a source the bridge is off the iPod's link: a screen's start
    // (its page shown again before the unit took its sources at ACC on)
    // waits for the take, which starts the iPod.
    int StartPlayback() override;
    BOOL PlayPendingSelection() override;
    // The play goes on where the iPod stands; where the bridge has no play
    // of this model's to go on with, the track shown plays again.
    int PlayCurrent() override;
    // The upper line: the list the iPod's selection stands at, or at the
    // tree's top the list that plays (the top's own name is no list's).
    IxString GetInfoText(int which) const override;

    // ---- The shuffle order ----
    // on: the iPod plays one track at a time, the model orders them; off:
    // the iPod plays the list. kShuffleAlbums is kept as such (the screens
    // show it apart) and orders the tracks as any other on does. rebuild:
    // the order starts again from the current track.
    static constexpr int kShuffleAlbums = 2;
    void IPodSetShuffle(BOOL on, BOOL rebuild);
    // Orders the current list (see CiPodShuffle::Build); first -1: the
    // current track.
    void IPodBuildShuffle(BOOL reset, int first);
    // The track at the position of the order (made again when the list's
    // count changed); -1 outside it.
    int IPodGetShuffledTrack(int position);
    int IPodFindShuffledIndex(int track) const { return m_shuffle.FindIndex(track); }
    // Selects the entry (AuxModel::SelectTarget); when taken, the order
    // starts again from it.
    int IPodSelectAndReshuffle(CDataNode* list, int index, BOOL play);
    // The release that lets the iPod go drops the order (the track stays
    // the target).
    void IPodResetShuffleOnRelease() { m_bResetOnRelease = TRUE; }
    int IPodGetShuffleMode() const { return m_bShuffle; }
    void IPodSetShufflePos(int position) { m_shuffle.SetPosition(position); }
    int IPodGetShufflePos() const { return m_shuffle.GetPosition(); }
    int IPodGetShuffleCount() const { return m_shuffle.GetCount(); }
    // Seeds the order's generator (the tests; a shuffle that is switched
    // on seeds it from the clock).
    void SeedShuffle(std::uint32_t seed) { m_shuffle.Seed(seed); }

    // The shared iPod state, on the connector: an iPod was attached (and not
    // detached since), and the iPod bridges' mode entry. Cleared on detach.
    BOOL IsIpodAttached() const;
    void ClearSharedState();
    const CiPodRecord& Record() const { return m_record; }

protected:
    CiPodModel(int modelId, devices::IxDeviceBridge* bridge, CiPodUnit* unit, BOOL movie);

    void Cleanup(LPARAM sender, LPARAM value) override;
    void LoadLastStatus() override;
    void SaveLastStatus(int reason, int resumeState) override;
    // The iPod steps of an attach and a detach, before the base's.
    virtual void Attached() = 0;
    virtual void Detached() = 0;
    // Keeps the unit's answers fresh.
    void RefreshUnit();
    // After the source was taken: with an iPod on the connector, connects,
    // then finds the first list to play (or resumes).
    void StartOnTake();
    void SetAttached();

    CiPodRecord m_record;

private:
    void PlayNextShuffled();
    void TargetFirstChild();
    BOOL IsDevicePresent() const;
    // The connection was made: with the source held, scans from the target
    // for a list to play, or starts the one found before.
    void Connected();
    int CurrentListCount() const;
    // The bridge refused to go on with a play: it has none of this model's
    // (it joined the iPod's link again after the other model played, which
    // set the link up anew), while the model still shows its track. That
    // track plays again from its start, so that no play of either zone is
    // left doing nothing. Not while a play step runs or the model plays.
    int PlayTargetAgain();
    // ACC on: the rear zone's iPod that the clean-up stopped plays again.
    void ResumeAfterOff();

    CiPodUnit* m_pUnit;
    // The center's iPod connector, or one of the model's own without a center.
    const std::shared_ptr<devices::IpodConnector> m_connector;
    CiPodShuffle m_shuffle;
    BOOL m_bShuffle = FALSE;
    BOOL m_bResetOnRelease = FALSE;
    // The record said paused and nothing played yet: the first start pauses.
    BOOL m_bResumePaused = FALSE;
    BOOL m_bPlayed = FALSE;
    // The clean-up at ACC off stopped the iPod that played for the rear.
    BOOL m_bPlayAfterOff = FALSE;
    // A failed set-up was started again (once until a connection is made).
    BOOL m_bSetUpAgain = FALSE;
};

class CiPodMusicModel : public CiPodModel {
public:
    // Takes the bridge (deleted with the model); unit: the bridge's unit
    // (may be null).
    CiPodMusicModel(devices::IxDeviceBridge* bridge, CiPodUnit* unit);

    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;

protected:
    void Attached() override;
    void Detached() override;
};

class CiPodMovieModel : public CiPodModel {
public:
    static constexpr int kLayoutFull = 0;
    static constexpr int kLayoutWide = 1;

    CiPodMovieModel(devices::IxDeviceBridge* bridge, CiPodUnit* unit);

    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override;
    // The layout the film shows in (0 full screen, 1 the middle 640 × 480),
    // kept in the record.
    void SetVideoLayout(int layout);
    int GetVideoLayout() const { return m_nLayout; }

protected:
    void LoadLastStatus() override;
    void SaveLastStatus(int reason, int resumeState) override;
    void Attached() override;
    void Detached() override;

private:
    int m_nLayout = kLayoutFull;
};

// Reasons only the movie model's record takes.
enum : int {
    IPODSAVE_LAYOUT = 4,
};

// The models (get-or-create): found by id with one more reference, else
// made with a notify target, an iPod bridge on "COM2:" and the model; null
// when memory runs out (the last-error record then holds IXERR_NOMEMORY).
CiPodMusicModel* GetiPodMusicModel();
CiPodMovieModel* GetiPodMovieModel();

// The iPod screens' change between the songs and the films (video: to the
// films): the model left is told of the change and drops its shuffle order
// when it lets the iPod go; when it plays in the second zone it hands that
// zone whole (its sound and its picture) to the other model, so that it
// lets the iPod go once the main zone leaves it too and the other plays.
void SwitchIpodModels(BOOL video);
