/*
 * The shared base of the search pages builds the field, the position label, the line buttons and
 * the result list, and hears its buttons and held keys only while attached. Each BTSR_SEARCH that
 * the field queues calls Search. Search clears the shared result list and the list node's rows,
 * refills the shared list through BtSearchPhonebook and adds one SearchResult row per match, so
 * row i stands for entry i. Selecting, dialling, showing details and deleting all go through that
 * index. The number search adds the keypad and passes its keys through TypeCharacter to the soft
 * keyboard.
 */
#include "Source/screens/bluetooth/BluetoothSearchView.h"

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
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothDialView.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/screens/bluetooth/BluetoothSearchEdit.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/BtPhonebookList.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SoftKeyboardLink.h"

#include <new>
#include <string_view>

namespace {

using devices::BtNode;

constexpr WCHAR kBluetoothSearchBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
// The character sent through the soft key to delete; TypeCharacter lets it through without first
// ending the composition.
constexpr WCHAR kBluetoothSearchBackspace = 8;
// The Hangul compatibility jamo range; a character inside it continues the syllable being composed
// instead of ending it.
constexpr WCHAR kJamoFirst = 0x3131;
constexpr WCHAR kJamoLast = 0x3163;
constexpr RECT kFieldBox = BtBox(14, 88, 197, 28);
constexpr DWORD kBluetoothSearchKeyFlags = IXF_INVALIDATEALL;

// The held hard keys the page subscribes to; ActionIsInvoked sends each of them to OnHardKey.
constexpr int kBluetoothSearchKeys[]
    = {FID_EXT_SEEKUPHELD,     FID_EXT_SEEKDOWNHELD,     KEY_REMOTE_LEFTUPHELD, KEY_REMOTE_LEFTDOWNHELD,
       KEY_REMOTE_RIGHTUPHELD, KEY_REMOTE_RIGHTDOWNHELD, FID_EXT_PHONEOFFHELD};

// The number search's keys, three to a row as on the dial pad.
struct NumberKey {
    int id;
    const WCHAR* image;
};
// The keys are laid out row by row. Entry i goes to column i % 3 and row i / 3, so entry 10 (key
// 0) lands in the middle of the fourth row.
constexpr NumberKey kNumberKeys[] = {
    {BTDV_KEY0 + 1, u"bt_dial_2_1_all.bmp"}, {BTDV_KEY0 + 2, u"bt_dial_2_2_all.bmp"},
    {BTDV_KEY0 + 3, u"bt_dial_2_3_all.bmp"}, {BTDV_KEY0 + 4, u"bt_dial_2_4_all.bmp"},
    {BTDV_KEY0 + 5, u"bt_dial_2_5_all.bmp"}, {BTDV_KEY0 + 6, u"bt_dial_2_6_all.bmp"},
    {BTDV_KEY0 + 7, u"bt_dial_2_7_all.bmp"}, {BTDV_KEY0 + 8, u"bt_dial_2_8_all.bmp"},
    {BTDV_KEY9, u"bt_dial_2_9_all.bmp"},     {BTDV_HASH, u"bt_dial_2_#_all.bmp"},
    {BTDV_KEY0, u"bt_dial_2_0_all.bmp"},     {BTDV_STAR, u"bt_dial_2_x_all.bmp"},
};
constexpr int kNumberColumns[] = {372, 512, 652};
constexpr int kNumberRows[] = {86, 163, 240, 317};
constexpr int kNumberKeyWidth = 135;
constexpr int kNumberKeyHeight = 72;
constexpr int kBluetoothSearchButtonRow = 394;
constexpr int kBluetoothSearchButtonHeight = 66;

// A node counts as having text only when it exists and its name is not empty.
bool BluetoothSearchHasText(const CDataNode* node)
{
    return node && !node->GetName().IsEmpty();
}

} // namespace

CBluetoothSearchView::CBluetoothSearchView(CBluetoothModel* model, BtSearchKind kind, int fieldId)
    : CBluetoothListView(model, BTLM_SEARCH), m_pBtModel(model), m_kind(kind), m_nFieldId(fieldId)
{
    // Both ranges are inclusive, so every id between the ends is heard; the first range covers
    // 12211 to 12216, BTSR_POSITION among them.
    HearClicks(BTSR_DETAILS, BTSR_SEARCH);
    HearClicks(BTPM_LINEUP, BTPM_LINEDOWN);
    m_listen.Subscribe(kBluetoothSearchKeys);
}

CBluetoothSearchView::~CBluetoothSearchView() = default;

int CBluetoothSearchView::Status(int id) const
{
    return m_pBtModel ? m_pBtModel->GetBridgeStatus(id, 0) : 0;
}

