/*
 * Lists the registered phones and manages pairing, deletion and connection, showing each step's
 * progress as a message popup on its own layer. Model notices, hard keys and buttons reach
 * ActionIsInvoked and go to OnModelNotice, OnHardKey or OnButton. OnModelNotice also passes every
 * notice on to the base list page. ShowMessage puts at most one popup on each layer, and
 * RemoveLater takes popups down, so connecting gives way to connected, audio only or failed, and
 * searching gives way to registering. m_pAsked holds the phone the delete question is about, from
 * AskDelete to AnswerDelete, and ForgetRemovedSelection clears it once that phone leaves the list.
 */
#include "Source/screens/bluetooth/BluetoothDevice.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/BtPhonebookList.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PopupParts.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

using devices::BtOperation;
using devices::BtReport;

constexpr WCHAR kBluetoothDeviceBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
constexpr WCHAR kBluetoothDeviceListBackground[] = u"\\NAND\\Wren\\Images\\Multi media\\video_play list_bg.bmp";

constexpr CBtMenuEntry kBluetoothDeviceMenu[] = {
    {TRUE, BTDP_REGISTER, u"new_regi_all.bmp"},
    {TRUE, BTDP_DELETE, u"del_regi_all.bmp"},
    {TRUE, BTDP_DISCONNECT, u"connect_off_all.bmp"},
    {TRUE, BTDP_CONNECT, u"connect_on_all.bmp"},
};

constexpr int kBluetoothDeviceHeard[]
    = {BTPM_PAGEUP,  BTPM_PAGEDOWN,   BTPM_LINEUP,   BTPM_LINEDOWN,   BTDP_REGISTER,     BTDP_DELETE,
       BTDP_CONNECT, BTDP_DISCONNECT, BTL_SEARCHING, BTL_REGISTERING, BTL_DELETEQUESTION};
constexpr int kBluetoothDeviceKeys[] = {FID_EXT_SEEKUPHELD,      FID_EXT_SEEKDOWNHELD,   KEY_REMOTE_LEFTUPHELD,
                                        KEY_REMOTE_LEFTDOWNHELD, KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_RIGHTDOWNHELD};

} // namespace

CBluetoothDevice::CBluetoothDevice(CBluetoothModel* model)
    : CBluetoothListPage(model, BTLM_DEVICES, kBluetoothDeviceHeard, 0, kBluetoothDeviceKeys)
{
}

void CBluetoothDevice::AddChildren()
{
    BtAddTitle(this, u"bluetooth_title_bg.bmp");
    BtAddButton(this, BTB_CALLPAGE, BtBox(669, 11, 125, 54), kBluetoothDeviceBack);
    CBluetoothMenuBar::AddTo(this, kBluetoothDeviceMenu);
    BtAddPicture(this, 0, BtBox(0, 75, 661, 405), kBluetoothDeviceListBackground);
    BtAddLabel(this, 0, BtBox(38, 110, 300, 24), IXF_VCENTER, BTSF_STATE, u"등록기기 (최대8개)");
    BtAddLabel(this, BTLC_COUNT, BtBox(531, 110, 100, 24), IXF_HEND | IXF_VCENTER, BTSF_STATE, u"");
    BtAddListColumn(this, m_pBtModel, BTLM_DEVICES, 552);
}

LRESULT CBluetoothDevice::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        // The searching check runs on each attach, so a page opened while the module is idle shows
        // the searching popup at once.
        Listen(TRUE);
        CheckSearching();
    } else if (code == IXEV_PAUSED) {
        ShowCount();
    } else if (code == IXEV_DETACHED) {
        Listen(FALSE);
    }
    return CBluetoothListPage::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// Count, popups and the connected phone

int CBluetoothDevice::DeviceCount() const
{
    CDataNode* devices = GetListNode();
    return devices ? devices->GetChildCount() : 0;
}

int CBluetoothDevice::IndexOf(const CDataNode* device) const
{
    return CBTPhonebookList::PositionOf(GetListNode(), device);
}

IxString CBluetoothDevice::CountText() const
{
    // With three phones registered the text is "3/" followed by BTDP_MAXDEVICES.
    return FormatText("%d/%d", DeviceCount(), int(BTDP_MAXDEVICES));
}

void CBluetoothDevice::ShowCount()
{
    SetChildText(this, BTLC_COUNT, CountText(), TRUE);
}

void CBluetoothDevice::ShowMessage(int layer, int message, int periodMs)
{
    // A layer that already has a popup is left as it is, so repeated notices never stack a second
    // popup on the same layer.
    if (IsLayerShown(layer))
        return;
    if (auto* popup = new (std::nothrow) CBTMessagePopup(message, periodMs))
        popup->Show(this, layer, kMessageBox, -1);
}

