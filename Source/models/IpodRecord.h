// The records of the iPod models: "Wren_iPodMusic.reg" (20 bytes: the
// resume play state) and "Wren_iPodMovie.reg" (24 bytes: the resume play
// state, then the video layout), each a last-status record under
// "\NAND\DATA\" with the header {16, 1, 0, 8}. The resume state is 20 when
// the iPod was paused, else 0; the layout is 0 (full screen) or 1.
//
// A stored word outside those values is read as 0 (the default): the
// record only ever holds them, and the layout indexes the model's layout
// rectangles. User-interface thread only.
#pragma once

#include "Source/models/LastStatusFile.h"

inline constexpr const WCHAR* kiPodMusicRecordName = u"Wren_iPodMusic.reg";
inline constexpr DWORD kiPodMusicRecordSize = 20;
inline constexpr const WCHAR* kiPodMovieRecordName = u"Wren_iPodMovie.reg";
inline constexpr DWORD kiPodMovieRecordSize = 24;

class CiPodRecord : public LastStatusFile {
public:
    static constexpr int kPausedState = 20;
    static constexpr int kLayoutCount = 2;

    // The music record (movie FALSE) or the movie record.
    explicit CiPodRecord(BOOL movie);

    // Reads the record from its file ("\NAND\DATA\" and its name); 1 when
    // the file was taken.
    BOOL Load();
    int GetResumeState() const;
    void SetResumeState(int state);
    // The movie record's layout (the music record has none: 0).
    int GetVideoLayout() const;
    void SetVideoLayout(int layout);
    BOOL IsMovie() const { return m_bMovie; }

private:
    int Word(int index) const;
    void SetWord(int index, int value);

    const BOOL m_bMovie;
};
