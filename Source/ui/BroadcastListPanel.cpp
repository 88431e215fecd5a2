/*
 * Drives a channel list child from list keys and touches and tunes the radio model to the chosen
 * row. The listen scope follows every event, and once the children have attached the list is
 * rebuilt. Enter resolves the list's current item, next and previous move it, and a touch passes
 * the row index. Enter and touch both end in ChooseItem, which records the index and tunes only
 * when the frequency differs.
 */
#include "Source/ui/BroadcastListPanel.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/RadioModel.h"
#include "Source/ui/PresetListCtrl.h"
#include "Source/ui/RadioCodes.h"

namespace {

// What the panel hears: the list keys and the list's own choice.
constexpr int kBroadcastListHeard[] = {RVA_LISTSELECT, RVA_LISTNEXT, RVA_LISTPREV, RVC_CHANNELLIST};

} // namespace

CBroadcastListPanel::CBroadcastListPanel(RadioModel* model) : m_pModel(IxRef<RadioModel>::Share(model))
{
    m_listen.Subscribe(kBroadcastListHeard);
}

CBroadcastListPanel::~CBroadcastListPanel() = default;

IxElement* CBroadcastListPanel::GetListChild()
{
    return FindElement(IXFIND_ID, RVC_CHANNELLIST, nullptr, this, this);
}

LRESULT CBroadcastListPanel::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    // The list has attached (and built itself) by now.
    if (code == IXEV_CHILDRENATTACHED)
        RefreshList();
    return IxView::OnEvent(code, param);
}

void CBroadcastListPanel::RefreshList()
{
    IxElement* list = GetListChild();
    if (!list)
        return;
    // Only a CPresetListCtrl is rebuilt and repositioned; any other list element is just redrawn.
    if (auto* stations = dynamic_cast<CPresetListCtrl*>(list)) {
        stations->Rebuild();
        stations->FollowCurrent();
        stations->SetCurrentIndex(stations->CurrentItem(), TRUE, TRUE);
        return;
    }
    list->Redraw();
}

int CBroadcastListPanel::ResolveItem(IxElement* list, int index) const
{
    if (index != IXLI_CURRENTITEM)
        return index;
    return list->Query(IXQ_LISTCURRENT, nullptr);
}

int CBroadcastListPanel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    IxElement* list = nullptr;
    switch (code) {
    case RVA_LISTSELECT:
        if ((list = GetListChild()) != nullptr)
            ChooseItem(ResolveItem(list, IXLI_CURRENTITEM));
        return 1;
    case RVA_LISTNEXT:
    case RVA_LISTPREV:
        if ((list = GetListChild()) != nullptr)
            list->SetProperty(IXP_LISTCURRENT, code == RVA_LISTNEXT ? IXLI_NEXT : IXLI_PREVIOUS);
        return 1;
    case RVC_CHANNELLIST:
        // The list's scroll notices share its id; only a touch chooses.
        if (kind != AEV_CLICK)
            return 0;
        ChooseItem(static_cast<int>(param));
        return 1;
    default:
        return IxView::ActionIsInvoked(code, kind, param);
    }
}

void CBroadcastListPanel::ChooseItem(int index)
{
    IxElement* list = GetListChild();
    if (!list || index < 0)
        return;
    LPARAM which = index;
    // The row's frequency comes back as the query's return value, with the index passed in through
    // which.
    const int frequency = list->Query(IXQ_LISTITEM, &which);
    // An index past the list names no item.
    if (frequency < 0)
        return;
    // The index is recorded even when the model is already on that frequency and no tune follows.
    m_nSelected = index;
    // The model refuses a frequency outside its band.
    if (m_pModel && frequency != m_pModel->GetFrequency())
        m_pModel->TuneTo(frequency);
}

int CBroadcastListPanel::Query(int code, LPARAM* out)
{
    // Answers IXQ_LISTITEM with the chosen index and leaves out untouched.
    if (code == IXQ_LISTITEM)
        return m_nSelected;
    return IxView::Query(code, out);
}
