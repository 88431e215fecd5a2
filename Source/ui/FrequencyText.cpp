/*
 * Routes three kinds of action to the view and turns each into model calls or into properties set
 * on the list child RVC_PRESETLIST: the model's notices, the broadcast tune start, and the preset
 * buttons. Listening begins only at IXEV_ATTACHED and ends at IXEV_DETACHED. Each attach that
 * starts listening refills the whole list, so presets changed while the view was detached are
 * shown again. Row texts come from PresetText, which prefers a non-blank channel name over the
 * frequency formatted for the band. Without a model nothing is heard and every action does
 * nothing.
 */
#include "Source/ui/FrequencyText.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/PresetTextList.h"
#include "Source/ui/RadioCodes.h"

#include <vector>

namespace {

// The band types a band's number stands for.
enum : int {
    // Compared with band->number in FormatFrequency; any other number gives no pattern and so an
    // empty text.
    BAND_MHZ = 1,
    BAND_KHZ = 2,
};

// The buttons the view hears (any kind).
constexpr int kFrequencyTextButtons[]
    = {RVC_PRESETLIST, RVC_PRESETDOWN, RVC_PRESETUP, RVC_STOREPRESET, RVC_PRESET, RVB_REFRESHLIST};

// A name of spaces only (the model pads names to keep them apart) is no name.
bool IsBlank(const IxString& text)
{
    // An empty name ends the loop at once and also counts as blank, so PresetText falls back to
    // the frequency.
    for (const char16_t* p = text.Text(); *p; ++p)
        if (*p != u' ')
            return false;
    return true;
}

} // namespace

CFrequencyText::CFrequencyText(RadioModel* model, BOOL followTuning)
    : m_pModel(IxRef<RadioModel>::Share(model)), m_bFollowTuning(followTuning)
{
    // Without a model nothing is registered; Attach and ActionIsInvoked return early too, so the
    // view stays inert.
    if (!m_pModel)
        return;
    for (int id : kFrequencyTextButtons)
        m_listen.Hear(id, 0);
    // A tune's start is broadcast to every view.
    m_listen.Hear(RKE_TUNESTART, AEV_DEFAULT);
    // The model's notices arrive with the action code IxActionId(model id), which is how
    // ActionIsInvoked tells them apart from the buttons.
    m_listen.Subscribe(m_pModel->GetModelId());
}

CFrequencyText::~CFrequencyText() = default;

LRESULT CFrequencyText::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        m_listen.Listen(this, FALSE);
    return IxView::OnEvent(code, param);
}

void CFrequencyText::Attach()
{
    // A second attach must not register again, and the list is refilled only when Listen actually
    // started listening.
    if (!m_pModel || m_listen.IsListening())
        return;
    m_listen.Listen(this, TRUE);
    if (m_listen.IsListening())
        FillPresetList();
}

int CFrequencyText::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (!m_pModel)
        return 0;
    // Model notices are checked first, then the tune start; anything else goes to OnButton, whose
    // FALSE for an unknown id is dropped because the result is always 0.
    if (code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        OnModelNotice(kind, param);
    else if (code == RKE_TUNESTART && kind == AEV_DEFAULT)
        OnModelNotice(code, param);
    else
        OnButton(code, kind, param);
    return 0;
}

void CFrequencyText::OnModelNotice(int kind, LPARAM value)
{
    switch (kind) {
    case RN_PRESET:
    case RN_PSCANSTEP:
        ShowCurrentPreset(m_pModel->GetCurrentPreset());
        break;
    case RN_PRESETSTORED:
        PutPresetText(PTL_SETTEXT, static_cast<int>(value));
        break;
    case RN_PRESETADDED:
        // -1: appended, the last preset. The presets after it move down,
        // and the current one with them.
        PutPresetText(PTL_INSERT, value < 0 ? m_pModel->GetPresetCount() - 1 : static_cast<int>(value));
        ShowCurrentPreset(m_pModel->GetCurrentPreset());
        break;
    case RN_PRESETREMOVED:
        // The presets after it move up, and the current one with them.
        SetChildProperty(this, RVC_PRESETLIST, PTL_REMOVE, value);
        ShowCurrentPreset(m_pModel->GetCurrentPreset());
        break;
    case RN_PRESETSCLEARED:
    case RN_BSMEND:
        FillPresetList();
        break;
    case RN_FREQUENCY:
    case RKE_TUNESTART:
    case RN_SEEKSTATION:
        if (m_bFollowTuning)
            FollowTune();
        break;
    default:
        break;
    }
}

