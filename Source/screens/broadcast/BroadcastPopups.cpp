/*
 * Draws and drives the broadcast screens' popups. CSearchProgress turns each search report into a
 * bar width, keeping the band's plan or the channel total between reports. CBroadcastSearchPopup
 * feeds it from the model's notices while it is attached, and paints that width of its bar picture
 * inside kBar. CBroadcastMessagePopup builds one of three messages from a table indexed by its
 * kind. It answers its buttons by queuing an action and asking for its layer to be popped, and
 * does the same on its own timer when a time-out was given.
 */
#include "Source/screens/broadcast/BroadcastPopups.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"

#include <new>

// ---------------------------------------------------------------------------
// CSearchProgress

int CSearchProgress::RadioReport(int start, int lowest, int highest, int step, int reached)
{
    int done = 0;
    if (start != m_nStart) {
        // A new search: its first report counts as no step done.
        m_nStart = start;
        m_nLowest = lowest;
        m_nHighest = highest;
        m_nStep = step;
        // The number of steps across the whole band: lowest 8750, highest 10800 and step 10 give
        // 205.
        m_nTotal = highest == lowest || step <= 0 ? 1 : (highest - lowest) / step;
    } else if (reached == m_nStart) {
        done = m_nTotal; // round the band and back where it began
    } else if (reached == 0 || m_nStep <= 0) {
        done = 0;
    } else if (reached > m_nStart) {
        // The search moved upward from the start: start 9000, reached 9500 and step 10 give 50
        // steps, a width of 374 / 205 * 50 = 91.
        done = (reached - m_nStart) / m_nStep;
    } else {
        // The search wrapped past the highest frequency to the lowest: start 9000 and reached 8800
        // give (1800 + 50) / 10 = 185 steps, a width of 337.
        done = ((m_nHighest - m_nStart) + (reached - m_nLowest)) / m_nStep;
    }
    return Width(done);
}

int CSearchProgress::ChannelReport(int done, int total)
{
    // Only the first total is taken. While a total of at least one is held, any later total is
    // ignored.
    if (m_nTotal < 1)
        m_nTotal = total;
    return Width(done);
}

int CSearchProgress::Width(int done)
{
    // With no total there is nothing to divide by, so the last width stands.
    if (m_nTotal < 1)
        return m_nWidth;
    if (done < 0)
        done = 0;
    // A done count at or past the total fills the bar. Otherwise the share is scaled in float and
    // truncated: 3 of 12 channels gives 374 / 12 * 3 = 93.5, so 93.
    m_nWidth = done >= m_nTotal
        ? kBarWidth
        : static_cast<int>((static_cast<float>(kBarWidth) / static_cast<float>(m_nTotal)) * static_cast<float>(done));
    return m_nWidth;
}

// ---------------------------------------------------------------------------
// CBroadcastSearchPopup

CBroadcastSearchPopup::CBroadcastSearchPopup(int mode, RadioModel* model, int startFrequency)
    : m_nMode(mode), m_pModel(IxRef<RadioModel>::Share(model)), m_nStart(startFrequency)
{
    // Subscribes to the model's id; m_listen delivers the reports from attach to detach.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CBroadcastSearchPopup::~CBroadcastSearchPopup() = default;

int CBroadcastSearchPopup::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    BcAddPicture(this, 0, BcBox(0, 0, Width(), Height()),
                 BcPicture(u"\\NAND\\Wren\\Images\\Radio\\Radio_search_bg.bmp", 1));
    BcAddPicture(this, 0, BcBox(9, 349, 642, 124), BcPicture(u"\\NAND\\Wren\\Images\\DMB_DAB\\auto_search_bg.bmp", 1));
    // The cancel button's id depends on the mode, so that the radio screen or the DMB and DAB
    // screen handles the cancel.
    BcAddButton(this, m_nMode == 0 ? BTN_RADIO_SCANSTOP : BTN_BROADCAST_SCANCANCEL, BcBox(477, 385, 135, 53),
                BcPicture(u"\\NAND\\Wren\\Images\\DMB_DAB\\search_cancel_all.bmp", 2));
    // The bar picture is kept instead of being added as a child, because Draw paints only part of
    // it.
    m_pBar = IxRef<IxImage>::Adopt(BcPicture(u"\\NAND\\Wren\\Images\\DMB_DAB\\search_timebar.bmp", 1));
    return result;
}