void CBluetoothSearchView::HearClicks(int first, int last)
{
    for (int id = first; id <= last; ++id)
        m_listen.Hear(id, AEV_DEFAULT);
}

void CBluetoothSearchView::AddCommonChildren(const Layout& layout)
{
    BtAddTitle(this, layout.title);
    BtAddButton(this, BTPB_SHOWMAIN, BtBox(669, 11, 125, 54), kBluetoothSearchBack);
    BtAddPicture(this, 0, BtBox(0, 75, 800, 405), layout.background);
    BtAddPicture(this, 0, layout.screenBox, layout.screen);
    // The field takes the page's field id so that Field and SearchText can find it. If the
    // allocation fails, the page has no field and Field returns null.
    if (auto* field = new (std::nothrow) CBluetoothSearchEdit) {
        IxElementParams params{};
        params.Clear();
        params.Set(kFieldBox.left, kFieldBox.top, kFieldBox.right - kFieldBox.left, kFieldBox.bottom - kFieldBox.top,
                   m_nFieldId, IXF_VCENTER);
        field->Create(&params);
        field->SetProperty(IXP_FONT, PopupFont(BTSF_STATE));
        AddChild(field);
    }
    BtAddLabel(this, BTSR_POSITION, layout.positionBox, IXF_HEND | IXF_VCENTER, BTSF_STATE, u"");
    BtAddButton(this, BTPM_LINEUP, BtBox(7, 136, 65, 167), u"search_page_longup_all.bmp");
    BtAddButton(this, BTPM_LINEDOWN, BtBox(7, 303, 65, 167), u"search_page_longdown_all.bmp");
    // The list is created under BTL_LIST; ActionIsInvoked follows that id's actions with a
    // position update, and the line buttons scroll it.
    if (auto* list = new (std::nothrow) CBTPhonebookList(m_pBtModel, BTLM_SEARCH)) {
        const RECT& box = layout.listBox;
        IxElementParams params{};
        params.Clear();
        params.Set(box.left, box.top, box.right - box.left, box.bottom - box.top, BTL_LIST, 0);
        list->Create(&params);
        AddChild(list);
    }
}

CBluetoothSearchEdit* CBluetoothSearchView::Field()
{
    // Searches all descendants for the field id; the result is null when the child is missing or
    // is not a search edit.
    return dynamic_cast<CBluetoothSearchEdit*>(FindChildDeep(m_nFieldId));
}

// ---------------------------------------------------------------------------
// Events

void CBluetoothSearchView::Listen(BOOL on)
{
    m_listen.Listen(this, on);
}

void CBluetoothSearchView::Attach()
{
    // Each attach starts afresh: the field gets focus and an empty text, the soft keyboard is
    // reset, and the position shows the current rows (0/0 after a detach has cleared them).
    Listen(TRUE);
    if (CBluetoothSearchEdit* field = Field()) {
        field->SetFocus();
        field->SetText(u"", 0);
    }
    ResetSoftKeyboard();
    ShowPosition();
}

LRESULT CBluetoothSearchView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        // The base handles the attach before the page's own setup runs.
        const LRESULT result = CBluetoothListView::OnEvent(code, param);
        Attach();
        return result;
    }
    if (code == IXEV_PAUSED) {
        ShowPosition();
    } else if (code == IXEV_DETACHED) {
        // Leaving clears the rows and the shared entries before listening stops, so the page comes
        // back with no old matches.
        ClearResults();
        Listen(FALSE);
    }
    return CBluetoothListView::OnEvent(code, param);
}

// ---------------------------------------------------------------------------
// The search and its results

IxString CBluetoothSearchView::SearchText()
{
    IxString text;
    // The field's text is fetched by a query on its id.
    QueryChild(this, m_nFieldId, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
    return text;
}

void CBluetoothSearchView::ClearResults()
{
    // The shared entries and the rows are cleared together so that their indexes stay paired.
    BtPhonebookShare().results.clear();
    if (CDataNode* rows = GetListNode())
        rows->RemoveAllChildren();
    ClearCurrentItem();
    UpdateList();
}

void CBluetoothSearchView::Search()
{
    CDataNode* rows = GetListNode();
    if (!m_pBtModel || !rows)
        return;
    const IxString text = SearchText();
    // An empty text leaves the previous results shown.
    if (text.IsEmpty())
        return;
    ClearResults();
    std::vector<CDataNode*>& results = BtPhonebookShare().results;
    // Matches are gathered from the phonebook branch of the model's tree into the shared list;
    // m_kind decides whether names or numbers are matched.
    BtSearchPhonebook(BtTreeList(m_pBtModel, static_cast<int>(BtNode::Phonebook)), std::u16string_view(text.Text()),
                      m_kind, &results);
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Each row copies its match's name and data under the SearchResult kind, so row i shows
        // result i.
        auto* row = new (std::nothrow)
            CDataNode(static_cast<int>(BtNode::SearchResult), results[i]->GetName().Text(), results[i]->GetData());
        if (!row) {
            // The shared list keeps to the rows that could be made.
            results.resize(i);
            break;
        }
        row->SetTotalCount(0);
        rows->AddChild(row);
    }
    UpdateList();
    ShowPosition();
}

