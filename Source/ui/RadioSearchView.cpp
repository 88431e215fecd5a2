/*
 * Shows a scan's progress over the sheet: a dimmed screen, a centred panel near the bottom, a
 * "searched / total" count, a cancel button and a bar whose drawn width is the share of the scan
 * done. Missing pictures fall back to plain fills and a written caption. The view listens to the
 * model from attach to detach; at attach it reads a running scan's total and position, and after
 * that RN_SCANCOUNT and RN_SCANFOUND notifications update them. Draw paints the children first and
 * then the bar's filled part over them.
 */
#include "Source/ui/RadioSearchView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/RadioCodes.h"

#include <new>
#include <string>

namespace {

constexpr const WCHAR* kScreenPicture = u"\\NAND\\Wren\\Images\\Radio\\Radio_search_bg.bmp";
constexpr const WCHAR* kPanelPicture = u"\\NAND\\Wren\\Images\\DMB_DAB\\auto_search_bg.bmp";
constexpr const WCHAR* kRadioSearchCancelPicture = u"\\NAND\\Wren\\Images\\DMB_DAB\\search_cancel_all.bmp";
constexpr const WCHAR* kBarPicture = u"\\NAND\\Wren\\Images\\DMB_DAB\\search_timebar.bmp";

// The dimmed screen shows this much of the panel's height above it.
constexpr int kPanelBottomGap = 7;
// Places inside the panel: the bar, the count under it, the cancel button.
constexpr int kRadioSearchBarLeft = 54;
constexpr int kRadioSearchBarTop = 37;
constexpr int kCountTop = 58;
constexpr int kCountHeight = 40;
constexpr int kCancelLeft = 468;
constexpr int kCancelTop = 36;
constexpr int kCancelWidth = 135;
constexpr int kCancelHeight = 53;
// A screen filled with the dimmed colour when its picture is missing.
constexpr COLORREF kDimFill = RGB(16, 20, 26);

// Null when the file is missing or memory runs out; callers then draw a fill instead.
IxImage* Picture(LPCWSTR path)
{
    return PopupPictureExists(path) ? new (std::nothrow) IxBitmapImage(path, IXLM_NOW) : nullptr;
}

void RadioSearchAddPicture(IxView* view, const RECT& box, IxImage* image)
{
    auto* element = new (std::nothrow) IxStaticImage;
    // Without an element the image's reference is given back, so nothing is kept.
    if (!element) {
        if (image)
            image->Release();
        return;
    }
    IxElementParams params{};
    params.Clear();
    params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    view->AddChild(element);
}

IxString FormatCount(int searched, int total)
{
    // A negative searched count shows as 0: -1 of 20 reads "0 / 20".
    std::string text = std::to_string(searched < 0 ? 0 : searched) + " / " + std::to_string(total);
    // Each byte widens to one UTF-16 unit, which fits since the text holds only digits, spaces and
    // a slash.
    return IxString(std::u16string(text.begin(), text.end()).c_str());
}

} // namespace

