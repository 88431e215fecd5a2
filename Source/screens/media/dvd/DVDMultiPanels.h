// The panels of the data discs' pages, bound to the DVD model:
//
// - CMultiInfoBar: their top bar (the data-disc title, the voice and mute
//   symbols, the file number, the deck's number of status 100 and the time
//   played).
// - CMultiMusicPanel: the music page's play panel (3300): the album area
//   with the level meter and the album picture, the folder and the
//   scrolling title with their icons, the times and the disc progress bar,
//   the right column (mode, PIP, file list, repeat, scan, random,
//   information), the transport row between its end pieces, the scan,
//   speed and repeat symbols and the equaliser presets.
// - CMultiVideoPanel: the movie page's panel over the video (3305): the
//   same without album, meter, scan and information, a strip under the
//   texts and the capture key.
// - CMultiFilePanel: the music page's information page (3302): the six
//   texts of the file that plays, set each time the page comes.
// - CMultiPhotoPanel: the photo page's panel over the picture.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/media/dvd/DVDDiscCodes.h"
#include "Source/screens/media/dvd/DVDStatusBar.h"

class CDVDModel;

// Children of the data-disc panels.
enum : int {
    DMP_DECKNUMBER = DVDD_BITRATE, // the number of status 100 (the top bar's bit rate)
    DMP_TIME = DVDD_TIME,          // the time played
    DMP_LIST = FID_EXT_LISTBUTTON, // the file list
    DMP_REPEAT = BTN_REPEAT,
    DMP_RANDOM = BTN_RANDOM,
    DMP_SCAN = FID_EXT_DVDSCAN,
    DMP_INFO = DVDV_INFO,
    DMP_INFOBACK = DVDV_BACK, // the information page's way back
    DMP_SCANICON = DVDD_SCANICON,
    DMP_SPEEDICON = DVDV_SPEED,
    DMP_REPEATICON = FID_MODEICON,
    DMP_FIRSTNAME = 12674, // the six texts: 12674 ... 12679
};

class CMultiInfoBar : public CDVDStatusBar {
public:
    // The deck's number of status 100 ("128" until the deck tells one).
    static constexpr int kDeckNumberStatus = 100;

    explicit CMultiInfoBar(CDVDModel* model) : m_pModel(model) {}
    int OnCreate(const IxElementParams* params) override;
    // The number shown once the deck told it.
    LRESULT OnEvent(int code, LPARAM param) override;
    // The deck's number as the bar shows it: a plain decimal.
    static IxString DeckNumberText(CDVDModel* model);

private:
    CDVDModel* m_pModel; // its panel's, held by the panel
};

// What the panels share: the model, held while they live.
class CMultiPanel : public IxView {
public:
    explicit CMultiPanel(CDVDModel* model);
    ~CMultiPanel() override;
    CDVDModel* Model() const { return m_pModel; }
    // The scan symbol (the music page's) and the search speed's (step 1
    // to 4; any other hides it).
    void ShowScan(BOOL on);
    void ShowSpeed(int step);

protected:
    // The end pieces, the buttons of the right column and the transport
    // row, the symbols, the texts and their icons (font slot) and the
    // disc progress bar.
    void AddPlayParts(BOOL music, int fontSlot);

private:
    IxRef<CDVDModel> m_pModel;
};

class CMultiMusicPanel : public CMultiPanel {
public:
    using CMultiPanel::CMultiPanel;
    int OnCreate(const IxElementParams* params) override;
};

class CMultiVideoPanel : public CMultiPanel {
public:
    using CMultiPanel::CMultiPanel;
    int OnCreate(const IxElementParams* params) override;
};

class CMultiFilePanel : public CMultiPanel {
public:
    // The texts' ids in the order of the deck's names (title, artist,
    // album and the rest), and their rows' y.
    static constexpr int kNameIds[] = {12676, 12675, 12674, 12677, 12678, 12679};
    static constexpr int kNameY[] = {263, 213, 163, 313, 363, 413};
    static constexpr int kNames = 6;

    using CMultiPanel::CMultiPanel;
    int OnCreate(const IxElementParams* params) override;
    LRESULT OnEvent(int code, LPARAM param) override;
    // The six texts from the deck's names of the file that plays.
    void ShowNames();
};

class CMultiPhotoPanel : public CMultiPanel {
public:
    using CMultiPanel::CMultiPanel;
    int OnCreate(const IxElementParams* params) override;
};
