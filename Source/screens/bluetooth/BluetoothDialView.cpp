/*
 * A dial pad page: its keys type characters into a text field, and the call button or the call key
 * dials what the field holds. Key presses go through the kernel as soft keys to the focused field,
 * and Number reads the field back. Listening runs from attach to detach. Each attach clears the
 * field, focuses it and looks up the call list again, and Dial will not dial without that list.
 * During a talking call, each typed digit is also sent to the phone as a tone.
 */
#include "Source/screens/bluetooth/BluetoothDialView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/TextEdit.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/PopupParts.h"

#include <new>

namespace {

constexpr WCHAR kBluetoothDialBackspace = 8;
constexpr DWORD kBluetoothDialKeyFlags = IXF_INVALIDATEALL;

struct DialKey {
    int id;
    const WCHAR* image;
    WCHAR character;
};
// Three to a row, left to right, top to bottom.
constexpr DialKey kBluetoothDialKeys[] = {
    {BTDV_KEY0 + 1, u"bt_dial_1_1_all.bmp", u'1'}, {BTDV_KEY0 + 2, u"bt_dial_1_2_all.bmp", u'2'},
    {BTDV_KEY0 + 3, u"bt_dial_1_3_all.bmp", u'3'}, {BTDV_KEY0 + 4, u"bt_dial_1_4_all.bmp", u'4'},
    {BTDV_KEY0 + 5, u"bt_dial_1_5_all.bmp", u'5'}, {BTDV_KEY0 + 6, u"bt_dial_1_6_all.bmp", u'6'},
    {BTDV_KEY0 + 7, u"bt_dial_1_7_all.bmp", u'7'}, {BTDV_KEY0 + 8, u"bt_dial_1_8_all.bmp", u'8'},
    {BTDV_KEY9, u"bt_dial_1_9_all.bmp", u'9'},     {BTDV_HASH, u"bt_dial_1_#_all.bmp", u'#'},
    {BTDV_KEY0, u"bt_dial_1_0_all.bmp", u'0'},     {BTDV_STAR, u"bt_dial_1_x_all.bmp", u'*'},
};
constexpr int kKeyColumns[] = {95, 200, 305};
constexpr int kKeyRows[] = {197, 257, 317, 377};
constexpr int kKeyWidth = 103;
constexpr int kKeyHeight = 59;

constexpr CBtMenuEntry kBluetoothDialMenu[] = {
    {TRUE, BTB_DIALPAGE, u"mbtn_dial_all.bmp"},
    {TRUE, BTB_PHONEBOOKPAGE, u"mbtn_telebook_all.bmp"},
    {TRUE, BTB_MUSICPAGE, u"mbtn_audio_all.bmp"},
    {TRUE, BTB_DEVICEPAGE, u"mbtn_dviceset_all.bmp"},
};

} // namespace

CBluetoothDialView::CBluetoothDialView(CBluetoothModel* model) : m_pModel(IxRef<CBluetoothModel>::Share(model))
{
    // The ids from BTDV_KEY0 to BTDV_CALL are heard as one contiguous range, covering the twelve
    // keys, the correction button and the call button.
    for (int id = BTDV_KEY0; id <= BTDV_CALL; ++id)
        m_listen.Hear(id, AEV_DEFAULT);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
    m_listen.Subscribe(FID_EXT_PHONEOFFHELD);
}

CBluetoothDialView::~CBluetoothDialView()
{
    // Listening stops on destruction as well, for a page destroyed while still attached.
    Detach();
}

WCHAR CBluetoothDialView::KeyCharacter(int id)
{
    for (const DialKey& key : kBluetoothDialKeys) {
        if (key.id == id)
            return key.character;
    }
    // Ids with no key, such as the correction and call buttons, give 0, which OnDialKey takes as
    // nothing to type.
    return 0;
}

int CBluetoothDialView::Status(int id) const
{
    return m_pModel ? m_pModel->GetBridgeStatus(id, 0) : 0;
}

// ---------------------------------------------------------------------------
// Building

