/*
 * Builds the texts of a tuner model's station list and keeps the selected row on the band's
 * current frequency. Rebuild fills m_texts from the band, either every planned frequency or the
 * model's found list, sets the list's count and then calls FollowCurrent to select.
 * ActionIsInvoked hears the model's notifications while the list is attached (from IXEV_ATTACHED
 * to IXEV_DETACHED) and either rebuilds or only re-selects. ItemValue maps a row back to its
 * frequency, which Query answers. BindItem gives each recycled row element its text and
 * background.
 */
#include "Source/ui/PresetListCtrl.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/fs/TextPattern.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/RadioCodes.h"

namespace {

// Rows start their text this far from the left edge.
constexpr int kTextInset = 24;
constexpr int kAutoScrollMs = 1000;
constexpr int kEdge = 20;

// The items the list rebuilds on (frequency mode, channel-list mode) and
// follows.
bool FollowsCurrent(int kind)
{
    // Kinds that only move the current frequency: the list re-selects without building its texts
    // again, unless ActionIsInvoked's rebuild test matched first.
    return kind == RN_FREQUENCY || kind == RN_TUNED || kind == RN_SCANEND || kind == RN_SCANEND + 1
        || kind == RN_SEEKSTATION || kind == RN_BSMCANDIDATE;
}

// A name of spaces only (the model pads names to keep them apart) is no name.
bool PresetListCtrlIsBlank(const IxString& text)
{
    // An empty text also counts as blank, so it falls back to the frequency text.
    for (const char16_t* p = text.Text(); *p; ++p)
        if (*p != u' ')
            return false;
    return true;
}

} // namespace

CPresetListCtrl::CPresetListCtrl(RadioModel* model, int rows, int rowWidth, int rowHeight, int font, int selectedFont)
    : IxDataListView(rows, 1, 0, 0, IXLS_PAGED, 0, 0, 0, 0, kAutoScrollMs, kEdge, kEdge),
      m_pModel(IxRef<RadioModel>::Share(model))
{
    // The subscription is made once here; notifications only arrive between attach and detach.
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
    // One page of rows and the spare line the list recycles.
    for (int i = 0; i <= rows; ++i) {
        // rows + 1 elements: with rows 5 the list owns 6 row elements.
        auto* row = new IxItemButton(1, 1);
        row->SetRectNow(RECT{0, 0, rowWidth, rowHeight});
        // A finger anywhere on a row clicks it; the click goes to the list,
        // which reports the chosen item.
        row->SetFlags(IXF_VCENTER | IXF_DIRECTNOTIFY | IXF_HITCLIENT, 0);
        // With rowWidth 400 the text rect is {24, 0, 352, rowHeight}.
        RECT text{kTextInset, 0, rowWidth - 2 * kTextInset, rowHeight};
        row->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&text));
        row->SetProperty(IXP_FONT, font);
        row->SetProperty(IXP_FONTSELECTED, selectedFont);
        AddItemElement(row);
    }
}

CPresetListCtrl::~CPresetListCtrl() = default;

void CPresetListCtrl::SetRowImage(IxImage* plain)
{
    // Adopt keeps the caller's reference without adding one.
    m_pPlain = IxRef<IxImage>::Adopt(plain);
}

void CPresetListCtrl::ClearFrequencyMode()
{
    // Switching modes rebuilds at once from the found list.
    m_bFrequencyMode = FALSE;
    Rebuild();
}

LRESULT CPresetListCtrl::OnEvent(int code, LPARAM param)
{
    // Attaching starts listening and rebuilds, so the list shows the model as it is now, not as it
    // was at detach.
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        m_listen.Listen(this, FALSE);
    return IxDataListView::OnEvent(code, param);
}

void CPresetListCtrl::Attach()
{
    if (m_pModel)
        m_listen.Listen(this, TRUE);
    Rebuild();
}