int CBluetoothSearchView::SelectedIndex()
{
    // The current row's place among the list node's children; callers treat a negative value as no
    // selection.
    return CBTPhonebookList::PositionOf(GetListNode(), GetCurrentItem());
}

IxString CBluetoothSearchView::PositionText()
{
    CDataNode* rows = GetListNode();
    // With nothing selected (index -1) and 3 rows this gives "0/3"; with the first of 3 selected
    // it gives "1/3".
    return FormatText("%d/%d", SelectedIndex() + 1, rows ? rows->GetChildCount() : 0);
}

void CBluetoothSearchView::ShowPosition()
{
    SetChildText(this, BTSR_POSITION, PositionText(), TRUE);
}

CDataNode* CBluetoothSearchView::SelectedEntry()
{
    const int index = SelectedIndex();
    const std::vector<CDataNode*>& results = BtPhonebookShare().results;
    // The index is range-checked against the shared list, so a row with no shared entry yields
    // null.
    return index >= 0 && static_cast<std::size_t>(index) < results.size() ? results[index] : nullptr;
}

CDataNode* CBluetoothSearchView::SelectedContact()
{
    CDataNode* entry = SelectedEntry();
    // In a number search the match is a number node and its parent is the contact; in a name
    // search the match is the contact itself.
    return entry && m_kind == BtSearchKind::Numbers ? entry->GetParent() : entry;
}