int CBluetoothDialView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    BtAddTitle(this, u"bluetooth_title_bg.bmp");
    BtAddButton(this, BTB_CALLPAGE, BtBox(669, 11, 125, 54), u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp");
    CBluetoothMenuBar::AddTo(this, kBluetoothDialMenu);
    BtAddPicture(this, 0, BtBox(0, 75, 661, 405), u"bluetooth_tel_subbg_2.bmp");
    BtAddLabel(this, BTDV_LINE, BtBox(132, 140, 398, 26), IXF_HCENTER | IXF_VCENTER, BTSF_STATE, u"");
    if (auto* field = new (std::nothrow) IxTextEdit(-1)) {
        IxElementParams fieldParams{};
        fieldParams.Clear();
        fieldParams.Set(100, 124, 304, 40, BTDV_FIELD, IXF_VCENTER);
        field->Create(&fieldParams);
        field->SetProperty(IXP_FONT, PopupFont(BTSF_VOLUME));
        AddChild(field);
    }
    BtAddButton(this, BTDV_CORRECT, BtBox(435, 113, 133, 59), u"bluetooth_dial_correction_1_all.bmp");
    BtAddButton(this, BTDV_CALL, BtBox(435, 327, 133, 109), u"bluetooth_dial_call_all.bmp");
    AddKeys();
    return result;
}

void CBluetoothDialView::AddKeys()
{
    int i = 0;
    for (const DialKey& key : kBluetoothDialKeys) {
        // Entry i goes to column i % 3 and row i / 3; '0', entry 10, lands at x 200, y 377.
        const int x = kKeyColumns[i % 3];
        const int y = kKeyRows[i / 3];
        BtAddButton(this, key.id, BtBox(x, y, kKeyWidth, kKeyHeight), key.image, kBluetoothDialKeyFlags);
        ++i;
    }
}

// ---------------------------------------------------------------------------
// Events

void CBluetoothDialView::Attach()
{
    // A repeated attach while already listening returns before clearing the field, so typed digits
    // survive it.
    if (!IxGetKernel() || m_listen.IsListening())
        return;
    m_listen.Listen(this, TRUE);
    m_pCalls = BtTreeList(m_pModel, static_cast<int>(devices::BtNode::CallList));
    if (auto* field = dynamic_cast<IxTextEdit*>(FindElement(IXFIND_ID, BTDV_FIELD, nullptr, nullptr, nullptr))) {
        field->SetText(u"", 0);
        field->SetFocus();
    }
}

void CBluetoothDialView::Detach()
{
    m_listen.Listen(this, FALSE);
}

LRESULT CBluetoothDialView::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED)
        Attach();
    else if (code == IXEV_DETACHED)
        Detach();
    return IxView::OnEvent(code, param);
}

IxString CBluetoothDialView::Number()
{
    IxString text;
    QueryChild(this, BTDV_FIELD, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
    return text;
}

BOOL CBluetoothDialView::Dial()
{
    const int summary = Status(BTV_SUMMARY);
    // Dialling needs the call list found at attach and a phone between hands-free and phonebook
    // that is not already talking.
    if (!m_pModel || !m_pCalls || summary < BTSUM_HANDSFREE || summary > BTSUM_PHONEBOOK
        || Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        return FALSE;
    const IxString number = Number();
    // A field with no text gives no pointer and nothing is dialled.
    return number.Text() && m_pModel->DialNumber(number.Text());
}

void CBluetoothDialView::OnDialKey(int id)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel)
        return;
    if (id == BTDV_CORRECT) {
        // The correction key sends character 8 to the field as a backspace.
        kernel->RequestSoftKey(kBluetoothDialBackspace);
        return;
    }
    const WCHAR character = KeyCharacter(id);
    if (!character)
        return;
    kernel->RequestSoftKey(character);
    // During a call the key is also the tone.
    if (m_pModel && Status(BTQ_CALLSTATE) == CALLSTATE_TALKING)
        m_pModel->SendCommand(static_cast<int>(devices::BtOperation::Digit), character);
}

int CBluetoothDialView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pModel && code == m_pModel->GetModelId())
        return kind == static_cast<int>(devices::BtReport::ProfileChanged) ? 1 : 0;
    if (code == FID_EXT_PHONEOFFHELD) {
        // One press of the call key dials once.
        if (kind == AEV_SHORTEND || kind == AEV_LONGPRESS)
            Dial();
        return 1;
    }
    if (kind == AEV_DEFAULT && code == BTDV_CALL) {
        Dial();
        return 0;
    }
    // This range covers the digit keys and the correction button. The call button has already been
    // handled above, so it never reaches OnDialKey.
    if (kind == AEV_DEFAULT && code >= BTDV_KEY0 && code <= BTDV_CORRECT) {
        OnDialKey(code);
        return 0;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}
