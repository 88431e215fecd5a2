// Trick play of a media model: step search and continuous search within a
// file, the target scan (moves through the targets and prepares only the
// one it stops at), the skip, the list scan (a highlight moves through the
// list) and automatic stepping (an intro scan). Each mode is a trick bit
// (MTB_*) with a timer of its own, one of the model's kernel timers (the
// interval word's address is its id); starting one ends the others. It
// plays, moves and notifies through the model. User-interface thread only.
#pragma once

#include "Source/models/MediaCodes.h"
#include "platform/base/Types.h"

class MMediaModel;

class MediaTrickPlay {
public:
    explicit MediaTrickPlay(MMediaModel& model) : m_model(model) {}
    MediaTrickPlay(const MediaTrickPlay&) = delete;
    MediaTrickPlay& operator=(const MediaTrickPlay&) = delete;

    // ---- The modes ----
    BOOL SearchStep(int direction);
    BOOL FastSearch(int direction);
    BOOL BeginFastSearch(BOOL continuous, int direction);
    BOOL FastSearchStep(BOOL continuous, int direction, BOOL notify);
    BOOL StartTargetScan(BOOL forward);
    BOOL SkipStep(BOOL forward);
    BOOL StartListScan(BOOL forward);
    void EndListScan(BOOL take);
    BOOL AutoStep(BOOL forward);
    // Ends the trick modes named by the mask (MTB_*), each with its notice.
    void EndTrickBits(DWORD mask);

    // ---- What the model asks ----
    // TRUE when the timer is one of the modes' (and was handled).
    BOOL TimerFired(UINT_PTR id);
    // A file prepared during a search: it starts at the search position
    // (the end side when searching back) and the search goes on.
    void SearchOpened();
    // A seek during a continuous search: the search goes on from there.
    void SearchSeeked(int second);
    DWORD GetBits() const { return m_dwTrick; }
    void SetBits(DWORD bits) { m_dwTrick = bits; }
    void ClearBits(DWORD bits) { m_dwTrick &= ~bits; }
    int GetListScanIndex() const { return m_nListScanIndex; }
    int GetSearchDirection() const { return m_nSearchDir; }
    int GetSearchPosition() const { return m_nSearchPos; }
    int GetSearchRepeats() const { return m_nSearchRepeat; }
    int GetSkipDirection() const { return m_nSkipDir; }
    int GetAutoStepDirection() const { return m_nAutoStepDir; }
    void SetIntroSeconds(int seconds) { m_nIntroSeconds = seconds; }

private:
    BOOL Refused() const;
    BOOL StartTimer(int* interval, int ms);
    void KillTimer(int* interval);
    BOOL MoveForScan(BOOL forward);
    BOOL SearchMove(BOOL continuous, BOOL forward);
    void AfterSearchStep(int direction, BOOL notify);

    MMediaModel& m_model;
    DWORD m_dwTrick = 0;
    int m_nSearchDir = 1;
    int m_nSearchPos = 0;
    int m_nSmallStep = 5;
    int m_nLargeStep = 10;
    int m_nAutoStepDir = 1;
    int m_nSkipDir = 1;
    int m_nSearchRepeat = 0;
    int m_nListScanIndex = -1;
    int m_nIntroSeconds = kIntroScanSeconds;
    int m_nStepHoldMs = MTT_STEPHOLD;
    int m_nSearchStepMs = MTT_SEARCHSTEP;
    int m_nAutoStepMs = MTT_AUTOSTEP;
    int m_nTargetScanMs = MTT_TARGETSCAN;
    int m_nSkipMs = MTT_SKIP;
    int m_nListScanMs = MTT_LISTSCAN;
};
