/*
 * The recent-calls page over the model's BTLM_CALLS list, built on CBluetoothListPage. The page
 * listens while it is attached and rewrites its position label after paging, list actions and
 * model notices. The held keys go to OnHardKey: the phone-off key dials and the others step the
 * list. Menu buttons dial, delete one call or delete all calls in the data node shown, then
 * reselect a call and refresh the list. Each deletion first clears the list's current item so the
 * list does not hold a node that is being removed.
 */
#include "Source/screens/bluetooth/BluetoothCallList.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtPhonebookList.h"

#include <new>

namespace {

constexpr WCHAR kBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
constexpr WCHAR kListBackground[] = u"\\NAND\\Wren\\Images\\Multi media\\video_play list_bg.bmp";

constexpr CBtMenuEntry kMenu[] = {
    {TRUE, BTCL_DELETE, u"btmenu_del_all.bmp"},
    {TRUE, BTCL_DELETEALL, u"btmenu_alldel_all.bmp"},
    {TRUE, BTCL_CALL, u"connect_on_all.bmp"},
};

// The menu buttons plus the four paging codes; all of them are handled only as default (click)
// actions through OnButton.
constexpr int kHeard[]
    = {BTCL_DELETE, BTCL_DELETEALL, BTCL_CALL, BTPM_PAGEUP, BTPM_LINEUP, BTPM_LINEDOWN, BTPM_PAGEDOWN};
// Held keys sent straight to OnHardKey before any other handling.
constexpr int kKeys[]
    = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD,     KEY_REMOTE_LEFTUPHELD, KEY_REMOTE_LEFTDOWNHELD,
       KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_RIGHTDOWNHELD, FID_EXT_PHONEOFFHELD};

} // namespace

CBluetoothCallListView::CBluetoothCallListView(CBluetoothModel* model)
    : CBluetoothListPage(model, BTLM_CALLS, kHeard, AEV_DEFAULT, kKeys)
{
}

void CBluetoothCallListView::AddChildren()
{
    BtAddTitle(this, u"bluetooth_title_bg.bmp");
    BtAddButton(this, BTPB_SHOWMAIN, BtBox(669, 11, 125, 54), kBack);
    CBluetoothMenuBar::AddTo(this, kMenu);
    BtAddPicture(this, 0, BtBox(0, 75, 661, 405), kListBackground);
    BtAddLabel(this, 0, BtBox(38, 106, 455, 24), IXF_VCENTER, BTSF_STATE, u"최근 통화 목록");
    BtAddLabel(this, BTLC_COUNT, BtBox(494, 106, 150, 24), IXF_HEND | IXF_VCENTER, BTSF_STATE, u"");
    // The list column is bound to the model's calls list.
    BtAddListColumn(this, m_pBtModel, BTLM_CALLS, 552);
}

LRESULT CBluetoothCallListView::OnEvent(int code, LPARAM param)
{
    // The page listens to the model only between attach and detach.
    if (code == IXEV_ATTACHED)
        Listen(TRUE);
    else if (code == IXEV_PAUSED)
        ShowPosition();
    else if (code == IXEV_DETACHED)
        Listen(FALSE);
    return CBluetoothListPage::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// Position, dialling and deleting

void CBluetoothCallListView::ShowPosition()
{
    // The text comes from PositionIn for the node shown.
    SetChildText(this, BTLC_COUNT, PositionIn(Calls()), TRUE);
}

BOOL CBluetoothCallListView::DialSelected()
{
    const int summary = Status(BTV_SUMMARY);
    CDataNode* call = GetCurrentItem();
    // Dialling needs a model, a list and a selection that is found in the list. The summary must
    // lie between BTSUM_HANDSFREE and BTSUM_PHONEBOOK, and no call may be talking already.
    if (!m_pBtModel || !Calls() || CBTPhonebookList::PositionOf(Calls(), call) < 0 || summary < BTSUM_HANDSFREE
        || summary > BTSUM_PHONEBOOK || Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        return FALSE;
    // The node's name text is the number that is dialled.
    return m_pBtModel->DialNumber(call->GetName().Text());
}

BOOL CBluetoothCallListView::DeleteSelected()
{
    CDataNode* calls = Calls();
    // place is negative when nothing is selected or the selection is not in the list.
    const int place = CBTPhonebookList::PositionOf(calls, GetCurrentItem());
    if (place < 0)
        return FALSE;
    // The list forgets the call before it goes.
    SetChildProperty(this, BTL_LIST, BTL_SETCURRENT, 0);
    calls->RemoveChild(GetCurrentItem());
    UpdateList();
    const int count = calls->GetChildCount();
    // With 5 calls, deleting place 4 leaves 4 calls and selects index 3. Deleting place 1 selects
    // index 1, the call that moved up. Deleting the only call selects -1.
    SelectIndex(place < count ? place : count - 1); // none when the list is empty
    ShowPosition();
    return TRUE;
}

void CBluetoothCallListView::DeleteAll()
{
    // The current item is cleared before the children go, as in DeleteSelected.
    SetChildProperty(this, BTL_LIST, BTL_SETCURRENT, 0);
    if (CDataNode* calls = Calls())
        calls->RemoveAllChildren();
    UpdateList();
    // Index 0 is selected even when the list is now empty.
    SelectIndex(0);
    ShowPosition();
}

// ---------------------------------------------------------------------------
// Actions

int CBluetoothCallListView::OnHardKey(int code, int kind)
{
    // The phone-off key is always consumed but dials only on a short end or a long press.
    if (code == FID_EXT_PHONEOFFHELD) {
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            DialSelected();
        return 1;
    }
    // Every other held key steps the list.
    return BtStepListByKey(code, kind);
}

int CBluetoothCallListView::OnButton(int code)
{
    switch (code) {
    case BTCL_DELETE:
        DeleteSelected();
        break;
    case BTCL_DELETEALL:
        DeleteAll();
        break;
    case BTCL_CALL:
        DialSelected();
        break;
    default:
        // The remaining heard codes are paging codes, and the count changes with the page.
        Scroll(code);
        ShowPosition();
        break;
    }
    // Button actions always report 0.
    return 0;
}

int CBluetoothCallListView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // A hold start, long press or plain action of any key except the left up/down keys marks the
    // whole page for redraw.
    if (IsKeyAction(code) && code != KEY_REMOTE_LEFTUPHELD && code != KEY_REMOTE_LEFTDOWNHELD
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    // Held keys are checked before the list and the model, so those codes never reach the base.
    for (int key : kKeys) {
        if (code == key)
            return OnHardKey(code, kind);
    }
    // List actions go to the base first, then the position is refreshed from the new selection.
    if (code == BTL_LIST) {
        const int result = CBluetoothListPage::ActionIsInvoked(code, kind, param);
        ShowPosition();
        return result;
    }
    // Model notices go through the base first, then the position is refreshed because the list may
    // have changed.
    if (m_pBtModel && code == m_pBtModel->GetModelId()) {
        const int result = CBluetoothListPage::ActionIsInvoked(code, kind, param);
        ShowPosition();
        return result;
    }
    if (kind == AEV_DEFAULT)
        for (int id : kHeard) {
            if (id == code)
                return OnButton(code);
        }
    return CBluetoothListPage::ActionIsInvoked(code, kind, param);
}
