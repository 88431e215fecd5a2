// The DVD settings screen (view 10046): the DVD deck's preferred languages
// of the disc menu, the subtitles and the audio. Its menu page leads to
// the three language pages (DVDLanguagePage.h), built each time the screen
// is shown. The screen holds the DVD model from its first show on and
// keeps the deck's line up while it is attached; every choice goes to the
// deck at once and the screen stores nothing itself.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/screens/settings/SettingSheet.h"
#include "platform/base/Types.h"

class CDVDModel;
class IxView;

class CDVDSettingSheet : public CSettingSheet {
public:
    // The menu page's buttons to the language pages.
    enum : int {
        ID_MENU_LANGUAGE = 11310,
        ID_SUBTITLE_LANGUAGE = 11311,
        ID_AUDIO_LANGUAGE = 11312,
    };

    CDVDSettingSheet();
    ~CDVDSettingSheet() override;

    // Takes the DVD model (once), then builds the pages.
    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;

    CDVDModel* DvdModel() const { return m_pModel.Get(); }

private:
    IxView* NewPage(int id) override;
    void SheetAttached() override;
    void SheetDetached() override;
    void ShowPage(int id);
    void SetDeckLine(BOOL on);

    IxRef<CDVDModel> m_pModel;
};

// The menu page (3300): which language to set.
class CDVDSettingMainPage : public IxView {
public:
    int OnCreate(const IxElementParams* params) override;
};