CRadioSearchView::CRadioSearchView(RadioModel* model) : m_pModel(IxRef<RadioModel>::Share(model))
{
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CRadioSearchView::~CRadioSearchView() = default;

RECT CRadioSearchView::PanelRect() const
{
    // Centred sideways; the panel's bottom sits kPanelBottomGap (7) above the view's bottom.
    const int left = (Width() - kPanelWidth) / 2;
    const int top = Height() - kPanelHeight - kPanelBottomGap;
    return RECT{left, top, left + kPanelWidth, top + kPanelHeight};
}

RECT CRadioSearchView::BarRect() const
{
    const RECT panel = PanelRect();
    return RECT{panel.left + kRadioSearchBarLeft, panel.top + kRadioSearchBarTop,
                panel.left + kRadioSearchBarLeft + kBarWidth, panel.top + kRadioSearchBarTop + kBarHeight};
}

int CRadioSearchView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    // A backdrop with a null picture draws the fill alone.
    RadioSearchAddPicture(this, RECT{0, 0, Width(), Height()}, new CPopupBackdrop(kDimFill, Picture(kScreenPicture)));
    const RECT panel = PanelRect();
    RadioSearchAddPicture(this, panel, new CPopupBackdrop(kPopupFill, Picture(kPanelPicture)));
    const RECT bar = BarRect();
    m_pCount
        = AddPopupRow(this, 0, RECT{bar.left, panel.top + kCountTop, bar.right, panel.top + kCountTop + kCountHeight},
                      IXF_VCENTER | IXF_HCENTER, PopupFont(FONTSLOT_POPUPTEXT), u"");
    AddPopupButton(this, RVC_SCANCANCEL,
                   RECT{panel.left + kCancelLeft, panel.top + kCancelTop, panel.left + kCancelLeft + kCancelWidth,
                        panel.top + kCancelTop + kCancelHeight},
                   0, kRadioSearchCancelPicture, 2, u"취소");
    m_pBar = IxRef<IxImage>::Adopt(Picture(kBarPicture));
    // Without the bar picture a solid colour image of the bar's size is drawn instead.
    if (!m_pBar)
        m_pBar = IxMakeRef<IxColorImage>(RGB(90, 170, 255), kBarWidth, kBarHeight);
    return result;
}

LRESULT CRadioSearchView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        m_listen.Listen(this, FALSE);
    return IxView::OnEvent(code, param);
}

void CRadioSearchView::Attach()
{
    // A second attach while already listening neither listens again nor reads the scan again.
    if (!m_pModel || m_listen.IsListening())
        return;
    m_listen.Listen(this, TRUE);
    // If listening could not start, the scan state is not read either.
    if (!m_listen.IsListening())
        return;
    // The totals are read only when a scan is already running at attach.
    m_bKnownAtAttach = m_pModel->IsScanning();
    if (m_bKnownAtAttach) {
        SetTotal(m_pModel->Scan().GetScanTotal());
        SetPosition(m_pModel->Scan().GetScanSearched());
    }
}

int CRadioSearchView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Only the model's own notifications are handled; everything else returns 0 without reaching
    // the base view.
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return 0;
    // A count notice sets the total only while none is known, so a later one does not replace it.
    if (kind == RN_SCANCOUNT && m_nTotal <= 0)
        SetTotal(static_cast<int>(param));
    else if (kind == RN_SCANFOUND)
        SetPosition(static_cast<int>(param));
    return 0;
}

void CRadioSearchView::SetTotal(int total)
{
    m_nTotal = total;
    ShowCount();
}

void CRadioSearchView::SetPosition(int position)
{
    // Compared so the bar's area is invalidated only when its drawn width changes.
    const int before = BarWidth();
    m_nPosition = position;
    ShowCount();
    if (BarWidth() != before) {
        const RECT bar = BarRect();
        InvalidateElementRect(&bar);
    }
}

void CRadioSearchView::ShowCount()
{
    if (!m_pCount)
        return;
    // With no total the count text is empty.
    IxString text = m_nTotal > 0 ? FormatCount(m_nPosition, m_nTotal) : IxString();
    m_pCount->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&text));
}

IxString CRadioSearchView::CountText() const
{
    return m_pCount ? m_pCount->GetText() : IxString();
}

int CRadioSearchView::BarWidth() const
{
    if (m_nTotal <= 0 || m_nPosition <= 0)
        return 0;
    if (m_nPosition >= m_nTotal)
        return kBarWidth;
    // Widened before multiplying to avoid overflow: a 400 px bar at 5 of 20 gives 100 px.
    return static_cast<int>(static_cast<long long>(kBarWidth) * m_nPosition / m_nTotal);
}

void CRadioSearchView::Draw(IxPaintRecord* record)
{
    // Children first, so the bar is drawn over the panel's picture.
    IxView::Draw(record);
    const int width = BarWidth();
    if (!record || !m_pBar || width <= 0)
        return;
    RECT bar = BarRect();
    // Only the part done is drawn, from the bar's left edge.
    bar.right = bar.left + width;
    m_pBar->Draw(record->dc, bar, &record->clip);
}