LRESULT CBroadcastSearchPopup::OnEvent(int code, LPARAM param)
{
    // The listening state is read before Follow. This way the bar is seeded only on the attach
    // that starts listening, and not again while the popup is already listening.
    const BOOL was = m_listen.IsListening();
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED && m_pModel && !was && m_listen.IsListening()) {
        // The radio seeds with its own start frequency, which counts as a new start: it records
        // the band and leaves the bar empty. DMB and DAB seed from the scan's counts so far.
        if (m_nMode == 0)
            UpdateProgress(m_nStart);
        else
            UpdateProgress(m_pModel->Scan().GetScanSearched(), m_pModel->Scan().GetScanTotal());
    }
    return IxView::OnEvent(code, param);
}

int CBroadcastSearchPopup::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_nMode == 0 && m_pModel && code == m_pModel->GetModelId() && kind == RN_BSMCANDIDATE)
        UpdateProgress(static_cast<int>(param));
    // DMB and DAB: the scan's channel total, then the channels searched.
    // The total is the scan's own while none is known: the popup may have
    // come after the scan's first report, before the scan had begun.
    if (m_nMode != 0 && m_pModel && code == m_pModel->GetModelId()) {
        if (kind == RN_SCANCOUNT)
            UpdateProgress(0, static_cast<int>(param));
        else if (kind == RN_SCANFOUND)
            UpdateProgress(static_cast<int>(param), m_pModel->Scan().GetScanTotal());
    }
    // The model's notices go on to the screens.
    return 0;
}

void CBroadcastSearchPopup::UpdateProgress(int value, int total)
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // With no band, the radio's progress stays as it was, but the bar's place is still repainted.
    if (m_nMode == 0 && band)
        m_progress.RadioReport(m_nStart, band->first, band->last, band->step, value);
    else if (m_nMode != 0)
        m_progress.ChannelReport(value, total);
    // The bar's place is painted again (a shorter bar than before too).
    InvalidateArea(&kBar, IXINV_UPDATE);
    MarkUpdate();
}

void CBroadcastSearchPopup::Draw(IxPaintRecord* record)
{
    // The children are drawn first, so the bar lies over the background pictures.
    IxView::Draw(record);
    const int width = m_progress.GetWidth();
    if (!record || !m_pBar || width <= 0)
        return;
    // The bar picture is drawn into the left width pixels of kBar: a width of 91 covers x 63 to
    // 154.
    const RECT bar{kBar.left, kBar.top, kBar.left + width, kBar.bottom};
    m_pBar->Draw(record->dc, bar, &record->clip);
}

// ---------------------------------------------------------------------------
// CBroadcastMessagePopup

namespace {

struct MessageLook {
    const WCHAR* background;
    const WCHAR* lines[2];
    int top; // of the first line
};

const MessageLook kLooks[] = {
    {u"\\NAND\\Wren\\Images\\Bluetooth\\biginfo_popup.bmp", {u"검색된 채널이 없습니다.", nullptr}, 201},
    {u"\\NAND\\Wren\\Images\\Bluetooth\\question_popup.bmp",
     {u"검색된 채널이 없습니다. 재검색 하시겠습니까?", nullptr},
     201},
    {u"\\NAND\\Wren\\Images\\Bluetooth\\biginfo_popup.bmp",
     {u"수신 감도가 좋지 않아 모듈을 초기화 합니다.", u"잠시만 기다려 주십시요."},
     181},
};
constexpr const WCHAR* kOkPicture = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_all.bmp";
constexpr const WCHAR* kCancelPicture = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_cancel_btn_all.bmp";

} // namespace

