// The DVD video page's popups and their texts:
//
// - CDVDInfoPopup (12709), a CDVDStringListView: four lines about the disc (the audio stream's
//   format, channels and language, the subtitles, the chapter's and the
//   title's time), a layer over the screen until taken away or touched (on
//   it or beside it): it has no button of its own.
// - CDVDStreamPopup: the audio (12708, CDVDAudioPopup) and subtitle (12707,
//   CDVDSubtitlePopup) popups, children of the DVD screen shown and hidden:
//   the stream's number of the count and its language.
//
// The deck names its streams' formats, channel layouts and languages by
// index; an index outside the names shows no name.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/String.h"
#include "Source/ui/PopupCore.h"

#include <span>
#include <vector>

class AuxModel;

// The names of the deck's indices (empty outside the tables).
const WCHAR* DvdAudioFormatName(int index);
const WCHAR* DvdChannelName(int index);
const WCHAR* DvdLanguageName(int index);

// The information popup's four lines from the deck's state.
struct DvdInfoLines {
    IxString line[4];
};
DvdInfoLines ReadDvdInfoLines(AuxModel* model);
// "[Audio]%d/%d" or "[Subtitle]%d/%d": the current stream (0 while the
// count is below 1) and the count.
IxString DvdStreamCountText(const WCHAR* label, int current, int count);

// A popup view that keeps its own copy of a list of texts given when it is
// made (the list is copied, each text shared): what it draws stays as it
// was asked for while the deck's state moves on.
class CDVDStringListView : public CPopupCore<IxView> {
public:
    int TextCount() const { return static_cast<int>(m_texts.size()); }
    // The text at the index; an empty text outside the list.
    const IxString& TextAt(int index) const;

protected:
    // Stays until it is answered, and tells nothing.
    explicit CDVDStringListView(std::span<const IxString> texts);

private:
    std::vector<IxString> m_texts;
};

class CDVDInfoPopup : public CDVDStringListView {
public:
    // The box drawn, on the screen.
    static constexpr RECT kBox{139, 102, 139 + 522, 102 + 276};
    // The layer: the whole screen, drawn only in the box, so that a touch
    // beside the box comes to the popup as well as one on it.
    static constexpr RECT kLayer{0, 0, 800, 480};
    // The layer's priority: below the popups', so the film and the bar stay
    // drawn under it.
    static constexpr int kPriority = -1;
    explicit CDVDInfoPopup(const DvdInfoLines& lines);
    int OnCreate(const IxElementParams* params) override;
    // A touch on the popup or beside it closes it: the page under it does
    // not hear it (the information key, which closes it too, stands beside
    // it).
    int OnInput(int code, LPARAM data) override;
};

class CDVDStreamPopup : public IxView {
public:
    // countId, languageId: the ids of the two texts.
    CDVDStreamPopup(int countId, int languageId) : m_nCountId(countId), m_nLanguageId(languageId) {}
    int OnCreate(const IxElementParams* params) override;
    void SetTexts(const IxString& count, const IxString& language);

private:
    int m_nCountId;
    int m_nLanguageId;
};

class CDVDAudioPopup : public CDVDStreamPopup {
public:
    CDVDAudioPopup();
};

class CDVDSubtitlePopup : public CDVDStreamPopup {
public:
    CDVDSubtitlePopup();
};
