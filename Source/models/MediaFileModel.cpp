/*
 * Implements the movie, music and photo file models over one CMediaRecord; the kind chosen at
 * construction selects the tag, the Block0 offsets and which record words are used. LoadLastStatus
 * turns a storage's slot into the remembered file, size and time, and, except for photos, the
 * resume state, play mode and Block0 position. SaveLastStatus writes these back and saves the
 * record, sending position-only reasons to SavePosition, which rewrites the Block0 position and
 * sends the status. Players come from NewMediaPlayer through the process-wide engine factory.
 * CPlayingFileModel adds the preview taken from a running list scan.
 */
#include "Source/models/MediaFileModel.h"

#include "Lib_cpp/core/Notify.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/media/DSMMedia.h"
#include "Source/models/ModelCenter.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/media/MediaEngine.h"

#include <cstdlib>
#include <new>

namespace {

// A position is rewritten in Block0 only when it moved this far, so that
// the micom's block is not sent every second.
constexpr int kPositionStoreSeconds = 10;
// The storage family's first device and how often the scan's files are
// taken while it runs.
constexpr int kScanPollMs = 300;

// A function-local static, so SetEngineFactory and GetEngineFactory share one factory made on
// first use.
devices::MediaEngineFactory& Factory()
{
    static devices::MediaEngineFactory factory;
    return factory;
}

DWORD Block0Word(const BYTE* block, DWORD offset)
{
    return RecordWord(block, offset);
}

} // namespace

void CMediaFileModel::SetEngineFactory(devices::MediaEngineFactory factory)
{
    Factory() = std::move(factory);
}

devices::MediaEngineFactory CMediaFileModel::GetEngineFactory()
{
    // An unset factory yields one that calls platform::media::CreateFfmpegEngine on each use.
    if (Factory())
        return Factory();
    return [] { return platform::media::CreateFfmpegEngine(); };
}

devices::IxPlayer* NewMediaPlayer(IxNotifyTarget* target, BOOL deferredVideo)
{
    const auto factory = CMediaFileModel::GetEngineFactory();
    // deferredVideo picks XxDSMMedia over IxDSTCC. Both are allocated with nothrow, so the result
    // is null when allocation fails.
    if (deferredVideo)
        return new (std::nothrow) devices::XxDSMMedia(devices::kPlayerReportId, target, nullptr, factory, TRUE);
    return new (std::nothrow) devices::IxDSTCC(devices::kPlayerReportId, target, nullptr, factory, TRUE);
}

CMediaFileModel::CMediaFileModel(int modelId, MediaRecordKind kind, devices::IxPlayer* player,
                                 const LPCWSTR* extensions, int count)
    : MMediaModel(modelId, player, extensions, count), m_record(kind)
{
    m_faces.record = &m_record;
    m_record.LoadFile();
    Storages().SetScanPollInterval(kScanPollMs);
    Storages().SetStorageScan(DEVNO_SD0, u"\\", -1, 0x7FFFFFFF);
}

const char16_t* CMediaFileModel::Tag() const
{
    switch (Kind()) {
    case MediaRecordKind::Movie:
        return u"CMovieModel";
    case MediaRecordKind::Music:
        return u"CMusicModel";
    default:
        return u"CPhotoModel";
    }
}

DWORD CMediaFileModel::PositionOffset(int slot) const
{
    switch (Kind()) {
    case MediaRecordKind::Movie:
        // Four bytes per slot: slot 2 of the music model is B0_MUSICPOSITION + 8.
        return B0_MOVIEPOSITION + 4 * static_cast<DWORD>(slot);
    case MediaRecordKind::Music:
        return B0_MUSICPOSITION + 4 * static_cast<DWORD>(slot);
    default:
        // The photo model has no position, and SavePosition ignores this offset.
        return static_cast<DWORD>(-1);
    }
}

DWORD CMediaFileModel::DeviceOffset() const
{
    switch (Kind()) {
    case MediaRecordKind::Movie:
        return B0_MOVIEDEVICE;
    case MediaRecordKind::Music:
        return B0_MUSICDEVICE;
    default:
        return B0_PHOTODEVICE;
    }
}

void CMediaFileModel::SystemInit()
{
    BYTE* payload = m_record.GetPayload();
    if (!payload)
        return;
    // The photo record is left untouched, and the movie record also clears its reset words.
    if (Kind() == MediaRecordKind::Photo)
        return;
    PutRecordWord(payload, MREC_PLAYMODE, 0);
    if (Kind() == MediaRecordKind::Movie) {
        PutRecordWord(payload, MREC_RESETA, 0);
        PutRecordWord(payload, MREC_RESETB, 0);
    }
    NKDbgPrintfW(u" %s::SystemInit() \r\n", Tag());
    m_record.Save();
}

// ---------------------------------------------------------------------------
// The remembered file of a storage.

