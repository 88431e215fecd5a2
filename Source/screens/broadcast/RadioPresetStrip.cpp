/*
 * Builds the eight-button preset strip and keeps the buttons' frequencies in step with the model.
 * The panel creates a list over its whole area, and the list creates each button inside a press
 * wrapper that reports taps and holds. The list maps a wrapper's notice back to its child position
 * and queues BCA_PRESET with that index. The panel's SelectPreset and StorePresetHere queue
 * BCA_PRESETSCHANGED, which the list hears while attached, and then every button reads its preset
 * again.
 */
#include "Source/screens/broadcast/RadioPresetStrip.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"

#include <new>

namespace {

constexpr const WCHAR* kButtonPicture = u"\\NAND\\Wren\\Images\\Radio\\Radio_ch_btn_all.bmp";
// The grid is four buttons per row. Button index 5 sits at x 162, y 66, and the pitch leaves a gap
// of 6 pixels across and 8 pixels down.
constexpr int kColumns = 4;
constexpr int kPitchX = 162;
constexpr int kPitchY = 66;
constexpr int kButtonWidth = 156;
constexpr int kRadioPresetStripButtonHeight = 58;

} // namespace

// ---------------------------------------------------------------------------
// CRadioPresetButton

CRadioPresetButton::CRadioPresetButton(RadioModel* model, int number)
    : IxButtonView(0), m_pModel(IxRef<RadioModel>::Share(model)), m_nNumber(number)
{
}

CRadioPresetButton::~CRadioPresetButton() = default;

// The frequency label starts empty. SetProperty with kFrequencyProperty fills it in later.
int CRadioPresetButton::OnCreate(const IxElementParams* params)
{
    const int result = IxButtonView::OnCreate(params);
    SetBackground(BcPicture(kButtonPicture, 2));
    BcAddLabel(this, 0, BcBox(6, 4, 16, 18), IXF_VCENTER | IXF_HCENTER, bcfont::FONT_SMALL, BcNumber(m_nNumber).Text());
    BcAddLabel(this, BCC_ROWTEXT, BcBox(29, 14, 116, 30), IXF_VCENTER | IXF_HCENTER, bcfont::FONT_UNIT, u"");
    return result;
}

// The property is reported as handled (1) even when it is ignored because of a zero frequency or a
// missing model. Any model id other than MODELID_FM is formatted as AM.
int CRadioPresetButton::SetProperty(int id, LPARAM value)
{
    if (id != kFrequencyProperty)
        return IxButtonView::SetProperty(id, value);
    const int frequency = static_cast<int>(value);
    if (frequency == 0 || !m_pModel)
        return 1;
    const BOOL fm = m_pModel->GetModelId() == MODELID_FM;
    SetChildText(this, BCC_ROWTEXT, BcFrequencyText(fm, frequency), TRUE);
    return 1;
}

// ---------------------------------------------------------------------------
// CRadioPresetList

CRadioPresetList::CRadioPresetList(RadioModel* model) : m_pModel(IxRef<RadioModel>::Share(model))
{
    // Only the subscription is recorded here. Follow in OnEvent starts and stops the actual
    // listening.
    m_listen.Subscribe(BCA_PRESETSCHANGED);
}

CRadioPresetList::~CRadioPresetList() = default;

int CRadioPresetList::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    for (int i = 0; i < kCount; ++i) {
        // A button that cannot be made, or whose wrapper cannot be made, is skipped. If only the
        // wrapper fails, the button is deleted here. Otherwise the wrapper, not the button,
        // becomes the child.
        auto* button = new (std::nothrow) CRadioPresetButton(m_pModel, i + 1);
        if (!button)
            continue;
        IxElementParams place{};
        place.Clear();
        place.Set(0, 0, kButtonWidth, kRadioPresetStripButtonHeight, BCA_PRESET, IXF_DIRECTNOTIFY);
        button->Create(&place);
        auto* wrapper = new (std::nothrow) IxPressWrapper(button, kHoldMs, 0);
        if (!wrapper) {
            delete button;
            continue;
        }
        wrapper->SetFlags(IXF_DIRECTNOTIFY, 0);
        wrapper->SetRectNow(
            BcBox(kPitchX * (i % kColumns), kPitchY * (i / kColumns), kButtonWidth, kRadioPresetStripButtonHeight));
        AddChild(wrapper);
    }
    FillItems();
    return result;
}

