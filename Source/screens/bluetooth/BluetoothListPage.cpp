/*
 * Implements the list page base. The constructor registers the page's heard buttons and its hard
 * keys with the listen scope, and Listen later starts or stops them. Creation builds the list view
 * before the subclass adds its parts. The status, command, position and scroll helpers go through
 * the Bluetooth model's bridge or through the list child found by a deep search.
 */
#include "Source/screens/bluetooth/BluetoothListPage.h"

#include "Lib_cpp/controls/ListView.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/devices/DataNode.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtPhonebookList.h"

CBluetoothListPage::CBluetoothListPage(CBluetoothModel* model, int listKind, std::span<const int> heard, int heardKind,
                                       std::span<const int> keys)
    : CBluetoothListView(model, listKind), m_pBtModel(model)
{
    // Every heard id is registered with the one heardKind.
    for (int id : heard)
        m_listen.Hear(id, heardKind);
    m_listen.Subscribe(keys);
}

CBluetoothListPage::~CBluetoothListPage() = default;

int CBluetoothListPage::OnCreate(const IxElementParams* params)
{
    const int result = CBluetoothListView::OnCreate(params);
    // The subclass adds its parts only after the base list view has been created.
    AddChildren();
    return result;
}

void CBluetoothListPage::Listen(BOOL on)
{
    m_listen.Listen(this, on);
}

int CBluetoothListPage::Status(int id) const
{
    return m_pBtModel ? m_pBtModel->GetBridgeStatus(id, 0) : 0;
}

BOOL CBluetoothListPage::Command(int code, LPARAM value)
{
    return m_pBtModel && m_pBtModel->SendCommand(code, value) != 0;
}

IxString CBluetoothListPage::PositionIn(CDataNode* rows)
{
    const int count = rows ? rows->GetChildCount() : 0;
    // PositionOf gives a zero-based place, or a negative one when the current item is not among
    // the rows. For example, place 2 of 7 rows reads "3/7" and a miss reads "0/7". Null rows give
    // a count of 0.
    const int place = CBTPhonebookList::PositionOf(rows, GetCurrentItem());
    return FormatText("%d/%d", place < 0 ? 0 : place + 1, count);
}

void CBluetoothListPage::Scroll(int id)
{
    IxElement* list = FindChildDeep(BTL_LIST);
    if (!list)
        return;
    const int page = CBTPhonebookList::kRows;
    // A page move uses the phone book list's row count, and any id other than the three named ones
    // scrolls one line down.
    const int lines = id == BTPM_PAGEUP ? -page : id == BTPM_PAGEDOWN ? page : id == BTPM_LINEUP ? -1 : 1;
    list->SetProperty(IXP_LISTBYLINES, lines);
}
