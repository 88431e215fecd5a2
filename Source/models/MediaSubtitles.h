// The captions of a media model's current file: the caption store read
// from the subtitle file beside it (the file's name with the extension
// "smi"), the track shown and the offset in seconds the captions run
// behind the picture. User-interface thread only.
#pragma once

#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

class IxCaptionStore;
struct IxCaptionTrack;

class MediaSubtitles {
public:
    MediaSubtitles() = default;
    ~MediaSubtitles();
    MediaSubtitles(const MediaSubtitles&) = delete;
    MediaSubtitles& operator=(const MediaSubtitles&) = delete;

    // The subtitle file of the target ("smi" for its extension) into the
    // store; an empty target loads nothing and succeeds.
    BOOL LoadFor(const IxString& target);
    // The captions of the file (a null path: nothing to load, success); on
    // a failure the store held stays.
    BOOL Load(LPCWSTR path);
    // The store is let go (a new file is opened).
    void Forget();
    void ResetOffset() { m_nOffset = 0; }
    const IxCaptionStore* GetStore() const { return m_pStore; }
    // The track shown (null without captions).
    const IxCaptionTrack* GetTrack() const;
    int GetOffset() const { return m_nOffset; }

private:
    IxCaptionStore* m_pStore = nullptr;
    int m_nTrack = 0;
    int m_nOffset = 0;
};
