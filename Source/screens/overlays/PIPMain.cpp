#include "Source/screens/overlays/PIPMain.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPCodes.h"

#include <new>

namespace {

constexpr int kPageOrder[] = {
    FID_AVOFF,      FID_MOVIE,      FID_MUSIC,     FID_FM,        FID_AM,   FID_DMB,
    FID_DAB,        FID_DVD,        PIPP_DVDVIDEO, PIPP_VCD,      PIPP_CD,  PIPP_DATAMUSIC,
    PIPP_DATAMOVIE, PIPP_DATAPHOTO, FID_AUX,       FID_BLUETOOTH, FID_IPOD,
};

// "Main Off": its box, its font (the table's first row) and its scroll.
constexpr RECT kMainOffBox{100, (PIP_HEIGHT - 15) / 2, 200, (PIP_HEIGHT - 15) / 2 + 15};
constexpr int kMainOffFont = 0;
constexpr int kMainOffDelayMs = 1000;
constexpr int kMainOffStepMs = 1000;
constexpr int kMainOffGap = 30;
constexpr int kMainOffStep = 10;

IxElementParams PipMainPageParams(int id)
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, id, IXF_CREATEONACTIVATE);
    return params;
}

} // namespace

int CPIPAVOffView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    SetBackground(new (std::nothrow) IxColorImage(kBackground, Width(), Height()));
    if (auto* text = new (std::nothrow) IxMarqueeText(kMainOffDelayMs, kMainOffStepMs, kMainOffGap, kMainOffStep, 0)) {
        IxElementParams place{};
        place.Clear();
        place.Set(kMainOffBox.left, kMainOffBox.top, kMainOffBox.right - kMainOffBox.left,
                  kMainOffBox.bottom - kMainOffBox.top, 0, IXF_VCENTER);
        text->Create(&place);
        text->SetProperty(IXP_FONT, kMainOffFont);
        text->SetText(u"Main Off", 8);
        AddChild(text);
    }
    return r;
}

CPIPMain::CPIPMain(std::span<const CScreenTable> pages) : COverlaySheet(0), m_pages(pages) {}

std::span<const int> CPIPMain::PageOrder()
{
    return kPageOrder;
}

IxElement* CPIPMain::MakePage(int id) const
{
    IxElementParams params = PipMainPageParams(id);
    if (id == FID_AVOFF) {
        auto* page = new (std::nothrow) CPIPAVOffView;
        if (page)
            page->Create(&params);
        return page;
    }
    for (CScreenTable table : m_pages)
        for (const CScreenEntry& row : table)
            if (row.nView == id && row.pfnNew)
                return row.pfnNew(params);
    return nullptr;
}

int CPIPMain::OnCreate(const IxElementParams* params)
{
    const int r = COverlaySheet::OnCreate(params);
    // A page that cannot be made is left out; its id then keeps the page
    // that was shown.
    for (int id : kPageOrder)
        if (IxElement* page = MakePage(id))
            AddPage(page);
    return r;
}

BOOL CPIPMain::AcceptsPage(int, int, int) const
{
    return TRUE;
}

void CPIPMain::SetSuppressed(BOOL on)
{
    if ((on != FALSE) == IsSuppressed())
        return;
    COverlaySheet::SetSuppressed(on);
    // Free again, the layer takes no page yet: the map is only asked for,
    // and the main screen still holding the picture would take it back
    // from the page as it goes.
    if (on && GetPage()) {
        m_nParkedPage = GetPage();
        SetActivePage(nullptr, TRUE, TRUE);
    }
}

void CPIPMain::SetPage(int at, int page, int extra)
{
    // Only 0 clears the page: an id without a page keeps the one shown, or
    // the one parked.
    BOOL own = page == 0;
    for (IxListNode* node = Pages().Head(); node && !own; node = node->m_pNext)
        own = FromNode(node)->GetId() == page;
    const int kept = GetPage() ? GetPage() : m_nParkedPage;
    const int chosen = own ? page : kept;
    if (IsSuppressed()) {
        m_nParkedPage = chosen;
        return;
    }
    m_nParkedPage = 0;
    COverlaySheet::SetPage(at, chosen ? chosen : page, extra);
}
