/*
 * Builds the DVD settings screen on the shared setting-sheet base. It lists the four page ids,
 * names the button actions it listens for, and creates either the menu page or a language page on
 * demand through NewPage. The DVD model is fetched on the first OnCreate and handed as a plain
 * pointer to each language page, so it must be held before the pages are built. Attaching and
 * detaching the sheet raise and drop the deck line through that model. Each default action the
 * sheet hears switches the active page.
 */
#include "Source/screens/settings/DVDSettingSheet.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/settings/DVDLanguagePage.h"
#include "Source/screens/settings/SettingParts.h"

#include <new>
#include <vector>

namespace {

// NewPage builds the main page for the first id and maps each of the other three to a language
// kind through LanguageKindOfPage.
constexpr int kDvdSettingPageIds[] = {SID_MENUPAGE, DVDL_PAGE_MENU, DVDL_PAGE_SUBTITLE, DVDL_PAGE_AUDIO};

// Each id is registered with the default event kind only; ActionIsInvoked drops every other kind
// as well.
std::vector<DWORD> DvdSettingHeardActions()
{
    std::vector<DWORD> heard;
    for (int code : {static_cast<int>(SID_PAGEBACK), static_cast<int>(CDVDSettingSheet::ID_MENU_LANGUAGE),
                     static_cast<int>(CDVDSettingSheet::ID_SUBTITLE_LANGUAGE),
                     static_cast<int>(CDVDSettingSheet::ID_AUDIO_LANGUAGE)})
        heard.push_back(IxActionWord(code, AEV_DEFAULT));
    return heard;
}

// The three menu buttons share this size and sit side by side at x 148, 316 and 484, so each one
// begins exactly where the previous one ends.
constexpr int kMenuButtonWidth = 168;
constexpr int kMenuButtonHeight = 231;
constexpr int kMenuButtonFrames = 4; // normal, pressed, disabled, selected

} // namespace

CDVDSettingSheet::CDVDSettingSheet() : CSettingSheet(kDvdSettingPageIds, DvdSettingHeardActions(), FALSE) {}

CDVDSettingSheet::~CDVDSettingSheet() = default;

int CDVDSettingSheet::OnCreate(const IxElementParams* params)
{
    // Only the first OnCreate fetches the model. Later shows keep the one already held, so pages
    // built afterwards get the same model.
    if (!m_pModel)
        m_pModel = IxRef<CDVDModel>::Adopt(GetDVDModel());
    return CSettingSheet::OnCreate(params);
}

IxView* CDVDSettingSheet::NewPage(int id)
{
    if (id == SID_MENUPAGE)
        return new (std::nothrow) CDVDSettingMainPage;
    // Any id other than the menu page's becomes a language page; an id that is none of the three
    // gives the menu kind. With nothrow, a failed allocation yields null instead of throwing.
    return new (std::nothrow) CDVDLanguagePage(LanguageKindOfPage(id), m_pModel.Get());
}

void CDVDSettingSheet::SetDeckLine(BOOL on)
{
    // Without a model the deck line is left alone; with one, 1 raises it and 0 drops it.
    if (m_pModel)
        m_pModel->SendCommand(static_cast<int>(devices::DvdOperation::DeckLine), on ? 1 : 0);
}

void CDVDSettingSheet::SheetAttached()
{
    SetDeckLine(TRUE);
}

void CDVDSettingSheet::SheetDetached()
{
    SetDeckLine(FALSE);
}

void CDVDSettingSheet::ShowPage(int id)
{
    // Asking for the page already shown returns early, so no redraw is marked.
    if (GetActivePageId() == id)
        return;
    // A redraw is marked only when the switch succeeded.
    if (SetActivePageById(id, 0, 0))
        MarkUpdate();
}

int CDVDSettingSheet::ActionIsInvoked(int code, int kind, LPARAM)
{
    // Only default-kind actions switch pages, and the return value is 0 in every case.
    if (kind != AEV_DEFAULT)
        return 0;
    switch (code) {
    case SID_PAGEBACK:
        ShowPage(SID_MENUPAGE);
        break;
    case ID_MENU_LANGUAGE:
        ShowPage(DVDL_PAGE_MENU);
        break;
    case ID_SUBTITLE_LANGUAGE:
        ShowPage(DVDL_PAGE_SUBTITLE);
        break;
    case ID_AUDIO_LANGUAGE:
        ShowPage(DVDL_PAGE_AUDIO);
        break;
    default:
        break;
    }
    return 0;
}

int CDVDSettingMainPage::OnCreate(const IxElementParams* params)
{
    // The base view is created first so children can be added to it; its result becomes this
    // method's return value.
    const int result = IxView::OnCreate(params);
    FillPage(this);
    AddPageFrame(this, u"audioset_sub_bg.bmp", u"dvdset_title_bg.bmp", SID_BACK);
    const struct {
        int id;
        int x;
        const WCHAR* picture;
    } buttons[] = {
        {CDVDSettingSheet::ID_MENU_LANGUAGE, 148, u"menulang_all.bmp"},
        {CDVDSettingSheet::ID_SUBTITLE_LANGUAGE, 316, u"captionlang_all.bmp"},
        {CDVDSettingSheet::ID_AUDIO_LANGUAGE, 484, u"voicelang_all.bmp"},
    };
    for (const auto& button : buttons)
        AddStateButton(this, button.id, Box(button.x, 156, kMenuButtonWidth, kMenuButtonHeight),
                       SettingPicture(button.picture, kMenuButtonFrames));
    return result;
}
