/*
 * Shows one level of the Bluetooth data tree (devices, calls, phonebook or search results) in a
 * list view that reuses its rows. The list keeps the node whose children it lists and a selected
 * node; SetProperty swaps these in, Recompute derives the selected and current positions and the
 * count, and the view binds each visible row to a child by index. Each row is a CBTPhonebookItem
 * with a mode-dependent bar, an icon and a label. The child node's pointer travels as the row's
 * value, and IconOf uses it to pick the icon from the images the list loads once at creation.
 */
#include "Source/ui/BtPhonebookList.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/AuxModel.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/PopupParts.h"

namespace {

using devices::BtNode;

constexpr COLORREF kBtPhonebookListTransparent = 0xFF00FF;
constexpr int kRowsMade = CBTPhonebookList::kRows + 1;
constexpr RECT kIconBox{10, 6, 10 + 38, 6 + 38};
constexpr int kLabelX = 60;
constexpr int kLabelWidth = 490;

// Entry i is loaded as icon id BTI_FIRST + i, so this order must follow the BTI ids.
const WCHAR* const kIconFiles[] = {
    u"\\NAND\\Wren\\Images\\Bluetooth\\check_nor.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\check_check.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_dialout.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_dialin.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_pbook_icon_none.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_pbook_icon_cellphone.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_pbook_icon_home.bmp",
    u"\\NAND\\Wren\\Images\\Bluetooth\\bt_pbook_icon_office.bmp",
};
constexpr WCHAR kPlayBar[] = u"\\NAND\\Wren\\Images\\Multi media\\long_list_play.bmp";
constexpr WCHAR kTouchBar[] = u"\\NAND\\Wren\\Images\\Multi media\\long_list_touch.bmp";
constexpr WCHAR kNameBar[] = u"\\NAND\\Wren\\Images\\Bluetooth\\num_name_bar_all.bmp";
constexpr WCHAR kSearchBar[] = u"\\NAND\\Wren\\Images\\Bluetooth\\number_search_bar_all.bmp";

// A null node reads as 0.
int Kind(const CDataNode* node)
{
    return node ? node->GetId() : 0;
}

// The row's bar in its two frames (normal, pressed) for the list mode.
IxImage* RowBackground(int listMode)
{
    switch (listMode) {
    case BTLM_DEVICES:
    case BTLM_CALLS: {
        if (!PopupPictureExists(kPlayBar) || !PopupPictureExists(kTouchBar))
            return nullptr;
        IxStringArray paths;
        paths.AddText(kPlayBar);
        paths.AddText(kTouchBar);
        return IxImageRef::CreateFromList(nullptr, paths, IXLM_NOW);
    }
    case BTLM_PHONEBOOK:
        return PopupPictureExists(kNameBar) ? IxImageRef::CreateFrames(nullptr, kNameBar, 2, IXLM_NOW) : nullptr;
    case BTLM_SEARCH:
        return PopupPictureExists(kSearchBar) ? IxImageRef::CreateFrames(nullptr, kSearchBar, 2, IXLM_NOW) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The row

CBTPhonebookItem::CBTPhonebookItem(AuxModel* model, int listMode)
    : m_pModel(IxRef<AuxModel>::Share(model)), m_nListMode(listMode)
{
}

CBTPhonebookItem::~CBTPhonebookItem() {}

void CBTPhonebookItem::Build(int width, int height, int font)
{
    SetRectNow(RECT{0, 0, width, height});
    if (IxImage* background = RowBackground(m_nListMode))
        SetBackground(background);
    auto* icon = new IxStaticImage;
    icon->SetId(BTL_ICON);
    icon->SetRectNow(kIconBox);
    AddChild(icon);
    auto* label = new IxStaticText;
    label->SetId(BTL_LABEL);
    label->SetRectNow(RECT{kLabelX, 0, kLabelX + kLabelWidth, height});
    label->SetFlags(IXF_VCENTER, 0);
    label->SetProperty(IXP_FONT, font);
    AddChild(label);
}

int CBTPhonebookItem::SetProperty(int id, LPARAM value)
{
    if (id == BTL_SETCURRENT) {
        // A value of 0 leaves the row unmarked; any other value marks it.
        SetUnmarked(value == 0, TRUE);
        // A phone's check follows the connected phone, which changes while
        // the row keeps its phone (the text and value stay, so nothing else
        // would draw it anew).
        if (m_nListMode == BTLM_DEVICES)
            ShowIcon(GetValue());
        return 1;
    }
    return IxListRowView::SetProperty(id, value);
}

void CBTPhonebookItem::ShowTextValue(const IxString& text, LPARAM value)
{
    if (IxElement* label = FindChildDeep(BTL_LABEL))
        label->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    ShowIcon(value);
}

void CBTPhonebookItem::ShowIcon(LPARAM value)
{
    // The value is the row's node pointer. Zero or a negative value means no node, and so
    // BTI_NONE.
    const auto* node = value > 0 ? reinterpret_cast<const CDataNode*>(value) : nullptr;
    const int icon = node ? CBTPhonebookList::IconOf(m_pModel, node) : BTI_NONE;
    // Only the icons of the table are drawn: another id shows none.
    IxImage* image = icon >= BTI_FIRST && icon <= BTI_LAST ? ListImage(icon) : nullptr;
    if (image) {
        image->Release(); // PutIcon takes its own reference
        // At once: a row filled after the list's layout gets no other one,
        // and an icon waiting for it would not be drawn.
        PutIcon(BTL_ICON, icon, TRUE);
        return;
    }
    // An id without a loaded image hides the icon child rather than leaving an old icon in place.
    if (IxElement* child = FindChildDeep(BTL_ICON))
        child->Show(FALSE, FALSE);
}

// ---------------------------------------------------------------------------
// The list

CBTPhonebookList::CBTPhonebookList(AuxModel* model, int listMode)
    : IxDataListView(kRows, 1, 0, 0, kStyle, 0, 0, 0, 0, 1000, 20, 20), m_pModel(IxRef<AuxModel>::Share(model)),
      m_nListMode(listMode)
{
}

CBTPhonebookList::~CBTPhonebookList() {}

int CBTPhonebookList::OnCreate(const IxElementParams* params)
{
    const int result = IxDataListView::OnCreate(params);
    // A missing icon file leaves that id without an image, and rows then hide their icon for it.
    for (int i = 0; i <= BTI_LAST - BTI_FIRST; ++i) {
        if (!PopupPictureExists(kIconFiles[i]))
            continue;
        auto* image = new IxBitmapImage(kIconFiles[i], IXLM_NOW);
        image->Control(IXIC_COLORKEY, kBtPhonebookListTransparent);
        SetItemData(BTI_FIRST + i, image);
    }
    // Integer division, so any remainder of the height stays blank below the last row.
    const int rowHeight = Height() / kRows;
    for (int i = 0; i < kRowsMade; ++i) {
        auto* row = new CBTPhonebookItem(m_pModel, m_nListMode);
        row->Build(Width(), rowHeight, PopupFont(BTF_TITLE));
        AddItemElement(row);
    }
    return result;
}

// A linear search from the first child; -1 for a null list or item, or for an item not in the
// list.
int CBTPhonebookList::PositionOf(const CDataNode* list, const CDataNode* item)
{
    if (!list || !item)
        return -1;
    int i = 0;
    for (const CDataNode* child = list->FirstChild(); child; child = child->Next(), ++i) {
        if (child == item)
            return i;
    }
    return -1;
}

int CBTPhonebookList::CurrentEntry() const
{
    // In call and phonebook mode, the current entry is the selected node. Device mode matches the
    // node whose address equals the bridge's answer, and an answer of 0 gives no current entry.
    // Search mode uses the model's target node.
    const CDataNode* current = m_pSelected;
    if (m_nListMode == BTLM_DEVICES) {
        // The connected device: the bridge answers its node's address.
        current = nullptr;
        const int connected = m_pModel ? m_pModel->GetBridgeStatus(BTQ_CONNECTEDDEVICE, 0) : 0;
        for (const CDataNode* child = m_pList ? m_pList->FirstChild() : nullptr; child && connected;
             child = child->Next()) {
            if (static_cast<int>(reinterpret_cast<LPARAM>(child)) == connected)
                current = child;
        }
    } else if (m_nListMode == BTLM_SEARCH) {
        current = m_pModel ? m_pModel->GetTargetNode() : nullptr;
    }
    return PositionOf(m_pList, current);
}

void CBTPhonebookList::Recompute()
{
    m_nSelectedEntry = PositionOf(m_pList, m_pSelected);
    m_nCurrentEntry = CurrentEntry();
    m_nEntries = m_pList ? m_pList->GetChildCount() : 0;
    // The count is passed along with whether the list is shown.
    SetCount(m_nEntries, !HasFlag(IXF_HIDDEN));
}

int CBTPhonebookList::SetProperty(int id, LPARAM value)
{
    switch (id) {
    // A new list starts from the top; BTL_REFRESH takes a list too but keeps the scroll position,
    // and BTL_SETCURRENT keeps the list.
    case BTL_SETLIST:
        m_pList = reinterpret_cast<CDataNode*>(value);
        Recompute();
        ScrollTo(kIxListReset, 0, FALSE, FALSE);
        Rebind();
        return 1;
    case BTL_SETCURRENT:
        m_pSelected = reinterpret_cast<CDataNode*>(value);
        Recompute();
        Rebind();
        return 1;
    case BTL_REFRESH:
        m_pList = reinterpret_cast<CDataNode*>(value);
        Recompute();
        Rebind();
        return 1;
    default:
        return IxDataListView::SetProperty(id, value);
    }
}

CDataNode* CBTPhonebookList::ItemAt(int index) const
{
    if (!m_pList)
        return nullptr;
    // The two special indexes map to the stored positions, and any other negative index means the
    // last entry. Anything out of range, including a stored position of -1, gives null.
    if (index == IXLI_CURRENTITEM)
        index = m_nCurrentEntry;
    else if (index == IXLI_SELECTEDITEM)
        index = m_nSelectedEntry;
    else if (index < 0)
        index = m_nEntries - 1;
    return index >= 0 && index < m_nEntries ? m_pList->ChildAt(index) : nullptr;
}

int CBTPhonebookList::Query(int code, LPARAM* out)
{
    if (code != BTL_ITEMAT)
        return IxDataListView::Query(code, out);
    // *out carries the index in and the node out; 1 only when a node was found.
    if (!out)
        return 0;
    CDataNode* item = ItemAt(static_cast<int>(*out));
    *out = reinterpret_cast<LPARAM>(item);
    return item ? 1 : 0;
}

void CBTPhonebookList::BindItem(IxElement* element, int index)
{
    SetItemContents(element, index, FALSE);
}

void CBTPhonebookList::SetItemContents(IxElement* row, int index, BOOL flag)
{
    if (!row)
        return;
    // Rows past the end, or rows without a list, get empty text and value 0. The flag is passed on
    // only for a negative index; other out-of-range indexes pass TRUE.
    if (index < 0 || index >= m_nEntries || !m_pList) {
        SetElementText(row, IxString(), 0, index < 0 ? flag : TRUE);
        return;
    }
    CDataNode* entry = m_pList->ChildAt(index);
    SetElementText(row, entry ? entry->GetName() : IxString(), reinterpret_cast<LPARAM>(entry), FALSE);
    // Only device rows learn whether they hold the connected phone; the row turns this into its
    // mark and redraws its check.
    if (m_nListMode == BTLM_DEVICES)
        row->SetProperty(BTL_SETCURRENT, index == m_nCurrentEntry);
}

int CBTPhonebookList::IconOf(AuxModel* model, const CDataNode* node)
{
    switch (static_cast<BtNode>(Kind(node))) {
    case BtNode::Contact: {
        // A contact shows the kind of its first number.
        for (const CDataNode* number = node->FirstChild(); number; number = number->Next()) {
            if (!number->GetName().IsEmpty())
                return IconOf(model, number);
        }
        return BTI_CONTACT;
    }
    case BtNode::Device: {
        const int connected = model ? model->GetBridgeStatus(BTQ_CONNECTEDDEVICE, 0) : 0;
        // Checked only when the bridge answers nonzero and the answer equals this node's address.
        return connected && connected == static_cast<int>(reinterpret_cast<LPARAM>(node)) ? BTI_CHECKED : BTI_UNCHECKED;
    }
    case BtNode::Dialled:
        return BTI_DIALLED;
    case BtNode::Received:
        return BTI_RECEIVED;
    case BtNode::Mobile:
        return BTI_MOBILE;
    case BtNode::Home:
        return BTI_HOME;
    case BtNode::Work:
        return BTI_OFFICE;
    default:
        return BTI_NONE;
    }
}

IxImage* CBTPhonebookList::IconImage(const IxListImageTable& table, int icon)
{
    // Ids outside the icon range give null rather than a table lookup.
    return icon >= BTI_FIRST && icon <= BTI_LAST ? table.Get(icon) : nullptr;
}