void CBluetoothDevice::RemoveLater(int layer)
{
    if (IsLayerShown(layer))
        PopLayerLater(layer);
}

void CBluetoothDevice::CheckSearching()
{
    if (Status(BTV_SUMMARY) == BTSUM_IDLE)
        ShowMessage(BTL_SEARCHING, BTMSG_SEARCHING, 0);
    // The whole page is marked for repaint even when no popup was added.
    IxKernel::MarkUpdateAll(this);
}

void CBluetoothDevice::UpdateConnectedDeviceStatus()
{
    // Without a connected phone nothing changes, so a connecting popup stays up until a connected
    // or failed notice arrives.
    if (Status(BTQ_CONNECTEDDEVICE) == 0) {
        NKDbgPrintfW(u"[CBluetoothDevice] UpdateConnectedDeviceStatus(), Connected device is NULL \r\n");
        return;
    }
    RemoveLater(BTL_CONNECTING);
    const int summary = Status(BTV_SUMMARY);
    // Hands-free through phonebook counts as a full phone connection. The audio-only notice is
    // removed, since the connection is now more than audio.
    if (summary >= BTSUM_HANDSFREE && summary <= BTSUM_PHONEBOOK) {
        RemoveLater(BTL_AUDIOONLY);
        ShowMessage(BTL_CONNECTED, BTMSG_CONNECTED, BTMSG_CONNECTEDMS);
    } else if (summary == BTSUM_AUDIOONLY) {
        ShowMessage(BTL_AUDIOONLY, BTMSG_AUDIOONLY, 0);
    }
}

void CBluetoothDevice::ForgetRemovedSelection()
{
    CDataNode* current = GetCurrentItem();
    // The list is refreshed before this runs, so a current item missing from it has been deleted.
    // The list's current row is cleared and index 0 is selected.
    if (current && IndexOf(current) < 0) {
        SetChildProperty(this, BTL_LIST, BTL_SETCURRENT, 0);
        SelectIndex(0);
    }
    // A pending delete question loses its phone too, so a later answer cannot reach a node that is
    // gone.
    if (m_pAsked && IndexOf(m_pAsked) < 0)
        m_pAsked = nullptr;
}

// ---------------------------------------------------------------------------
// Register, delete, connect

void CBluetoothDevice::Register()
{
    // Below the limit the module is told to search; the searching popup follows from its
    // SearchStarted notice, not from here.
    if (DeviceCount() < BTDP_MAXDEVICES)
        Command(Op(BtOperation::Search));
    else
        ShowMessage(BTL_DEVICELIMIT, BTMSG_DEVICELIMIT, 0);
}

void CBluetoothDevice::AskDelete()
{
    // While the question is open, another press neither re-asks nor changes the phone asked about.
    if (IsLayerShown(BTL_DELETEQUESTION))
        return;
    CDataNode* selected = GetCurrentItem();
    if (!selected || IndexOf(selected) < 0) {
        m_pAsked = nullptr;
        // The no-selection notice shares the question's layer, so its answer also goes through
        // AnswerDelete, where m_pAsked is null.
        ShowMessage(BTL_DELETEQUESTION, BTMSG_NODEVICESELECTED, 0);
        return;
    }
    m_pAsked = selected;
    ShowMessage(BTL_DELETEQUESTION, BTMSG_DELETEQUESTION, 0);
}

void CBluetoothDevice::AnswerDelete(int kind)
{
    const CDataNode* asked = m_pAsked;
    // The remembered phone is cleared before anything is checked, so any answer, OK or cancel,
    // ends the question.
    m_pAsked = nullptr;
    const int index = IndexOf(asked);
    if (kind != PPN_OK || index < 0)
        return;
    const int connected = Status(BTQ_CONNECTEDDEVICE);
    if (connected != 0 && connected == static_cast<int>(reinterpret_cast<LPARAM>(asked))) {
        ShowMessage(BTL_NODELETECONNECTED, BTMSG_NODELETECONNECTED, 0);
        return;
    }
    // Deletion goes by the phone's current position in the list, found again at answer time, not
    // by the row selected when the question was asked.
    Command(Op(BtOperation::DeletePairing), index);
}

void CBluetoothDevice::Connect()
{
    CDataNode* selected = GetCurrentItem();
    if (!selected || IndexOf(selected) < 0 || !m_pBtModel || !m_pBtModel->ConnectPhone(selected))
        return;
    // The connecting popup is shown only after the model accepts the request, so a refused connect
    // leaves no popup waiting.
    ShowMessage(BTL_CONNECTING, BTMSG_CONNECTING, 0);
}

