/*
 * The DAB screen's panel, its two pages and the control bar they share. The panel makes an info
 * page (video mode 1) and a video page (video mode 0), adds the ones it could make, and picks the
 * one matching the model's video mode when it is created or attached. Key and preset actions heard
 * by the panel are turned into global actions, and the panel answers those itself by switching
 * pages with a short picture blank. Each page sets the model's video mode when attached and shows
 * the channel's place in the band, and the video page also answers the idle-bar actions.
 */
#include "Source/screens/broadcast/DABPanel.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastChannelBar.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"
#include "Source/ui/PopupParts.h"

#include <new>

namespace {

constexpr COLORREF kColourKey = 0xF800F8;
constexpr COLORREF kStandIn = 0x080000;
// The dynamic text: 3 s before it moves, a step every 100 ms.
constexpr int kTextParams[3] = {70, 2, 0};

constexpr int kPanelHeard[] = {BDA_DABFULL,    BDA_DABBASIC, BCK_FREQUP,  BCK_FREQDOWN, BCK_NEXTPRESET,
                               BCK_PREVPRESET, BCK_SCAN,     BCK_PRESET1, BCK_SEEKUP,   BCK_SEEKDOWN};
constexpr int kPageSubscribed[] = {FID_DMB, FID_BLUETOOTH};
constexpr int kVideoHeard[] = {BDA_DABIDLERESTART, BDA_DABIDLERELEASE, BDA_DABIDLEHOLD};

// A null page from a failed allocation passes straight through, and the caller leaves it out.
template <class T> T* MakePage(T* page, int id)
{
    if (!page)
        return nullptr;
    // Every page covers the whole 800 by 480 screen.
    IxElementParams params = PlaceElement(id, BcBox(0, 0, 800, 480), 0);
    page->Create(&params);
    return page;
}

} // namespace

// ---------------------------------------------------------------------------
// CDABControlBar

CDABControlBar::CDABControlBar(RadioModel* model) : m_pModel(model) {}

int CDABControlBar::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    BcAddBroadcastTitle(this, u"dab_title_bg.bmp", BDA_DABBASIC, u"title_basic_all.bmp");
    BcAddBroadcastColumn(this, FID_DMB, u"broad_dmb_btn_all.bmp");
    // A failed allocation of the channel bar reaches BcPlace as null.
    BcPlace(this, new (std::nothrow) CBroadcastChannelBar(FALSE, m_pModel), 0, BcBox(394, 81, 261, 391));
    return result;
}

// ---------------------------------------------------------------------------
// CDABPage

CDABPage::CDABPage(RadioModel* model, int mode) : CBroadcastVideoPanel(model, kIdleMs), m_pDab(model), m_nMode(mode)
{
    // These two screens' actions are subscribed here; ActionIsInvoked darkens the picture when
    // they arrive.
    for (int id : kPageSubscribed)
        m_listen.Subscribe(id);
}

CDABPage::~CDABPage()
{
    // Stops listening before the page goes, in case it was never detached.
    Detach();
}

int CDABPage::OnCreate(const IxElementParams* params)
{
    const int result = CBroadcastVideoPanel::OnCreate(params);
    // Both pictures are plain 10 by 10 colour images.
    SetPictures(new (std::nothrow) IxColorImage(kColourKey, 10, 10), new (std::nothrow) IxColorImage(kStandIn, 10, 10));
    return result;
}

void CDABPage::Attach()
{
    // With no kernel, or while already listening, nothing happens, so a repeated attach does not
    // set the video mode again.
    if (!IxGetKernel() || m_listen.IsListening())
        return;
    m_listen.Listen(this, TRUE);
    // The second argument is TRUE only for the video page (mode 0).
    if (m_pDab)
        m_pDab->Video().SetVideoMode(m_nMode, m_nMode == 0);
    ShowPosition();
}

void CDABPage::Detach()
{
    m_listen.Listen(this, FALSE);
}

LRESULT CDABPage::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Attach();
        break;
    case IXEV_PAUSED:
        // Showing the page again refreshes the position, because the channel may have changed
        // meanwhile.
        ShowPosition();
        break;
    case IXEV_DETACHED:
        Detach();
        break;
    default:
        break;
    }
    return CBroadcastVideoPanel::OnEvent(code, param);
}

int CDABPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Hidden with no end (-1) and repainted at once, so the picture is dark before the other
    // screen draws.
    if (code == FID_DMB || code == FID_BLUETOOTH) {
        // Another screen starts: the picture goes dark at once.
        if (m_pDab)
            m_pDab->Video().HideVideoFor(-1, FALSE);
        InvalidateArea(nullptr, IXINV_UPDATE);
        RepaintNow(FALSE);
        return 0;
    }
    return CBroadcastVideoPanel::ActionIsInvoked(code, kind, param);
}

void CDABPage::ShowPosition()
{
    const RadioBand* band = m_pDab ? m_pDab->GetBand() : nullptr;
    IxString text;
    // A channel outside the plan shows an empty position. For example, first 100, step 10, current
    // 130 and last 200 give (130 - 100) / 10 + 1 = 4 and (200 - 100) / 10 + 1 = 11, shown as
    // "4/11".
    if (band && band->InPlan(band->current))
        text = FormatText("%d/%d", (band->current - band->first) / band->step + 1,
                          (band->last - band->first) / band->step + 1);
    SetChildText(this, BDC_POSITION, text, TRUE);
}

// ---------------------------------------------------------------------------
// CDABInfoPage

CDABInfoPage::CDABInfoPage(RadioModel* model) : CDABPage(model, 1) {}

int CDABInfoPage::OnCreate(const IxElementParams* params)
{
    const int result = CDABPage::OnCreate(params);
    BcAddBroadcastTitle(this, u"dab_title_bg.bmp", BDA_DABFULL, u"title_full_all.bmp");
    BcAddBroadcastColumn(this, FID_DMB, u"broad_dmb_btn_all.bmp");
    BcAddPicture(this, 0, BcBox(0, 386, 661, 94), BcBroadcastPicture(u"DabBottom.bmp", 1));
    if (auto* text
        = new (std::nothrow) IxMarqueeText(kTextDelayMs, kTextStepMs, kTextParams[0], kTextParams[1], kTextParams[2])) {
        IxElementParams place = PlaceElement(BDC_DABTEXT, BcBox(25, 396, 610, 66), IXF_VCENTER);
        text->Create(&place);
        text->SetProperty(IXP_FONT, PopupFont(bcfont::FONT_LISTROW));
        // If allocation fails, the page has no text line and ShowText has nothing to fill.
        AddChild(text);
    }
    BcPlace(this, new (std::nothrow) CBroadcastChannelBar(TRUE, Model()), 0, BcBox(408, 75, 253, 311));
    return result;
}

void CDABInfoPage::Attach()
{
    CDABPage::Attach();
    // The text is refreshed from the model on each attach.
    ShowText(FALSE);
}

void CDABInfoPage::ShowText(BOOL clear)
{
    // Clearing, or having no model, gives an empty text.
    SetChildText(this, BDC_DABTEXT, clear || !Model() ? IxString() : Model()->Reception().GetText1(), TRUE);
}

// ---------------------------------------------------------------------------
// CDABVideoPage

CDABVideoPage::CDABVideoPage(RadioModel* model) : CDABPage(model, 0)
{
    // The idle actions are added to the listen scope the base page subscribes with, so they are
    // heard from attach to detach.
    for (int id : kVideoHeard)
        Listening().Hear(id, 0);
}

CDABVideoPage::~CDABVideoPage()
{
    Detach();
}

int CDABVideoPage::OnCreate(const IxElementParams* params)
{
    const int result = CDABPage::OnCreate(params);
    // The control bar covers the whole page.
    BcPlace(this, new (std::nothrow) CDABControlBar(Model()), BDC_CONTROLBAR, BcBox(0, 0, Width(), Height()));
    return result;
}

int CDABVideoPage::ActionIsInvoked(int code, int kind, LPARAM param)
{
    switch (code) {
    case BDA_DABIDLERESTART:
        RestartTimer();
        return 0;
    case BDA_DABIDLERELEASE:
        ReleaseControls();
        return 0;
    case BDA_DABIDLEHOLD:
        // Holds the idle timer while the picture is missing or a scan runs; the screen pushes this
        // action.
        HoldTimer(1);
        return 0;
    default:
        return CDABPage::ActionIsInvoked(code, kind, param);
    }
}

// ---------------------------------------------------------------------------
// CDABPanel

CDABPanel::CDABPanel(RadioModel* model) : m_pModel(IxRef<RadioModel>::Share(model))
{
    // Heard with kind 0; the scan button is subscribed as well, so its answer below is taken into
    // account.
    for (int id : kPanelHeard)
        m_listen.Hear(id, 0);
    m_listen.Subscribe(BTN_BROADCAST_SCAN);
}

