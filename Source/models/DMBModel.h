// The DMB television (model id 8218) and DAB radio (8219) models: a
// RadioModel of one band, the channels of the module's store for the band,
// over a DMB bridge (DMBBridgeDevice.h), with the last-status record
// "Wren_DMB.reg" / "Wren_DAB.reg" (the channel and the video mode,
// RadioRecord.h) and the copies the micom keeps in its status block, which
// a channel change writes at once. A channel is selected with
// SelectChannel; a module reset after a failed tune is passed on to the
// screens as notification RN_MODULERESET. User-interface thread only.
#pragma once

#include "Source/models/LastStatusFile.h"
#include "Source/models/RadioModel.h"
#include "Source/models/RadioRecord.h"

inline constexpr int kBroadcastBandCount = 1;
inline constexpr int kBroadcastPresetCount = 0;
inline constexpr int kBroadcastVideoReadyMs = 5000;
// The model's timer: the mute of a channel change ends after it.
inline constexpr int kBroadcastTimerMs = 3000;

// Notification of the DMB and DAB models beside the radio ones.
enum : int {
    RN_MODULERESET = 0x56, // 0: the module was reset after a failure
};

class CBroadcastModel : public RadioModel {
public:
    // Loads the record (LoadLastStatus); the bridge is owned from here on.
    CBroadcastModel(bool dmb, devices::XxBridgeDevice* bridge);
    ~CBroadcastModel() override;

    bool IsDmb() const { return m_bDmb; }
    // The record's payload (channel, video mode).
    BYTE* GetRecordPayload() const { return m_record.GetPayload(); }

    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    LRESULT MessageIsInvoked(int message, LPARAM parameter) override;
    void StopOnCleanup(int zone) override;
    // The module's signal as it comes, scaled only by the range of b.
    int SignalLevel(int a, int b, int c) const override;
    // The record, then the status block's copies.
    BOOL LoadLastStatus() override;
    // RSAVE_ALL writes the record; RSAVE_TUNE the block's channel,
    // RSAVE_LIST its video mode, both sent at once.
    void SaveLastStatus(int reason, int value) override;

    // Tunes the band's channel: 1 when tuned or already on it; 0 when the
    // bridge refused it (notified as RN_TUNEFAILED with its answer).
    int SelectChannel(int channel);
    // The band and its current channel to the views (the picture-in-picture
    // page too).
    void NotifyRadioBand();

private:
    void TakeRecord(const BroadcastRecord& record);
    BroadcastRecord Current() const;

    const bool m_bDmb;
    LastStatusFile m_record;
    int m_nTimer = kBroadcastTimerMs; // its address is the timer's id
};

class CDMBModel : public CBroadcastModel {
public:
    explicit CDMBModel(devices::XxBridgeDevice* bridge) : CBroadcastModel(true, bridge) {}
};

class CDABModel : public CBroadcastModel {
public:
    explicit CDABModel(devices::XxBridgeDevice* bridge) : CBroadcastModel(false, bridge) {}
};

// The models of the model center, made with their bridge and started on
// first use (in the first seconds after boot each call waits for the
// module first); each call adds a reference for the caller. Null on
// failure.
CDMBModel* GetDMBModel();
CDABModel* GetDABModel();
