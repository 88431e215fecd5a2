#include "Source/ui/LevelSlider.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/AudioWidgetCodes.h"

namespace {

// The buttons: redrawn whole on a click, reporting straight to the slider.
constexpr DWORD kButtonFlags = IXF_INVALIDATEALL | IXF_DIRECTNOTIFY;

} // namespace

CLevelSlider::CLevelSlider() = default;

CLevelSlider::CLevelSlider(IxImage* increase, IxImage* decrease, const Range& range)
    : m_pIncrease(IxRef<IxImage>::Adopt(increase)), m_pDecrease(IxRef<IxImage>::Adopt(decrease)),
      m_nMaximum(range.maximum), m_nMinimum(range.minimum), m_ptIncrease(range.increase), m_ptDecrease(range.decrease)
{
}

CLevelSlider::~CLevelSlider() {}

int CLevelSlider::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    SIZE size{0, 0};
    if (m_pIncrease)
        m_pIncrease->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
    const struct {
        int id;
        IxImage* image;
        POINT at;
    } buttons[] = {{LEVEL_INCREASE, m_pIncrease, m_ptIncrease}, {LEVEL_DECREASE, m_pDecrease, m_ptDecrease}};
    for (const auto& b : buttons) {
        auto* button = new IxStateImage(IxDefaultStates{});
        button->SetId(b.id);
        button->SetRectNow(RECT{b.at.x, b.at.y, b.at.x + size.cx, b.at.y + size.cy});
        button->SetFlags(kButtonFlags, 0);
        if (b.image) {
            b.image->AddRef();
            button->SetImage(b.image, FALSE);
        }
        AddChild(button);
    }
    return r;
}

LRESULT CLevelSlider::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        SetValue(m_nValue);
    return IxView::OnEvent(code, param);
}

void CLevelSlider::SetValue(int value)
{
    const int shown = m_nMinimum < 0 ? value + m_nMaximum : value;
    if (IxElement* display = FindElement(IXFIND_ID, LEVEL_VALUE, nullptr, this, this))
        display->SetProperty(IXP_FRAME, shown);
    m_nValue = value;
}

int CLevelSlider::SetProperty(int id, LPARAM value)
{
    const int r = IxView::SetProperty(id, value);
    if (id == IXP_FRAME) {
        SetValue(static_cast<int>(value));
        return 1;
    }
    return r;
}

int CLevelSlider::Query(int code, LPARAM* out)
{
    if (code == IXQ_CURFRAME)
        return m_nValue;
    return IxView::Query(code, out);
}

int CLevelSlider::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (kind == AEV_DEFAULT && code == LEVEL_INCREASE) {
        Step(1);
        return 1;
    }
    if (kind == AEV_DEFAULT && code == LEVEL_DECREASE) {
        Step(-1);
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

void CLevelSlider::Step(int delta)
{
    if ((delta > 0 && m_nValue >= m_nMaximum) || (delta < 0 && m_nValue <= m_nMinimum))
        return;
    SetValue(m_nValue + delta);
    PushGlobalAction(GetId(), AEV_DEFAULT, m_nValue);
}
