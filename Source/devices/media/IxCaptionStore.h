// The captions of a SAMI file: its title and one track per caption class,
// each a list of cues (start second, text with lines separated by line
// feeds) in the order of the file. Parsing never fails: what is not SAMI is
// skipped, and a file without captions gives a store without tracks.
#pragma once

#include "platform/base/Types.h"

#include <string>
#include <vector>

struct IxCaptionCue {
    int start = 0; // seconds
    std::u16string text;
};

struct IxCaptionTrack {
    std::u16string className;
    std::vector<IxCaptionCue> cues;
};

class IxCaptionStore {
public:
    // Fills the store from the caption file as wide text; answers 1.
    int Parse(const WCHAR* text, std::size_t length);

    const std::u16string& Title() const { return m_title; }
    std::size_t TrackCount() const { return m_tracks.size(); }
    // Null without tracks; the first track for an index out of range.
    const IxCaptionTrack* GetTrack(int index) const;

private:
    struct Tag;
    Tag ReadTag(std::size_t at) const;
    std::size_t NextTagOf(std::size_t from, unsigned stopSet) const;
    std::u16string Attribute(const Tag& tag, std::u16string_view name) const;
    std::u16string Convert(std::size_t from, std::size_t to) const;
    std::size_t ParseSync(const Tag& sync);
    std::size_t ParseCaption(const Tag& p, int second);

    std::u16string_view m_text;
    std::u16string m_title;
    std::vector<IxCaptionTrack> m_tracks;
};

// Index of the last cue starting at or before second (the last cue beyond
// every start); -1 before the first cue or for an empty track.
int FindCaption(const IxCaptionTrack& track, int second);
