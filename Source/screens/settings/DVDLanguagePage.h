// The DVD settings' language pages: eight buttons choose the language of
// the disc menu, the subtitles or the audio (seven languages and "other",
// which opens the code page); the code page takes the language's
// four-digit code (the two letters of its ISO 639 code as their decimal
// ASCII values: English "EN" is 6978) and sends every language index the
// code table gives for it. Every choice goes to the deck at once through
// the DVD model; the pages keep nothing themselves.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/settings/SettingLink.h"
#include "platform/base/Types.h"

#include <string>

class CDVDModel;

// The deck's language selectors, as the DVD model's language operations
// take them.
enum class DvdLanguageKind : int {
    Audio = 0,
    Subtitle = 1,
    Menu = 2,
};

// The ids of the language and code pages' elements.
enum : int {
    DVDL_PAGE_MENU = 11370, // the language pages: menu, subtitle, audio
    DVDL_PAGE_SUBTITLE = 11371,
    DVDL_PAGE_AUDIO = 11372,
    DVDL_CODE_MENU = FID_DVD_MENUCODE, // the code pages: menu, subtitle, audio
    DVDL_CODE_SUBTITLE = FID_DVD_SUBTITLECODE,
    DVDL_CODE_AUDIO = FID_DVD_AUDIOCODE,
    DVDL_BUTTON_FIRST = 11323, // 11323 ... 11329: the seven languages
    DVDL_BUTTON_OTHER = 11330, // "other": the code page
    DVDL_BUTTON_COUNT = 8,
    DVDL_DIGIT_FIRST = 11340, // 11340 ... 11349: the digit keys 0 ... 9
    DVDL_CONFIRM = 11350,
    DVDL_REENTER = 11351,
    DVDL_FIELD_FIRST = 11360, // 11360 ... 11363: the four digit fields
    DVDL_FIELD_COUNT = 4,
};

// The language kind of a language page's id (menu for an id that is none).
DvdLanguageKind LanguageKindOfPage(int pageId);

class CDVDLanguagePage : public IxView {
public:
    // model: the sheet's DVD model (it outlives the page; null: nothing
    // is sent).
    CDVDLanguagePage(DvdLanguageKind kind, CDVDModel* model);

    // Attach: listens for its buttons and the model's language reports,
    // clears every button's state and asks the deck for its language;
    // detach: stops listening.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;
    int OnCreate(const IxElementParams* params) override;

    // The button (index 0 ... 7) that shows the deck's language index: one
    // of the seven, else "other".
    static int ButtonOfIndex(int index);
    // The deck's language index of a button (index 0 ... 6); -1 for
    // "other".
    static int IndexOfButton(int button);

private:
    void OpenCodePage();

    DvdLanguageKind m_kind;
    CDVDModel* m_pModel;
    CSettingLink m_link;
};

class CDVDLanguageCodePage : public IxView {
public:
    CDVDLanguageCodePage(DvdLanguageKind kind, CDVDModel* model);

    // Attach: listens for its keys; detach: stops listening.
    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM value) override;
    int OnCreate(const IxElementParams* params) override;

    // The digits entered (at most four).
    const std::u16string& Digits() const { return m_digits; }

private:
    void ShowDigits();
    void Confirm();

    DvdLanguageKind m_kind;
    CDVDModel* m_pModel;
    std::u16string m_digits;
    CSettingLink m_link;
};
