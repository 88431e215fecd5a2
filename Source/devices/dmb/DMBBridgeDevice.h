// The bridge of the DMB television model and of the DAB radio model, one
// each, over the one DMB module link (ExDeviceDMB.h) and its channel
// stores. The band it presents is the band's store: channel i is the
// store's record i. Tuning (two attempts, then the module's reset through
// "DMB1:"), the reception status, the DAB label text and the picture run on
// the calling (user-interface) thread; the channel scan runs on the worker.
//
// The link is one line: its exchanges never overlap (each holds the line),
// and while one bridge scans on it, the other bridge's tune, status, text
// and audio change answer Busy without sending anything.
//
// The picture goes on the screen through the video graph (XxFilter) on the
// board's capture port: a DMB tune with a video mode other than 0 places it
// at (80, 0) 640 x 480, a DAB one at (7, 83) 400 x 300. Placing it again
// while it is shown waits in the kernel's list of pending placements
// (PendingVideo.h); switching it off is done at once.
//
// The bridges of one unit are one DmbFamily (DmbFamily.h), which their maker
// hands them: the end of a scan is told to every member.
#pragma once

#include "Source/devices/PendingVideo.h"
#include "Source/devices/VideoPlacement.h"
#include "Source/devices/dmb/DmbFamily.h"
#include "Source/devices/tuner/BridgeDevice.h"
#include "Source/devices/video/VideoOutput.h"

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <atomic>
#include <memory>

namespace devices {

class XxExDeviceDMB;

// What the bridge is busy with.
enum class DmbBusy : int {
    Free = 0,
    Tuning = 1,
    Status = 2,
    Scanning = 3,
    CancelReported = 4, // a scan cancel that reports ScanCancelled
    CancelSilent = 5,
};

// The fixed placements of a video mode other than 0, and the still
// picture's size.
inline constexpr XxVideoPlacement kDmbFixedPlacement = {.x = 80, .y = 0, .width = 640, .height = 480};
inline constexpr XxVideoPlacement kDabFixedPlacement = {.x = 7, .y = 83, .width = 400, .height = 300};
inline constexpr int kDmbCaptureWidth = 720;
inline constexpr int kDmbCaptureHeight = 480;
inline constexpr int kDmbRetryCount = 2;
inline constexpr DWORD kDmbScanRetryWaitMs = 100;
// How long Cleanup waits for the worker, beyond cutting its read short.
inline constexpr DWORD kDmbCleanupWaitMs = 5000;

class XxDMBBridgeDevice : public XxBridgeDevice, public IxPendingVideo {
public:
    // family: the bridges of this unit, which this one joins.
    XxDMBBridgeDevice(bool dmb, int mode, IxNotifyTarget* target, int threadPriority,
                      std::shared_ptr<DmbFamily> family);
    ~XxDMBBridgeDevice() override;

    int Execute() override;

    bool GetBand(int bandNumber, TunerBandPlan* plan) override;
    int GetChannelName(int frequency, IxString* name) override;
    TunerResult Initialize(DWORD startWord) override;
    void Cleanup() override;
    void Activate(bool on, int status) override;
    // The channel with the placement of the last tune or video request.
    TunerResult SetFreq(int channel) override;
    virtual TunerResult SetFreq(int channel, int mode, int x, int y, int cx, int cy);
    int TuneCompleted() override;
    TunerResult Stop() override;
    int GetVideoRect(RECT* rect) override;
    int SetVideo(const XxVideoPlacement& placement) override;
    TunerResult GetStatus(TunerStatus* status) override;
    void AudioIsChanged(int reporter, int status) override;
    TunerResult GetTextData(IxString* text) override;
    TunerResult ScanFreq() override;
    void ScanFreqCancel(int argument, int model) override;
    TunerScanProgress ScanProgress() override;
    TunerResult Capture(LPCWSTR target) override;

    BOOL HasPendingVideo() override;
    void ApplyPendingVideo() override;

    bool IsDmb() const { return m_bDmb; }
    DmbBusy Busy() const;
    int Channel() const;
    BOOL HasVideo() const { return m_pFilter.Shown() ? TRUE : FALSE; }

    // The placement core: the picture of a request SetVideo took on (moved,
    // or the graph made and run) or off (the graph stopped and gone).
    int SetVideoCore(const XxVideoPlacement& request);

protected:
    void PrepareToEnd() override;

private:
    // Whether the other bridge's scan holds the line now.
    bool LineTakenByOther() const;
    void SetBusy(DmbBusy busy);
    // Keeps the video mode and the picture's rectangle of a placement
    // (fixed for a mode other than 0).
    void Place(const XxVideoPlacement& where);
    void ResetModule();
    // The reports of a failure the module is reset for.
    void ReportReset();
    // The scan's steps. The range they are given is the one Execute read:
    // while a scan runs only the worker moves it.
    int ScanBeginStep();
    int ScanNextStep(int first, int position, int last);
    int ScanEndStep();
    int ScanCancelStep(DmbBusy busy, int first, int position, int last);
    // Reports ScanComplete for every bridge of the family, with that bridge
    // as the value.
    void ReportScanComplete(bool listed);
    bool Stopping() const { return m_bStopping.load() || IsStopRequested(); }

    const bool m_bDmb;
    const std::shared_ptr<DmbFamily> m_family;
    XxExDeviceDMB* m_pLink = nullptr;
    XxVideoOutput m_pFilter;
    const int m_nThreadPriority;
    int m_nAttempt = 0;
    // The placement of the last tune or video request: its video mode in
    // planeState, where a request carries it, and the picture's rectangle.
    XxVideoPlacement m_placed;
    DmbBusy m_busy = DmbBusy::Free;
    int m_nChannel = 0;
    int m_nScanFirst = -1;
    int m_nScanLast = -1;
    int m_nScanPos = -1;
    // The channels the last ended scan found for this bridge's store.
    int m_nScanFound = -1;
    IxString m_strText;
    XxWaitingPlacement<XxDMBBridgeDevice> m_pending; // the request as SetVideo took it
    std::atomic<bool> m_bStopping{false};
};

} // namespace devices