void CMediaFileModel::LoadLastStatus(int storage, BOOL)
{
    BYTE* block = GetBlock0();
    BYTE* payload = m_record.GetPayload();
    if (!payload)
        return;
    // Storage 0 means the storage Block0 last recorded for this kind; if that is still 0, nothing
    // is remembered.
    if (storage == 0)
        storage = block ? block[DeviceOffset()] : 0;
    if (storage == 0)
        return;
    const int slot = MediaRecordSlot(storage);
    const IxString path = ReadRecordPath(payload, slot);
    // A slot without a path leaves the remembered storage and file unset.
    if (path.IsEmpty())
        return;
    Storages().SetRememberedStorage(storage);
    // After a clean power-off the record is current; otherwise the micom's
    // text, written with every save, may be newer.
    const WCHAR* text = GetMicomText();
    // A missing Block0 counts as a clean power-off.
    const BOOL cleanedUp = !block || Block0Word(block, B0_CLEANUP) != 0;
    if (cleanedUp || !text || !*text)
        m_strRemembered = path;
    else
        m_strRemembered.Assign(text);
    // Size and time share an eight-byte pair per slot: slot 1 reads MREC_SIZETIME + 8 and + 12.
    m_dwRememberedSize = RecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot));
    m_dwRememberedTime = RecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot) + 4);
    if (Kind() == MediaRecordKind::Photo) {
        m_nResumePos = 0;
        NKDbgPrintfW(u" CPhotoModel::LoadLastStatus() : %s\r\n", m_strRemembered.Text());
        return;
    }
    const int word = LoadedResumeState(static_cast<int>(RecordWord(payload, MREC_RESUMESTATE)));
    // The value LoadedResumeState returns is written back, so the record holds what m_nPreState
    // starts from.
    PutRecordWord(payload, MREC_RESUMESTATE, static_cast<DWORD>(word));
    m_nPreState = word;
    // The loop-off bit is never restored.
    m_targets.RestorePlayMode(RecordWord(payload, MREC_PLAYMODE) & ~static_cast<DWORD>(MPM_LOOPOFF));
    const DWORD offset = PositionOffset(slot);
    // Without Block0, playback resumes from 0.
    m_nResumePos = block ? static_cast<int>(Block0Word(block, offset)) : 0;
}

// ---------------------------------------------------------------------------
// Saving.

void CMediaFileModel::SavePosition(int slot, int second, BOOL always)
{
    BYTE* block = GetBlock0();
    const DWORD offset = PositionOffset(slot);
    if (!block || offset == static_cast<DWORD>(-1) || second < 0)
        return;
    const int stored = static_cast<int>(Block0Word(block, offset));
    // With 100 stored, 105 is skipped and 110 is written; always bypasses the distance test.
    if (!always && std::abs(second - stored) < kPositionStoreSeconds)
        return;
    PutRecordWord(block, offset, static_cast<DWORD>(second));
    SendLastStatus();
}

void CMediaFileModel::SaveLastStatus(int reason, DWORD value)
{
    const int storage = Storages().GetActiveStorageId();
    BYTE* payload = m_record.GetPayload();
    if (storage == 0 || !payload)
        return;
    const int slot = MediaRecordSlot(storage);
    // MSR_DETACHED and MSR_POSITION carry a second and touch only Block0; a detach writes it
    // whatever the distance.
    if (reason < MSR_RELEASED) {
        SavePosition(slot, static_cast<int>(value), reason == MSR_DETACHED);
        return;
    }
    if (BYTE* block = GetBlock0())
        block[DeviceOffset()] = static_cast<BYTE>(storage);
    const IxString path = m_targets.HasCurrentIndex() ? m_targets.GetCurrentTargetName() : m_strRemembered;
    // Nothing current and nothing remembered: what the record keeps stays.
    if (!path.IsEmpty()) {
        // The micom text is what LoadLastStatus prefers after an unclean power-off.
        SetMicomText(path.Text());
        WriteRecordPath(payload, slot, path.Text());
        PutRecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot), m_dwRememberedSize);
        PutRecordWord(payload, MREC_SIZETIME + 8 * static_cast<DWORD>(slot) + 4, m_dwRememberedTime);
    }
    if (Kind() != MediaRecordKind::Photo) {
        // Any state other than paused is stored as playing.
        const int state = StoredResumeState(GetPlayState() == MMS_PAUSED ? MMS_PAUSED : MMS_PLAYING);
        PutRecordWord(payload, MREC_RESUMESTATE, static_cast<DWORD>(state));
        PutRecordWord(payload, MREC_PLAYMODE, m_targets.GetPlayMode());
        if (Kind() == MediaRecordKind::Movie)
            NKDbgPrintfW(u" CMovieModel::SaveLastStatus() : %s, %d\r\n", path.IsEmpty() ? u"" : path.Text(), state);
        else
            NKDbgPrintfW(u" CMusicModel::SaveLastStatus() : %s\r\n", path.IsEmpty() ? u"" : path.Text());
        // A release keeps the second reached, so that the next take resumes
        // there and not up to ten seconds before.
        if (reason == MSR_RELEASED && !path.IsEmpty())
            SavePosition(slot, m_nResumePos, TRUE);
        // A new file starts where its start position says, not where the
        // last one was.
        if (reason == MSR_PREPARED)
            SavePosition(slot, m_nStartPos > 0 ? m_nStartPos : 0, TRUE);
    } else {
        NKDbgPrintfW(u" CPhotoModel::SaveLastStatus() : %s\r\n", path.IsEmpty() ? u"" : path.Text());
    }
    // The record is saved for every reason from MSR_RELEASED on. For a preparation, or a release
    // with a path, SavePosition has already sent Block0 before this.
    m_record.Save();
    SendLastStatus();
}

// ---------------------------------------------------------------------------
// The preview of the playing models.

BOOL CPlayingFileModel::PlayPreviewed()
{
    // Only a running preview is acted on; its list scan is ended with TRUE.
    if (!IsPreviewing())
        return FALSE;
    TrickPlay().EndListScan(TRUE);
    return TRUE;
}

IxString CPlayingFileModel::GetPreviewName() const
{
    // The name is the target list's entry at the list scan's index, and empty when no preview
    // runs.
    return IsPreviewing() ? m_targets.GetTargetList().At(TrickPlay().GetListScanIndex()) : IxString(u"");
}