CDABPanel::~CDABPanel()
{
    Detach();
}

int CDABPanel::OnCreate(const IxElementParams* params)
{
    const int result = IxFrameView::OnCreate(params);
    m_pInfo = MakePage(new (std::nothrow) CDABInfoPage(m_pModel), BDC_DABINFOPAGE);
    m_pVideo = MakePage(new (std::nothrow) CDABVideoPage(m_pModel), BDC_DABVIDEOPAGE);
    // A page that could not be made is left out; the other page still works.
    for (IxElement* page : {static_cast<IxElement*>(m_pInfo), static_cast<IxElement*>(m_pVideo)})
        if (page)
            AddPage(page);
    ShowPageOfMode();
    return result;
}

void CDABPanel::ShowPageOfMode()
{
    // No model counts as the video page; any nonzero mode picks the info page.
    const BOOL info = m_pModel && m_pModel->Video().GetVideoMode() != 0;
    SetActivePageById(info ? BDC_DABINFOPAGE : BDC_DABVIDEOPAGE, 0, 0);
}

void CDABPanel::ShowPage(int id)
{
    // A short blank hides the switch, and the model shows the picture again itself.
    if (m_pModel)
        m_pModel->Video().HideVideoFor(kPageBlankMs, TRUE);
    SetActivePageById(id, 0, 0);
    InvalidateArea(nullptr, IXINV_UPDATE);
}

void CDABPanel::Attach()
{
    // Same guard as the pages: attaching twice neither listens twice nor changes the page.
    if (!IxGetKernel() || m_listen.IsListening())
        return;
    m_listen.Listen(this, TRUE);
    ShowPageOfMode();
}

void CDABPanel::Detach()
{
    m_listen.Listen(this, FALSE);
}

LRESULT CDABPanel::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        Detach();
    return IxFrameView::OnEvent(code, param);
}

int CDABPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // While the reset notice is up, or with no model, every action is swallowed.
    if (IsLayerShown(BCM_RESET) || !m_pModel)
        return 0;
    const BOOL scanning = m_pModel->IsScanning();
    const BOOL waiting = IsLayerShown(BCC_WAIT);
    // A nonzero step marks a channel step key; it acts on a short end or each hold repeat and
    // restarts the idle timer, never during a scan.
    if (const int step = BcChannelStep(code)) {
        if ((kind == AEV_SHORTEND || kind == AEV_HOLDREPEAT) && !scanning) {
            PushGlobalAction(step, AEV_DEFAULT, 0);
            PushGlobalAction(BDA_DABIDLERESTART, AEV_DEFAULT, 0);
        }
        return 0;
    }
    switch (code) {
    case BCK_PRESET1:
        // Toggles the page: from the info page BDA_DABFULL, which shows the video page, else
        // BDA_DABBASIC, which shows the info page. No toggle while scanning or while the wait
        // animation is up.
        if ((kind == AEV_SHORTEND || kind == AEV_LONGEND) && !scanning && !waiting)
            PushGlobalAction(GetActivePage() == m_pInfo ? BDA_DABFULL : BDA_DABBASIC, AEV_DEFAULT, 0);
        return 0;
    case BDA_DABFULL:
    case BDA_DABBASIC:
        if (kind == AEV_DEFAULT)
            ShowPage(code == BDA_DABFULL ? BDC_DABVIDEOPAGE : BDC_DABINFOPAGE);
        return 0;
    case BCK_SCAN:
        // A held scan key toggles: it cancels a running scan, else starts one, after any
        // no-channel or search-again popup has been closed; the idle timer restarts only when a
        // scan starts.
        if (kind == AEV_HOLDSTART && !waiting) {
            for (int popup : {int{BCM_NOCHANNEL}, int{BCM_SEARCHAGAIN}})
                if (IsLayerShown(popup))
                    PopLayer(popup);
            PushGlobalAction(scanning ? BTN_BROADCAST_SCANCANCEL : BTN_BROADCAST_SCAN, AEV_DEFAULT, 0);
            if (!scanning)
                PushGlobalAction(BDA_DABIDLERESTART, AEV_DEFAULT, 0);
        }
        return 0;
    case BTN_BROADCAST_SCAN:
        // The scan button's answer is 1 only while the wait animation is up.
        return waiting ? 1 : 0;
    default:
        return IxFrameView::ActionIsInvoked(code, kind, param);
    }
}