BOOL CBluetoothSearchView::DialSelected()
{
    const int summary = Status(BTV_SUMMARY);
    // Dialling needs a summary from 2 to 4 (hands-free, audio with remote control, or phonebook
    // service) and no call being talked. Idle (1) and audio only (5) dial nothing.
    if (!m_pBtModel || summary < BTSUM_HANDSFREE || summary > BTSUM_PHONEBOOK
        || Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        return FALSE;
    CDataNode* entry = SelectedEntry();
    // A name match is a contact, so its first child with a non-empty name is dialled; a contact
    // with no such child dials nothing.
    if (entry && m_kind == BtSearchKind::Names) {
        CDataNode* number = entry->FirstChild();
        while (number && !BluetoothSearchHasText(number))
            number = number->Next();
        entry = number;
    }
    return BluetoothSearchHasText(entry) && m_pBtModel->Dial(entry);
}

BOOL CBluetoothSearchView::ShowDetails()
{
    CDataNode* contact = SelectedContact();
    if (!contact)
        return FALSE;
    // The contact is handed over through the shared state before the details page is requested.
    BtPhonebookShare().pSelected = contact;
    PushGlobalAction(BTPB_SHOWDETAILS, AEV_DEFAULT, 0);
    return TRUE;
}

void CBluetoothSearchView::DeleteSelected()
{
    CDataNode* rows = GetListNode();
    CDataNode* row = GetCurrentItem();
    const int index = SelectedIndex();
    if (!rows || !row || index < 0)
        return;
    std::vector<CDataNode*>& results = BtPhonebookShare().results;
    // The shared entry at the row's index is erased, keeping row i paired with entry i.
    if (static_cast<std::size_t>(index) < results.size())
        results.erase(results.begin() + index);
    // The current item is cleared before its row leaves the list node.
    ClearCurrentItem();
    rows->RemoveChild(row);
    UpdateList();
    ShowPosition();
}

// ---------------------------------------------------------------------------
// Keys and buttons

void CBluetoothSearchView::TypeCharacter(WCHAR character)
{
    IxKernel* kernel = IxGetKernel();
    CBluetoothSearchEdit* field = Field();
    if (!kernel || !field)
        return;
    field->SetFocus();
    // Anything but a jamo or a deletion stands after the syllable being
    // composed: the syllable is finished first.
    const bool jamo = character >= kJamoFirst && character <= kJamoLast;
    // For example, a digit typed while a syllable is being composed first commits the syllable and
    // resets the soft keyboard, so the digit follows it. A jamo or 8 goes straight to the soft
    // key, so the syllable can grow or lose its last part.
    if (!jamo && character != kBluetoothSearchBackspace && field->GetCompositionLength() > 0) {
        field->EndComposition();
        ResetSoftKeyboard();
    }
    kernel->RequestSoftKey(character);
}

int CBluetoothSearchView::OnHardKey(int code, int kind)
{
    // The held phone-off key dials the selected result on a short end or a long press; every kind
    // of this key is consumed by returning 1.
    if (code == FID_EXT_PHONEOFFHELD) {
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            DialSelected();
        return 1;
    }
    return BtStepListByKey(code, kind);
}

BOOL CBluetoothSearchView::OnButton(int code)
{
    switch (code) {
    case BTSR_SEARCH:
        Search();
        return TRUE;
    case BTPM_LINEUP:
    case BTPM_LINEDOWN:
        // Scrolls the list by one line, up for LINEUP and down for LINEDOWN.
        SetChildProperty(this, BTL_LIST, IXP_LISTBYLINES, code == BTPM_LINEUP ? -1 : 1);
        ShowPosition();
        return TRUE;
    case BTSR_ERASE:
        TypeCharacter(kBluetoothSearchBackspace);
        return TRUE;
    case BTSR_DELETE:
        DeleteSelected();
        return TRUE;
    case BTSR_DETAILS:
        ShowDetails();
        return TRUE;
    case BTSR_CALL:
        DialSelected();
        return TRUE;
    default:
        // Every other code goes to the page's own keys.
        return OnPageButton(code);
    }
}

int CBluetoothSearchView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Key actions redraw the whole page on hold start, long press or default.
    if (IsKeyAction(code) && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    // For the model's notices, a download start clears the results first, because the contact
    // nodes they point at are going. Every notice then reaches the base.
    if (m_pBtModel && code == m_pBtModel->GetModelId()) {
        // The contacts the results point at are going.
        if (kind == static_cast<int>(devices::BtReport::DownloadStarted)) {
            ClearResults();
            ShowPosition();
        }
        return CBluetoothListView::ActionIsInvoked(code, kind, param);
    }
    for (int key : kBluetoothSearchKeys) {
        if (code == key)
            return OnHardKey(code, kind);
    }
    if (code == BTL_LIST) {
        const int result = CBluetoothListView::ActionIsInvoked(code, kind, param);
        ShowPosition();
        return result;
    }
    // A default click handled here returns 0; unhandled codes fall through to the base.
    if (kind == AEV_DEFAULT && OnButton(code))
        return 0;
    return CBluetoothListView::ActionIsInvoked(code, kind, param);
}

// ---------------------------------------------------------------------------
// The number search

CBluetoothNumberSearch::CBluetoothNumberSearch(CBluetoothModel* model)
    : CBluetoothSearchView(model, BtSearchKind::Numbers, BTSR_NUMBERFIELD)
{
    // Hears every id from BTDV_KEY0 to BTDV_STAR (12151 to 12162), the pad's twelve keys.
    HearClicks(BTDV_KEY0, BTDV_STAR);
}

int CBluetoothNumberSearch::OnCreate(const IxElementParams* params)
{
    const int result = CBluetoothSearchView::OnCreate(params);
    AddCommonChildren(Layout{u"bt_number search_bg.bmp", u"bluetooth_tel_subbg_5.bmp", u"bluetooth_tel_screen_3.bmp",
                             BtBox(5, 78, 353, 46), BtBox(224, 91, 124, 24), BtBox(73, 135, 285, 336)});
    int i = 0;
    for (const NumberKey& key : kNumberKeys) {
        const RECT box = BtBox(kNumberColumns[i % 3], kNumberRows[i / 3], kNumberKeyWidth, kNumberKeyHeight);
        BtAddButton(this, key.id, box, key.image, kBluetoothSearchKeyFlags);
        ++i;
    }
    BtAddButton(this, BTSR_ERASE, BtBox(365, kBluetoothSearchButtonRow, 118, kBluetoothSearchButtonHeight),
                u"bt_dial_erase_all.bmp");
    BtAddButton(this, BTSR_DELETE, BtBox(487, kBluetoothSearchButtonRow, 90, kBluetoothSearchButtonHeight),
                u"bt_dial_del_all.bmp");
    BtAddButton(this, BTSR_DETAILS, BtBox(581, kBluetoothSearchButtonRow, 90, kBluetoothSearchButtonHeight),
                u"bt_dial_report_all.bmp");
    BtAddButton(this, BTSR_CALL, BtBox(675, kBluetoothSearchButtonRow, 119, kBluetoothSearchButtonHeight),
                u"bt_dial_smallcall_all.bmp");
    return result;
}

BOOL CBluetoothNumberSearch::OnPageButton(int code)
{
    // The dial pad's table maps the key id to its character; a code it maps to 0 is not a pad key
    // and is passed back as unhandled.
    const WCHAR character = CBluetoothDialView::KeyCharacter(code);
    if (!character)
        return FALSE;
    TypeCharacter(character);
    return TRUE;
}
