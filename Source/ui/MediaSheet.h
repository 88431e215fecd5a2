// The bases of every file-media screen and panel, on the media view:
// - CMediaSheet: the full screens of movie, music and photo files. It adds
//   the media-scan watch (a storage popup while no storage is chosen, a scan
//   popup while the play list is being built, each an indicator entry when
//   the screen makes no popup), the file count and file number texts, and
//   the repeat and random selections that cycle the modes and keep the
//   indicators in step.
// - CMediaOSDView: the same in the on-screen display: video in layout 0,
//   the source on the audio route of the overlay (zone 0), the automatic
//   stepping reported to the display as an indicator event.
// - CMediaPIPView: the same in a picture-in-picture window, announced as a
//   picture-in-picture screen when it takes the source.
// - CZoneMediaView: a panel of the dual-zone screen: the source of its zone
//   on the audio route, no scan timer and no video of its own.
// The scan timer is identified by the member that holds its interval.
// User-interface thread only.
#pragma once

#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/ui/MediaView.h"

// Popup states of the scan watch.
enum : int {
    MVS_NONE = 0,
    MVS_POPUP = 1,
    MVS_PANEL = -1,
};

// Scan modes of a media sheet.
enum : int {
    MVS_HASFILES = 0,
    MVS_NOSTORAGE = 1,
    MVS_SCANNING = 2,
};

class CMediaSheet : public CMediaView {
public:
    // The model's reference passes to the sheet.
    CMediaSheet(int scanInterval, int animationInterval, MMediaModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;

    void BindChildren() override;
    void RefreshModes() override;
    void StartScanWatch() override;
    void ResumeScanTimer() override;
    void StopListening() override;
    void ToggleLoop(BOOL toggle) override;
    void SetRepeatOneMode() override;
    void SetRepeatFolderMode() override;
    void SetRepeatAllMode() override;
    void LoopOff() override;
    void ToggleRandom(BOOL toggle) override;
    void SetRandomFolderMode() override;
    void SetRandomAllMode() override;
    void RandomOff() override;
    // The popups of the scan watch (null: the indicator entry stands in;
    // the caller owns what it gets) and their close hooks.
    virtual IxElement* MakeStoragePopup() { return nullptr; }
    virtual void StoragePopupClosed() {}
    virtual IxElement* MakeScanPopup() { return nullptr; }
    virtual void ScanPopupClosed() {}
    virtual void ShowFileCount();
    virtual void ShowFileNumber();

    int GetScanMode() const { return m_nScanMode; }
    int GetStoragePopupState() const { return m_nStoragePopup; }
    int GetScanPopupState() const { return m_nScanPopup; }
    UINT_PTR ScanTimerId() const { return IxTimerId(&m_nScanInterval); }

protected:
    void OpenPopup(int key);
    void ClosePopup(int key);
    // ShowFileCount when the count text exists, else ShowFileNumber.
    void ShowCountText();
    BOOL IsScanning() const;
    void StartScanTimer();
    void OnSheetNotice(int kind, LPARAM param);
    // Repeat one (folder FALSE) or folder repeat, with the indicators.
    void SelectRepeat(BOOL folder);
    // Random over the folder or the whole list.
    void SelectRandom(BOOL folder);

    int m_nScanInterval;
    int m_nStoragePopup = MVS_NONE;
    int m_nScanPopup = MVS_NONE;
    DWORD m_dwTextMask = 0;
    int m_nScanMode = MVS_HASFILES;
    IxListenScope m_closeWatch; // the message's close, while the scan is watched
};

class CMediaOSDView : public CMediaSheet {
public:
    CMediaOSDView(int scanInterval, MMediaModel* model);

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void TakeSource() override;
    void ReleaseSource() override;
    void StartTargetScan(int direction) override;

protected:
    void PostAutoStep(BOOL on);
};

class CMediaPIPView : public CMediaSheet {
public:
    CMediaPIPView(int scanInterval, int animationInterval, MMediaModel* model);

    void TakeSource() override;
};

class CZoneMediaView : public CMediaSheet {
public:
    CZoneMediaView(int zone, MMediaModel* model);

    void TakeSource() override;
    void ReleaseSource() override;
    // A zone panel has no scan timer and no video of its own.
    void ResumeScanTimer() override {}
    void ShowVideo() override {}
};
