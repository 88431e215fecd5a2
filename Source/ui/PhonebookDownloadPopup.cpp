/*
 * Draws the download popup on top of CPopupCore. OnCreate sets the backdrop, the bar picture (or a
 * colour fill) and the Cancel button. Each pause of the frame restarts a step timer of m_nPeriod
 * ms. Each tick advances m_nStep through SetStep, which turns it into m_nWidth with BarWidth and
 * repaints. Draw then paints that much of the bar over the core's drawing, and the core answers
 * Cancel and the time-out.
 */
#include "Source/ui/PhonebookDownloadPopup.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PopupParts.h"

const WCHAR CPhonebookDownloadPopup::kBackgroundImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\pdown_popup.bmp";
const WCHAR CPhonebookDownloadPopup::kBarImage[] = u"\\NAND\\Wren\\Images\\Bluetooth\\phone_down.bmp";

namespace {

constexpr DWORD kPhonebookDownloadPopupButtonFlags = IXF_HCENTER | IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT;
constexpr WCHAR kPhonebookDownloadPopupCancelCaption[] = u"취소";
constexpr int kCancelX = 140;
// The bar's colour where its picture is missing.
constexpr COLORREF kPhonebookDownloadPopupBarFill = RGB(64, 160, 255);
// The last step of a round shows the whole bar; the others grow by 433/99.
constexpr int kLastOfRound = 99;
constexpr double kPixelsPerStep = 4.3737373;

} // namespace

// A negative period is stored as 0, which keeps the step timer off.
CPhonebookDownloadPopup::CPhonebookDownloadPopup(int periodMs)
    : CPopupCore(0, PopupNotices::NotClosed), m_nPeriod(periodMs > 0 ? periodMs : 0)
{
    m_dwFlags |= IXF_HITCLIENT;
}

CPhonebookDownloadPopup::~CPhonebookDownloadPopup() {}

int CPhonebookDownloadPopup::OnCreate(const IxElementParams*)
{
    IxImage* image = PopupPictureExists(kBackgroundImage) ? new IxBitmapImage(kBackgroundImage, IXLM_NOW) : nullptr;
    SetBackground(new CPopupBackdrop(kPopupFill, image));
    // Without its picture, the bar is a colour image the full size of the bar box, so Draw still
    // has an image to cut.
    if (PopupPictureExists(kBarImage))
        m_pBar = IxMakeRef<IxBitmapImage>(kBarImage, IXLM_NOW);
    else
        m_pBar = IxMakeRef<IxColorImage>(kPhonebookDownloadPopupBarFill, kFullWidth, kBarBox.bottom - kBarBox.top);
    const int top = CMessagePopup::kButtonY;
    AddPopupButton(this, BTN_POPUP_CANCEL,
                   RECT{kCancelX, top, kCancelX + CMessagePopup::kButtonWidth, top + CMessagePopup::kButtonHeight},
                   kPhonebookDownloadPopupButtonFlags, CBTMessagePopup::kCancelImage, 2,
                   kPhonebookDownloadPopupCancelCaption);
    return 1;
}

int CPhonebookDownloadPopup::BarWidth(int step)
{
    if (step < 0)
        return 0;
    const int x = step % kStepsPerRound;
    // For example, step 150 gives x 50 and 218 pixels, step 199 gives the full 433, and step 200
    // starts over at 0.
    return x == kLastOfRound ? kFullWidth : static_cast<int>(x * kPixelsPerStep);
}

void CPhonebookDownloadPopup::SetStep(int step)
{
    m_nStep = step;
    m_nWidth = BarWidth(step);
    Invalidate(IXINV_REPAINT, nullptr, nullptr);
}

LRESULT CPhonebookDownloadPopup::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_PAUSED:
        // The break lets the core see the pause too, so its own time-out still starts.
        if (m_nPeriod > 0 && !HasAnswered())
            SetElementTimer(this, StepTimerId(), m_nPeriod);
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == StepTimerId()) {
            // The step counter wraps rather than overflow on a very long download.
            SetStep(m_nStep >= kStepsPerRound * 1000 ? 0 : m_nStep + 1);
            return 1;
        }
        break;
    default:
        break;
    }
    return CPopupCore::OnEvent(code, param);
}

void CPhonebookDownloadPopup::Draw(IxPaintRecord* record)
{
    CPopupCore::Draw(record);
    if (!record || !m_pBar || m_nWidth <= 0)
        return;
    const RECT bar{kBarBox.left, kBarBox.top, kBarBox.left + m_nWidth, kBarBox.bottom};
    m_pBar->Draw(record->dc, bar, &record->clip);
}
