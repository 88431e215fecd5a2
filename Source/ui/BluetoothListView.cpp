/*
 * Binds one child list of the Bluetooth model's data tree to the list control child and keeps it
 * in step with model notices and touches. Listening starts on attach and stops on detach. A
 * successful start calls BuildList, which finds the node whose id equals the list kind and hands
 * it and the current item to the control. Later model notices only recount the list, and a touch
 * asks the control for the item at the touched index.
 */
#include "Source/ui/BluetoothListView.h"

#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/models/AuxModel.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtPhonebookList.h"

CBluetoothListView::CBluetoothListView(AuxModel* model, int listKind)
    : m_pModel(IxRef<AuxModel>::Share(model)), m_nListKind(listKind), m_nListId(BTL_LIST)
{
    if (!m_pModel)
        return;
    // The list id with kind 0 and the model's id are what the listen scope delivers once
    // listening.
    m_listen.Hear(BTL_LIST, 0);
    m_listen.Subscribe(m_pModel->GetModelId());
}

CBluetoothListView::~CBluetoothListView() = default;

LRESULT CBluetoothListView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED && m_pModel && !m_listen.IsListening()) {
        m_listen.Listen(this, TRUE);
        // A failed Listen leaves the list unbuilt until the next attach.
        if (m_listen.IsListening())
            BuildList();
    } else if (code == IXEV_DETACHED) {
        m_listen.Listen(this, FALSE);
    }
    return IxView::OnEvent(code, param);
}

void CBluetoothListView::BuildList()
{
    CDataNode* root = m_pModel ? m_pModel->GetRoot() : nullptr;
    CDataNode* found = nullptr;
    for (CDataNode* child = root ? root->FirstChild() : nullptr; child && !found; child = child->Next()) {
        if (child->GetId() == m_nListKind)
            found = child;
    }
    if (!found)
        return;
    m_pList = found;
    if (IxKernel* kernel = IxGetKernel())
        kernel->Service(IXSVC_FLAGFRAME, nullptr, 0);
    IxElement* list = List();
    if (!list)
        return;
    list->SetProperty(BTL_SETLIST, reinterpret_cast<LPARAM>(m_pList));
    // A current item kept from an earlier build is handed back; only a first build falls back to
    // the first child, which is null for an empty list.
    if (!m_pItem)
        m_pItem = m_pList->FirstChild();
    list->SetProperty(BTL_SETCURRENT, reinterpret_cast<LPARAM>(m_pItem));
}

void CBluetoothListView::UpdateList()
{
    if (IxElement* list = List())
        list->SetProperty(BTL_REFRESH, reinterpret_cast<LPARAM>(m_pList));
}

void CBluetoothListView::ClearCurrentItem()
{
    m_pItem = nullptr;
    if (IxElement* list = List())
        list->SetProperty(BTL_SETCURRENT, 0);
}

void CBluetoothListView::SelectIndex(int index)
{
    IxElement* list = List();
    if (!list)
        return;
    LPARAM item = index;
    // The query reads the index from the LPARAM and writes the item node back into it; a null node
    // clears m_pItem but leaves the control's selection as it was.
    list->Query(BTL_ITEMAT, &item);
    m_pItem = reinterpret_cast<CDataNode*>(item);
    if (m_pItem)
        list->SetProperty(BTL_SETCURRENT, item);
}

int CBluetoothListView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == m_pModel->GetModelId()) {
        const BOOL devicesChanged
            = (kind == BTNT_DEVICECHANGED || kind == BTNT_DEVICEDELETED) && m_nListKind == BTLM_DEVICES;
        if (devicesChanged || kind == BTNT_LISTCHANGED)
            UpdateList();
        return 0;
    }
    if (code == m_nListId) {
        if (kind == AEV_DEFAULT && param >= 0)
            SelectIndex(static_cast<int>(param));
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}
