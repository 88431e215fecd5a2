// What the movie, music and photo models share over the media model: their
// last-status record, the play position and storage kept in the micom's
// status block (Block0), the restore of the remembered file when a storage
// is selected, the save when a file is prepared, a play mode changes, the
// resources are released or the playing storage is pulled, and their
// storage scan over the storage family (the SD cards and the USB disk).
#pragma once

#include "Source/devices/media/DSTCC.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaRecord.h"

class CMediaFileModel : public MMediaModel {
public:
    // The engine of every new graph of the movie and music players (the
    // FFmpeg engine unless a test sets another; an empty one restores it).
    static void SetEngineFactory(devices::MediaEngineFactory factory);
    static devices::MediaEngineFactory GetEngineFactory();

    CMediaFileModel(int modelId, MediaRecordKind kind, devices::IxPlayer* player, const LPCWSTR* extensions, int count);

    CMediaRecord& GetRecord() { return m_record; }
    MediaRecordKind Kind() const { return m_record.Kind(); }
    // The Block0 word of this model's position on the storage kind (-1 for
    // the photo model, which keeps none).
    DWORD PositionOffset(int slot) const;
    DWORD DeviceOffset() const;
    // Start-up: the words the unit resets each start are cleared and the
    // record written.
    virtual void SystemInit();
    // The record's remembered target for the storage (first: the first
    // activation's hook).
    void LoadLastStatus(int storage, BOOL first) override;

protected:
    void SaveLastStatus(int reason, DWORD value) override;
    // The resume state as stored (the movie stores a pause as playing).
    virtual int StoredResumeState(int state) const { return state; }
    virtual int LoadedResumeState(int word) { return word; }
    const char16_t* Tag() const;

    CMediaRecord m_record;

private:
    void SavePosition(int slot, int second, BOOL always);
};

// The get-or-create rows' parts: the player of the movie and music models
// over the engine factory and the target (with deferredVideo the movie's,
// whose video placement waits for the kernel: XxDSMMedia), and the start of
// a new model (its start-up reset, SystemInit).
devices::IxPlayer* NewMediaPlayer(IxNotifyTarget* target, BOOL deferredVideo);
void StartMediaFileModel(IxModel* model);
