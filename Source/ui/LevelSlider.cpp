/*
 * A view holding a value between a minimum and a maximum, with an increase and a decrease button.
 * A step from a button click or a default action changes the value, shows it as the frame of the
 * LEVEL_VALUE child and pushes the new value as a global action under the slider's own id. The
 * frame property sets the value and the current-frame query reads it, and attach reapplies it to
 * the display.
 */
#include "Source/ui/LevelSlider.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/AudioWidgetCodes.h"

namespace {

// The buttons: redrawn whole on a click, touched anywhere on their picture,
// reporting straight to the slider.
constexpr DWORD kLevelSliderButtonFlags = IXF_INVALIDATEALL | IXF_DIRECTNOTIFY | IXF_HITCLIENT;

} // namespace

CLevelSlider::CLevelSlider() = default;

// Both images are adopted; the slider keeps these references for the life of the view.
CLevelSlider::CLevelSlider(IxImage* increase, IxImage* decrease, const Range& range)
    : m_pIncrease(IxRef<IxImage>::Adopt(increase)), m_pDecrease(IxRef<IxImage>::Adopt(decrease)),
      m_nMaximum(range.maximum), m_nMinimum(range.minimum), m_ptIncrease(range.increase), m_ptDecrease(range.decrease)
{
}

CLevelSlider::~CLevelSlider() {}

int CLevelSlider::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    const struct {
        int id;
        IxImage* image;
        POINT at;
    } buttons[] = {{LEVEL_INCREASE, m_pIncrease, m_ptIncrease}, {LEVEL_DECREASE, m_pDecrease, m_ptDecrease}};
    // Each button gets an extra reference through AddRef before the image is handed to it, so the
    // slider's own reference stays valid.
    for (const auto& b : buttons) {
        // Each button the size of its own picture (the two may differ by a
        // few rows).
        SIZE size{0, 0};
        // Without an image the button is zero-sized.
        if (b.image)
            b.image->Query(IXIQ_SIZE, reinterpret_cast<INT_PTR>(&size));
        auto* button = new IxStateButton(0, 0);
        IxElementParams place{};
        place.Clear();
        place.Set(b.at.x, b.at.y, size.cx, size.cy, b.id, kLevelSliderButtonFlags);
        button->Create(&place);
        AddChild(button);
        if (b.image) {
            b.image->AddRef();
            button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(b.image));
        }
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
    // With a negative minimum the frame is offset by the maximum: maximum 5 and value -5 show
    // frame 0, and value 0 shows frame 5.
    const int shown = m_nMinimum < 0 ? value + m_nMaximum : value;
    if (IxElement* display = FindElement(IXFIND_ID, LEVEL_VALUE, nullptr, this, this))
        display->SetProperty(IXP_FRAME, shown);
    // Stored even when no display child is found, so the attach handler can show it later.
    m_nValue = value;
}

int CLevelSlider::SetProperty(int id, LPARAM value)
{
    // The base class sees every property first; the frame property always reports 1.
    const int r = IxView::SetProperty(id, value);
    if (id == IXP_FRAME) {
        SetValue(static_cast<int>(value));
        return 1;
    }
    return r;
}

int CLevelSlider::Query(int code, LPARAM* out)
{
    if (code != IXQ_CURFRAME)
        return IxView::Query(code, out);
    // The value is given both through out, when out is non-null, and as the return value.
    if (out)
        *out = m_nValue;
    return m_nValue;
}

int CLevelSlider::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    // Every notice with a sender is consumed, but only a click of a known button steps.
    if (kind != IXCN_NOTICE || !sender)
        return IxView::OnChildNotify(kind, data, sender, origin);
    // A touch of a button steps once, as it is let go.
    const auto* record = reinterpret_cast<const IxNoticeRecord*>(data);
    if (IxActionKind(record->dwWord) == AEV_CLICK && sender->GetId() == LEVEL_INCREASE)
        Step(1);
    else if (IxActionKind(record->dwWord) == AEV_CLICK && sender->GetId() == LEVEL_DECREASE)
        Step(-1);
    return 1;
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
    // At a bound the step does nothing and pushes no action: value 5 with maximum 5 ignores +1.
    if ((delta > 0 && m_nValue >= m_nMaximum) || (delta < 0 && m_nValue <= m_nMinimum))
        return;
    SetValue(m_nValue + delta);
    // The pushed action carries the value after the step.
    PushGlobalAction(GetId(), AEV_DEFAULT, m_nValue);
}
