/*
 * Shows one phonebook contact as a five-row list and dials one of its numbers. The contact is not
 * stored here: Fill and DialChosen each read the shared phonebook selection at the moment they
 * run, and RowsOf and NumberFor read that node's children, the first three of which are the
 * numbers. The call button and the phone-off key both end in DialChosen, which maps the list's
 * selected row to a number with NumberFor and hands it to the model. Listening starts when the
 * page is attached and stops when it is detached.
 */
#include "Source/screens/bluetooth/BluetoothContactInfo.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ItemContainerView.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/PopupParts.h"

#include <new>

namespace {

using devices::BtNode;

constexpr WCHAR kBluetoothContactInfoBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
constexpr int kNumbers = 3; // mobile, home, office
constexpr int kBluetoothContactInfoRowHeight = 50;
constexpr RECT kRowText{20, 12, 453, 26}; // x, y, width, height: one line in the middle of the row
constexpr const WCHAR* kCaptions[] = {u"이  름", u"핸 드 폰", u"집", u"사 무 실", u"대표전화"};
constexpr const WCHAR* kBluetoothContactInfoKinds[] = {u"핸드폰", u"집", u"사무실"};

bool HasText(const CDataNode* node)
{
    return node && !node->GetName().IsEmpty();
}

bool IsContact(const CDataNode* node)
{
    return node && node->GetId() == static_cast<int>(BtNode::Contact);
}

// The first number with a text among the first three, and its place.
const CDataNode* MainNumber(const CDataNode* contact, int* place)
{
    int i = 0;
    // A fourth child or later is never chosen as the main number, even when the first three are
    // empty.
    for (const CDataNode* number = contact->FirstChild(); number && i < kNumbers; number = number->Next(), ++i) {
        if (HasText(number)) {
            *place = i;
            return number;
        }
    }
    return nullptr;
}

} // namespace

CBluetoothContactInfo::CBluetoothContactInfo(CBluetoothModel* model)
    : m_pModel(IxRef<CBluetoothModel>::Share(model)), m_listen{{BTCI_CALL, AEV_DEFAULT}}
{
    m_listen.Subscribe(FID_EXT_PHONEOFFHELD);
}

CBluetoothContactInfo::~CBluetoothContactInfo() = default;

int CBluetoothContactInfo::Status(int id) const
{
    // Without a model every status reads as 0, which DialChosen then treats as a state in which it
    // cannot dial.
    return m_pModel ? m_pModel->GetBridgeStatus(id, 0) : 0;
}

int CBluetoothContactInfo::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddChildren();
    return result;
}

void CBluetoothContactInfo::AddChildren()
{
    BtAddTitle(this, u"bt_title_info_bg.bmp");
    BtAddButton(this, BTPB_SHOWMAIN, BtBox(669, 11, 125, 54), kBluetoothContactInfoBack);
    BtAddPicture(this, 0, BtBox(0, 75, 800, 405), u"bt_info_subbg_1.bmp");
    for (int i = 0; i < kRows; ++i)
        BtAddLabel(this, 0, BtBox(68, 123 + i * kBluetoothContactInfoRowHeight, 152, 23), IXF_VCENTER, BTSF_STATE,
                   kCaptions[i]);
    if (auto* list = new (std::nothrow) IxStringListView(kRows, 1, 0, 0, 0, 0)) {
        list->SetId(BTL_LIST);
        list->SetRectNow(BtBox(235, 113, 513, kRows * kBluetoothContactInfoRowHeight));
        list->SetFlags(IXF_HITCLIENT, 0);
        list->CreateItems(nullptr);
        if (IxImage* row = BtPicture(u"bt_info_all.bmp", 2))
            list->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(row));
        list->SetProperty(IXP_TEXTRECT, reinterpret_cast<LPARAM>(&kRowText));
        list->SetProperty(IXP_FONT, PopupFont(BTSF_ROW));
        list->SetProperty(IXP_FONTSELECTED, PopupFont(BTSF_ROWCHOSEN));
        AddChild(list);
    }
    BtAddButton(this, BTCI_CALL, BtBox(52, 399, 165, 63), u"bt_info_call_all.bmp");
}

void CBluetoothContactInfo::Listen(BOOL on)
{
    m_listen.Listen(this, on);
}

LRESULT CBluetoothContactInfo::OnEvent(int code, LPARAM param)
{
    // The list is refilled on IXEV_PAUSED, so each showing reads the shared contact again rather
    // than keeping rows from an earlier one.
    if (code == IXEV_ATTACHED)
        Listen(TRUE);
    else if (code == IXEV_PAUSED)
        Fill();
    else if (code == IXEV_DETACHED)
        Listen(FALSE);
    return IxView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// The rows and dialling

void CBluetoothContactInfo::RowsOf(const CDataNode* contact, IxStringArray* rows)
{
    if (!rows || !IsContact(contact))
        return;
    rows->Add(contact->GetName());
    // Every child becomes a row, empty ones included, so a number keeps its row position. This is
    // what lets NumberFor map rows 1 to 3 straight to children 0 to 2.
    for (const CDataNode* number = contact->FirstChild(); number; number = number->Next())
        rows->Add(number->GetName());
    int place = -1;
    if (MainNumber(contact, &place))
        rows->AddText(kBluetoothContactInfoKinds[place]);
}

const CDataNode* CBluetoothContactInfo::NumberFor(const CDataNode* contact, int row)
{
    if (!IsContact(contact))
        return nullptr;
    // Row 0 (the name), row 4 (the kind) and -1 (nothing selected) all fall through to the main
    // number. Row 2 reads child 1, the home number, and an empty one yields null rather than the
    // main number.
    if (row >= 1 && row <= kNumbers) {
        const CDataNode* number = contact->ChildAt(row - 1);
        return HasText(number) ? number : nullptr;
    }
    int place = -1;
    return MainNumber(contact, &place);
}

void CBluetoothContactInfo::Fill()
{
    IxStringArray rows;
    RowsOf(BtPhonebookShare().pSelected, &rows);
    SetChildProperty(this, BTL_LIST, IXP_STRINGLISTSTRINGS, reinterpret_cast<LPARAM>(&rows));
}

BOOL CBluetoothContactInfo::DialChosen()
{
    const int summary = Status(BTV_SUMMARY);
    // Dialling needs a phone whose summary lies between hands-free and phonebook and that is not
    // already in a talking call.
    if (!m_pModel || summary < BTSUM_HANDSFREE || summary > BTSUM_PHONEBOOK
        || Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        return FALSE;
    auto* list = dynamic_cast<IxStringListView*>(FindChildDeep(BTL_LIST));
    const int row = list ? list->GetSelectedIndex() : -1;
    // The contact is read again here, not reused from Fill, so a selection cleared since the page
    // was filled yields null and nothing is dialled.
    const CDataNode* number = NumberFor(BtPhonebookShare().pSelected, row);
    return number && m_pModel->DialNumber(number->GetName().Text());
}

int CBluetoothContactInfo::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == FID_EXT_PHONEOFFHELD) {
        // Every kind of the phone-off key is consumed (1 is returned), but only the short end or
        // the long press dials, so one press dials once.
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            DialChosen();
        return 1;
    }
    if (code == BTCI_CALL && kind == AEV_DEFAULT) {
        DialChosen();
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}