// ---------------------------------------------------------------------------
// Actions

int CBluetoothDevice::OnHardKey(int code, int kind)
{
    return BtStepListByKey(code, kind);
}

int CBluetoothDevice::OnModelNotice(int kind)
{
    if (kind == BTNT_DEVICECHANGED) {
        ShowCount();
        UpdateConnectedDeviceStatus();
    } else if (kind == Notice(BtReport::ProfileChanged)) {
        // Profile changes below hands-free are ignored here and still reach the base page below.
        if (Status(BTV_SUMMARY) >= BTSUM_HANDSFREE)
            UpdateConnectedDeviceStatus();
    } else if (kind == Notice(BtReport::SearchStarted)) {
        ShowMessage(BTL_SEARCHING, BTMSG_SEARCHING, 0);
    } else if (kind == Notice(BtReport::SearchEnded)) {
        CheckSearching();
    } else if (kind == Notice(BtReport::SearchEndedByConnect)) {
        // Registering replaces searching only when searching was on screen. The registering
        // popup's own action later brings up the registered popup in OnButton.
        if (IsLayerShown(BTL_SEARCHING)) {
            PopLayerLater(BTL_SEARCHING);
            ShowMessage(BTL_REGISTERING, BTMSG_REGISTERING, BTMSG_REGISTERINGMS);
        }
        CheckSearching();
    } else if (kind == Notice(BtReport::ConnectFailed)) {
        // Each progress popup is taken down, whichever of them is up, before the failure notice
        // appears.
        for (int layer : {int(BTL_CONNECTING), int(BTL_AUDIOONLY), int(BTL_CONNECTED)})
            RemoveLater(layer);
        ShowMessage(BTL_CONNECTFAILED, BTMSG_CONNECTFAILED, 0);
    } else if (kind == Notice(BtReport::DeviceDeleted)) {
        // The list is updated first: ForgetRemovedSelection finds removed phones by their absence
        // from the refreshed list.
        UpdateList();
        ForgetRemovedSelection();
        ShowCount();
        CheckSearching();
    }
    // Reached only from ActionIsInvoked after it has checked m_pBtModel, so the model is present.
    // Every notice, handled here or not, also reaches the base page.
    return CBluetoothListPage::ActionIsInvoked(m_pBtModel->GetModelId(), kind, 0);
}

int CBluetoothDevice::OnButton(int code, int kind)
{
    switch (code) {
    case BTPM_PAGEUP:
    case BTPM_PAGEDOWN:
    case BTPM_LINEUP:
    case BTPM_LINEDOWN:
        if (kind == AEV_DEFAULT)
            Scroll(code);
        break;
    case BTDP_REGISTER:
        if (kind == AEV_DEFAULT)
            Register();
        break;
    case BTDP_DELETE:
        if (kind == AEV_DEFAULT)
            AskDelete();
        break;
    case BTL_DELETEQUESTION:
        // The popup's answer (PPN_OK or another kind) is passed on unfiltered; AnswerDelete
        // decides.
        AnswerDelete(kind);
        break;
    case BTDP_CONNECT:
        if (kind == AEV_DEFAULT)
            Connect();
        break;
    case BTDP_DISCONNECT:
        if (kind == AEV_DEFAULT && Status(BTQ_CONNECTEDDEVICE) != 0)
            Command(Op(BtOperation::Disconnect));
        break;
    case BTL_SEARCHING:
        if (kind == PPN_CANCEL)
            Command(Op(BtOperation::CancelSearch));
        break;
    case BTL_REGISTERING:
        // Whatever action the registering popup sends brings up the registered popup.
        ShowMessage(BTL_REGISTERED, BTMSG_REGISTERED, BTMSG_REGISTEREDMS);
        break;
    default:
        break;
    }
    return 0;
}

int CBluetoothDevice::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Hold start, long press and default actions of hard keys repaint the whole page, except the
    // left remote keys held up or down.
    if (IsKeyAction(code) && code != KEY_REMOTE_LEFTUPHELD && code != KEY_REMOTE_LEFTDOWNHELD
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    if (m_pBtModel && code == m_pBtModel->GetModelId())
        return OnModelNotice(kind);
    for (int key : kBluetoothDeviceKeys) {
        if (code == key)
            return OnHardKey(code, kind);
    }
    for (int id : kBluetoothDeviceHeard) {
        if (id == code)
            return OnButton(code, kind);
    }
    return CBluetoothListPage::ActionIsInvoked(code, kind, param);
}
