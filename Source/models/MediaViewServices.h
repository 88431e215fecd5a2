// What the media views ask of a file model beyond the play state and the
// target list of MMediaModel: the trick modes (target scan, skip scan, fast
// search, automatic stepping, the preview of another target), the A-B
// points, and the storages with their media scan. The movie and music
// models implement it beside MMediaModel (CPlayingFileModel); a view finds
// it on its model and leaves the trick buttons and the scan watch idle
// without it.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

class IxMediaViewServices {
public:
    // ---- Trick modes (direction 0 backward / previous, 1 forward / next) ----
    virtual BOOL StartTargetScan(int direction) = 0;
    virtual BOOL SkipScan(int direction) = 0;
    // The step argument as the screens pass it (1 a short step, 0 continuous).
    virtual BOOL FastSearchBack(int step) = 0;
    virtual BOOL FastSearchForward(int step) = 0;
    virtual BOOL AutoStep(int direction) = 0;
    // The direction of the skip and of the automatic stepping that run.
    virtual int GetSkipDirection() const = 0;
    virtual int GetAutoStepDirection() const = 0;
    // The fast-search speed word: non-zero forward, 0 backward.
    virtual int GetFastSearchSpeed() const = 0;

    // ---- Preview of another target ----
    virtual BOOL IsPreviewing() const = 0;
    virtual BOOL PreviewStep(int direction) = 0;
    virtual BOOL PlayPreviewed() = 0;
    virtual IxString GetPreviewName() const = 0;

    // ---- A-B points in seconds, -1 when unset ----
    virtual int GetAPoint() const = 0;
    virtual int GetBPoint() const = 0;

    // ---- Storages and the media scan ----
    virtual BOOL IsScanning() const = 0;
    // Device number of the storage that holds the play list, 0 none.
    virtual int GetTargetStorageId() const = 0;
    virtual int GetFirstMountedStorageId() const = 0;
    // Whether some storage waits to be chosen (an entry in state 1).
    virtual BOOL HasStorageWaiting() const = 0;
    virtual BOOL SelectStorage(int storageId) = 0;
    // Takes the scan results gathered so far into the play list.
    virtual void TakeScanResults() = 0;

protected:
    ~IxMediaViewServices() = default;
};