CBroadcastMessagePopup::CBroadcastMessagePopup(int kind, int timeoutMs)
    : m_nKind(kind), m_nTimeout(timeoutMs), m_listen{{BCA_POPUPOK, AEV_DEFAULT}, {BCA_POPUPCANCEL, AEV_DEFAULT}}
{
}

CBroadcastMessagePopup::~CBroadcastMessagePopup() = default;

int CBroadcastMessagePopup::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    // Any kind outside 1 to 3 keeps the plain view, with no picture, text or button, because
    // kLooks holds only three looks, found at kind - 1.
    if (m_nKind < NoChannel || m_nKind > Reset)
        return result;
    const MessageLook& look = kLooks[m_nKind - 1];
    BcAddPicture(this, 0, BcBox(138, 83, 524, 314), BcPicture(look.background, 1));
    // Lines are 40 pixels apart, starting at the look's top and stopping at the first null line.
    // The reset message's two lines sit at 181 and 221; the single-line messages sit at 201.
    for (int i = 0; i < 2 && look.lines[i]; ++i)
        BcAddLabel(this, 0, BcBox(158, look.top + 40 * i, 485, 30), IXF_VCENTER | IXF_HCENTER, bcfont::FONT_LISTTITLE,
                   look.lines[i]);
    // The reset message gets no button, so it goes away only through its time-out or through its
    // screen.
    if (m_nKind == NoChannel) {
        BcAddButton(this, BCA_POPUPOK, BcBox(278, 338, 245, 52), BcPicture(kOkPicture, 2));
    } else if (m_nKind == SearchAgain) {
        BcAddButton(this, BCA_POPUPOK, BcBox(148, 338, 245, 52), BcPicture(kOkPicture, 2));
        BcAddButton(this, BCA_POPUPCANCEL, BcBox(408, 338, 245, 52), BcPicture(kCancelPicture, 2));
    }
    return result;
}

LRESULT CBroadcastMessagePopup::OnEvent(int code, LPARAM param)
{
    const BOOL was = m_listen.IsListening();
    m_listen.Follow(this, code);
    // The timer starts on the first attach, and only when a time-out was given; a time-out of 0
    // leaves the popup up.
    if (code == IXEV_ATTACHED && !was) {
        if (m_nTimeout > 0)
            SetElementTimer(this, IxTimerId(&m_nTimeout), m_nTimeout);
    } else if (code == IXEV_DETACHED) {
        KillElementTimer(this, IxTimerId(&m_nTimeout));
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == IxTimerId(&m_nTimeout)) {
        KillElementTimer(this, IxTimerId(&m_nTimeout));
        // On time-out the popup queues its own id with AEV_COMPLETE and then asks for its layer's
        // removal; the timer event goes no further.
        PushGlobalAction(GetId(), AEV_COMPLETE, 0);
        Close();
        return 1;
    }
    return IxView::OnEvent(code, param);
}

int CBroadcastMessagePopup::ActionIsInvoked(int code, int, LPARAM)
{
    if (code == BCA_POPUPOK) {
        // OK queues the popup's own id, so the owner can tell which popup was accepted. Cancel
        // queues BCA_POPUPDECLINED instead, with no id of the popup.
        PushGlobalAction(GetId(), AEV_DEFAULT, 0);
        Close();
    } else if (code == BCA_POPUPCANCEL) {
        PushGlobalAction(BCA_POPUPDECLINED, AEV_DEFAULT, 0);
        Close();
    }
    return 0;
}

void CBroadcastMessagePopup::Close()
{
    // PopLayerLater takes the popup's id, so the popup has to have been pushed as a layer under
    // that id.
    PopLayerLater(GetId());
}