BOOL CFrequencyText::OnButton(int id, int kind, LPARAM value)
{
    switch (id) {
    case RVC_PRESETLIST:
        // Other kinds of the list are still taken as handled, but they do nothing.
        if (kind == AEV_CLICK || kind == AEV_SHORTPRESS)
            SelectPreset(static_cast<int>(value));
        else if (kind == AEV_LONGPRESS)
            StorePresetHere(static_cast<int>(value));
        return TRUE;
    case RVC_PRESETDOWN:
    case RVC_PRESETUP:
        SelectNextPreset(id == RVC_PRESETUP);
        return TRUE;
    case RVC_STOREPRESET:
        StorePreset(m_pModel->GetFrequency());
        return TRUE;
    case RVC_PRESET:
        if (m_pModel->HasCurrentPreset())
            StorePresetHere(m_pModel->GetCurrentPreset());
        return TRUE;
    case RVB_REFRESHLIST:
        FillPresetList();
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Operations

void CFrequencyText::SelectPreset(int index)
{
    // Negative rows and empty presets (frequency 0 or less) are ignored.
    if (index < 0 || m_pModel->GetPresetFrequency(index) <= 0)
        return;
    m_pModel->SelectPreset(index, TRUE);
    // While a tune is still to be confirmed the preset becomes the band's
    // frequency, which the confirmation then tunes.
    if (!m_pModel->TunePreset(index) && m_pModel->IsTuning())
        m_pModel->SetBandCurrent(m_pModel->GetPresetFrequency(index));
}

void CFrequencyText::StorePresetHere(int index)
{
    // A negative current frequency leaves nothing to store, and a failed store leaves the current
    // preset as it was.
    if (m_pModel->GetFrequency() < 0 || !m_pModel->StorePreset(index, -1))
        return;
    m_pModel->SelectPreset(index, TRUE);
}

void CFrequencyText::ShowCurrentPreset(int index)
{
    SetChildProperty(this, RVC_PRESETLIST, IXP_LISTSELECT, index >= 0 ? index : IXLI_CLEARALL);
}

void CFrequencyText::StorePreset(int frequency)
{
    if (frequency < 0)
        return;
    // For example, a frequency already in preset 2 gives 2 and the loop is skipped. Otherwise the
    // first empty preset that accepts the store is used. Failing that, AddPreset appends, and if
    // it returns a negative index no preset becomes current.
    int index = m_pModel->GetPresetIndexOf(frequency);
    for (int i = 0; index < 0 && i < m_pModel->GetPresetCount(); ++i)
        if (m_pModel->GetPresetFrequency(i) <= 0 && m_pModel->StorePreset(i, frequency))
            index = i;
    if (index < 0)
        index = m_pModel->AddPreset(-1, frequency);
    if (index >= 0)
        m_pModel->SelectPreset(index, TRUE);
}

void CFrequencyText::SelectNextPreset(BOOL up)
{
    const int count = m_pModel->GetPresetCount();
    if (count <= 0)
        return;
    const int current = m_pModel->GetCurrentPreset();
    // For example, with 6 presets, current 5 and up, next is 6, clamped to 5. It is selected again
    // only if the tuned frequency differs from preset 5's, as after a manual tune. With no current
    // preset, either direction gives 0.
    int next = current < 0 ? 0 : current + (up ? 1 : -1);
    next = next < 0 ? 0 : next > count - 1 ? count - 1 : next;
    if (next != current || m_pModel->GetFrequency() != m_pModel->GetPresetFrequency(next))
        SelectPreset(next);
}

void CFrequencyText::FillPresetList()
{
    // Every row is removed first, so rows the model no longer has do not linger.
    SetChildProperty(this, RVC_PRESETLIST, PTL_REMOVE, IXLI_CLEARALL);
    const int count = m_pModel ? m_pModel->GetPresetCount() : 0;
    for (int i = 0; i < count; ++i)
        PutPresetText(PTL_SETTEXT, i);
    // With follow-tuning and no current preset, the row of the tuned frequency is shown instead.
    if (m_bFollowTuning && m_pModel && !m_pModel->HasCurrentPreset())
        FollowTune();
    else
        ShowCurrentPreset(m_pModel ? m_pModel->GetCurrentPreset() : -1);
}

void CFrequencyText::FollowTune()
{
    // A frequency held by no preset gives a negative index, which clears the selection.
    ShowCurrentPreset(m_pModel->GetPresetIndexOf(m_pModel->GetFrequency()));
}

void CFrequencyText::PutPresetText(int property, int index)
{
    // Rows outside the model's presets are skipped, so a notice for a missing preset sets nothing.
    if (index < 0 || index >= m_pModel->GetPresetCount())
        return;
    const IxString text = PresetText(index);
    // The record holds the address of the local text, which lives only until this method returns.
    CPresetTextRecord record{index, &text};
    SetChildProperty(this, RVC_PRESETLIST, property, reinterpret_cast<LPARAM>(&record));
}

IxString CFrequencyText::PresetText(int index) const
{
    const int frequency = m_pModel ? m_pModel->GetPresetFrequency(index) : -1;
    IxString text;
    if (frequency <= 0)
        return text;
    // When a name is missing or blank, the text falls back to the formatted frequency.
    if (m_pModel->GetChannelName(frequency, text) && !IsBlank(text))
        return text;
    FormatFrequency(frequency, text);
    return text;
}

void CFrequencyText::FormatFrequency(int frequency, IxString& text) const
{
    // The text is cleared first, so each early return leaves it empty.
    text = IxString();
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (frequency < 0 || !band)
        return;
    // Bands other than MHz and kHz get an empty pattern and so an empty text.
    const IxString pattern(band->number == BAND_MHZ ? u"<%100>Mhz" : band->number == BAND_KHZ ? u"<%100>Khz" : u"");
    if (!pattern.IsEmpty())
        FormatTimeText(pattern.Text(), static_cast<DWORD>(frequency), text);
}