void CRadioPresetList::FillItems()
{
    // Children are matched to presets by position: the first child reads preset 0, the second
    // preset 1, and so on. A negative frequency is passed on as 0, which leaves that button's
    // label unchanged.
    int i = 0;
    EachChild([&](IxElement* child) {
        auto* wrapper = dynamic_cast<IxPressWrapper*>(child);
        IxElement* button = wrapper ? wrapper->GetContent() : nullptr;
        const int frequency = m_pModel ? m_pModel->GetPresetFrequency(i++) : 0;
        if (button)
            button->SetProperty(CRadioPresetButton::kFrequencyProperty, frequency > 0 ? frequency : 0);
    });
    MarkUpdate();
}

LRESULT CRadioPresetList::OnEvent(int code, LPARAM param)
{
    // Refilling only on the attach that actually starts listening picks up presets changed while
    // the strip was detached.
    const BOOL was = m_listen.IsListening();
    m_listen.Follow(this, code);
    if (code == IXEV_ATTACHED && !was && m_listen.IsListening())
        FillItems();
    return IxView::OnEvent(code, param);
}

// Returning 0 lets BCA_PRESETSCHANGED reach every other listener as well.
int CRadioPresetList::ActionIsInvoked(int code, int, LPARAM)
{
    if (code == BCA_PRESETSCHANGED)
        FillItems();
    return 0;
}

int CRadioPresetList::OnChildNotify(int kind, LPARAM data, IxElement* sender, IxElement* origin)
{
    if (kind != IXCN_NOTICE || !data)
        return IxView::OnChildNotify(kind, data, sender, origin);
    const auto* record = reinterpret_cast<const IxNoticeRecord*>(data);
    const int notice = IxActionKind(record->dwWord);
    // The index is the sender's position among the children, the same order FillItems uses. An
    // unknown sender is consumed without queuing anything.
    int index = -1;
    int at = 0;
    EachChild([&](IxElement* child) {
        if (child == sender)
            index = at;
        ++at;
    });
    if (index < 0)
        return 1;
    // A tap recalls, a press held for the hold time stores.
    if (notice == AEV_SHORTPRESS)
        PushGlobalAction(BCA_PRESET, AEV_DEFAULT, index);
    else if (notice == AEV_LONGPRESS)
        PushGlobalAction(BCA_PRESET, AEV_LONGPRESS, index);
    return 1;
}

// ---------------------------------------------------------------------------
// CRadioPresetPanel

CRadioPresetPanel::CRadioPresetPanel(RadioModel* model) : CRadioTitleBase(model, FALSE), m_pModel(model) {}

int CRadioPresetPanel::OnCreate(const IxElementParams* params)
{
    const int result = CRadioTitleBase::OnCreate(params);
    auto* list = new (std::nothrow) CRadioPresetList(m_pModel);
    if (list) {
        IxElementParams place{};
        place.Clear();
        // The list is given the panel's full size and the id BCA_PRESET.
        place.Set(0, 0, Width(), Height(), BCA_PRESET, 0);
        list->Create(&place);
        AddChild(list);
    }
    return result;
}

LRESULT CRadioPresetPanel::OnEvent(int code, LPARAM param)
{
    // On attach, the preset that matches the current frequency is made current.
    if (code == IXEV_ATTACHED && m_pModel)
        m_pModel->SelectPreset(m_pModel->GetPresetIndexOf(m_pModel->GetFrequency()), TRUE);
    return CRadioTitleBase::OnEvent(code, param);
}

void CRadioPresetPanel::SelectPreset(int index)
{
    // An empty preset (frequency 0 or less) and a negative index are ignored. A successful recall
    // announces BCA_PRESETSCHANGED, so the list refills.
    if (!m_pModel || index < 0 || m_pModel->GetPresetFrequency(index) <= 0)
        return;
    CRadioTitleBase::SelectPreset(index);
    PushGlobalAction(BCA_PRESETSCHANGED, AEV_DEFAULT, 0);
}

void CRadioPresetPanel::StorePresetHere(int index)
{
    if (!m_pModel)
        return;
    CRadioTitleBase::StorePresetHere(index);
    // The change is only announced when the preset now holds the current frequency, that is, when
    // the store took effect.
    const int frequency = m_pModel->GetFrequency();
    if (frequency >= 0 && m_pModel->GetPresetFrequency(index) == frequency)
        PushGlobalAction(BCA_PRESETSCHANGED, AEV_DEFAULT, 0);
}
