// The disc pages of the DVD deck's picture-in-picture screen, one per kind
// of disc (pages 5343 to 5348, in the DVD container and in the PIP layer
// by themselves), over the DVD model:
// - the video pages (DVD video, video CD, data-disc films and photos): the
//   disc's picture through the colour key in the middle of the panel (at
//   (400, 90) 400 x 300 of the screen, window mode 1), the control page
//   (3305) with the information panel that hides after 5 s without a
//   touch, and the driving cover over a picture that is on while the unit
//   blocks video;
// - the audio pages (audio CD, data-disc music): the disc panel with the
//   times and the names;
// - all: the title bar of the disc's kind, the player buttons, the button
//   back to the DVD screen and the mute symbol. Every page but the photos' lets the
//   device's sound through when it comes; the data-disc pages make the
//   deck's folder the model's scan target.
//
// Built at each activation; the model, taken at the first build, stays
// with the page. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/ui/SourceSheet.h"

class CDVDModel;
class CPIPDrivePanel;

class CDVDDiscPIP : public CPIPSourceView {
public:
    static constexpr int kMessageTime = 800;
    static constexpr int kRefreshMs = 500;
    // The picture's place on the screen and the window mode.
    static constexpr RECT kVideoRect{400, 90, 400 + 400, 90 + 300};
    static constexpr int kVideoMode = 1;

    ~CDVDDiscPIP() override;

    int OnCreate(const IxElementParams* params) override;
    // Attach: the device's sound on (not for photos); resumed: the picture
    // into its window and the cover as the video stands.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The model's video notices move the cover.
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void ShowVideoState(BOOL on) override;
    void ShowParkBrake(BOOL applied) override;
    // Data discs: the deck's folder becomes the scan target first.
    void CurrentNodeChanged() override;

    // The deck's picture at kVideoRect.
    void PlaceVideo();
    // Data discs: the deck's folder (when there is one) made the model's
    // scan target; FALSE for the other pages and without a folder.
    BOOL InitialScanTarget();
    CDVDModel* Dvd() const;
    // The cover of a video page (null on the audio pages).
    CPIPDrivePanel* GetCover();

protected:
    // unmute: the device's sound on at attach; lengthPattern: the total
    // time's pattern (null: none); scanLog: the data-disc pages' log line
    // of the scan target (null: no scan target).
    CDVDDiscPIP(BOOL unmute, const WCHAR* lengthPattern, const WCHAR* scanLog);

    // A video page: the colour key, and the control page with the cover,
    // the information panel (its builder adds the fields), the title bar
    // and the buttons.
    void BuildVideoPage(const WCHAR* title, void (*panel)(IxView*));

private:
    BOOL m_bUnmute;
    const WCHAR* m_pScanLog;
    // The screen's own model, the one the source sheet holds.
    IxRef<CDVDModel> m_pDvd;
};

class CDVDVideoPIP : public CDVDDiscPIP {
public:
    CDVDVideoPIP();
    void BuildChildren() override;
};

class CVCDPIP : public CDVDDiscPIP {
public:
    CVCDPIP();
    void BuildChildren() override;
};

class CCDPIP : public CDVDDiscPIP {
public:
    CCDPIP();
    void BuildChildren() override;
};

class CMultiMusicPIP : public CDVDDiscPIP {
public:
    CMultiMusicPIP();
    void BuildChildren() override;
};

class CMultiMoviePIP : public CDVDDiscPIP {
public:
    CMultiMoviePIP();
    void BuildChildren() override;
};

class CMultiPhotoPIP : public CDVDDiscPIP {
public:
    CMultiPhotoPIP();
    void BuildChildren() override;
};