int CPresetListCtrl::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Model notifications carry the model's id as the action code; anything else goes to the base
    // list.
    if (!m_pModel || code != IxActionId(static_cast<DWORD>(m_pModel->GetModelId())))
        return IxDataListView::ActionIsInvoked(code, kind, param);
    // Rebuild when a rebuild is pending, on any model notification, or on a band change in
    // frequency mode, or on a region change, an added preset or a scan's end in channel-list mode.
    // The flag is cleared, so only one rebuild happens.
    const BOOL frequencyMode = m_bFrequencyMode;
    if (m_bUpdatePending || (frequencyMode && (kind == RN_BANDLOADED || kind == RN_BAND))
        || (!frequencyMode && (kind == RN_REGION || kind == RN_PRESETADDED || kind == RN_SCANEND))) {
        m_bUpdatePending = FALSE;
        Rebuild();
    } else if (FollowsCurrent(kind)) {
        FollowCurrent();
    }
    // Model notifications return 0 in each case.
    return 0;
}

void CPresetListCtrl::Rebuild()
{
    // Cleared first: with no model or no band the list ends with 0 items.
    m_texts.clear();
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (band) {
        // Band number 1 uses the Mhz pattern, 2 the Khz pattern, any other an empty pattern.
        const IxString pattern(band->number == 1 ? u"<%100>Mhz" : band->number == 2 ? u"<%100>Khz" : u"");
        auto textOf = [&](int frequency) {
            IxString text;
            // The channel name is used unless the model has none for the frequency or it is blank.
            if (!m_pModel->GetChannelName(frequency, text) || PresetListCtrlIsBlank(text))
                FormatTimeText(pattern.Text(), static_cast<DWORD>(frequency), text);
            return text;
        };
        // Frequency mode on a band without a plan leaves the list empty. With first 100, last 130
        // and step 10 the rows are 100, 110, 120 and 130.
        if (m_bFrequencyMode && band->HasPlan()) {
            for (int f = band->first; f <= band->last; f += band->step)
                m_texts.push_back(textOf(f));
        } else if (!m_bFrequencyMode) {
            for (int f : band->found)
                m_texts.push_back(textOf(f));
        }
    }
    // The count is set before FollowCurrent so the selected index falls inside the new count.
    SetCount(ItemCount(), TRUE);
    FollowCurrent();
}

int CPresetListCtrl::CurrentItem() const
{
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    // -1 with no band or a negative current frequency.
    if (!band || band->current < 0)
        return -1;
    // A linear search by value; the first row with the current frequency wins.
    for (int i = 0; i < ItemCount(); ++i)
        if (ItemValue(i) == band->current)
            return i;
    return -1;
}

void CPresetListCtrl::FollowCurrent()
{
    SetSelectedIndex(CurrentItem(), TRUE, TRUE);
}

int CPresetListCtrl::ItemValue(int index) const
{
    if (index == IXLI_CURRENTITEM)
        index = CurrentItem();
    else if (index == IXLI_SELECTEDITEM)
        index = GetSelectedIndex();
    else if (index < 0)
        index = ItemCount() - 1;
    const RadioBand* band = m_pModel ? m_pModel->GetBand() : nullptr;
    if (!band || index < 0 || index >= ItemCount())
        return -1;
    // Computed, not stored: index 2 with first 100 and step 10 gives 120.
    if (m_bFrequencyMode)
        return band->first + index * band->step;
    return band->found[static_cast<std::size_t>(index)];
}

int CPresetListCtrl::Query(int code, LPARAM* out)
{
    // On entry *out holds the item's index; the value is the return.
    if (code == IXQ_LISTITEM && out)
        return ItemValue(static_cast<int>(*out));
    return IxDataListView::Query(code, out);
}

void CPresetListCtrl::BindItem(IxElement* element, int index)
{
    // An index outside the texts shows a hidden row with an empty text.
    const BOOL shown = index >= 0 && index < ItemCount();
    IxString text = shown ? m_texts[static_cast<std::size_t>(index)] : IxString();
    element->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    if (m_pPlain) {
        // The list keeps its own reference, so each binding adds one that goes with the pointer to
        // the row.
        m_pPlain->AddRef();
        element->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(m_pPlain.Get()));
    }
    element->Show(shown, FALSE);
}
