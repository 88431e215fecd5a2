/*
 * Runs the steering-key learning page: ten key buttons built from a fixed table, a save button, a
 * delete-all button, and a popup that stays up while a key is being learned. Control flows through
 * ActionIsInvoked. A touched key sends its code to the micom and opens the popup. A recognition
 * action turns the selected key's check mark on and marks it in m_pending. Save and delete-all
 * write the learned-key words through m_link and report to the micom. m_pending holds only this
 * visit's learnings, so leaving without saving drops them.
 */
#include "Source/screens/settings/RemoteLearnView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SteeringKeyCommand.h"
#include "Source/ui/MessagePopup.h"

#include <vector>

namespace {

constexpr DWORD kLearnedWords = SETTING_REMOTELEARNED; // ten 32-bit words, one per key
constexpr int kPopupLines = 2;

// The check mark: its learned look (frame 1) while the key is the current
// item; the button hides it otherwise.
constexpr int kCheckStates[6] = {0, 0, 0, 0, 0, 1};

// Table order fixes each key's index, and so its child id (KeyId) and the slot of its learned
// word; the code is what KeyCode hands the micom. Power, index 0, is button 11430 at (60, 121).
const struct Key {
    int x, y;
    SteeringKeyCode code;
    const WCHAR* picture;
} kRemoteLearnKeys[CRemoteLearnView::kKeyCount] = {
    {60, 121, SteeringKeyCode::Power, u"\\NAND\\Wren\\Images\\Setting\\remote_power_all.bmp"},
    {60, 186, SteeringKeyCode::Mute, u"\\NAND\\Wren\\Images\\Setting\\remote_mute_all.bmp"},
    {60, 251, SteeringKeyCode::Mode, u"\\NAND\\Wren\\Images\\Setting\\remote_mode_all.bmp"},
    {295, 121, SteeringKeyCode::VolumeUp, u"\\NAND\\Wren\\Images\\Setting\\remote_volup_all.bmp"},
    {295, 186, SteeringKeyCode::VolumeDown, u"\\NAND\\Wren\\Images\\Setting\\remote_voldn_all.bmp"},
    {295, 251, SteeringKeyCode::SeekUp, u"\\NAND\\Wren\\Images\\Setting\\remote_seekup_all.bmp"},
    {295, 316, SteeringKeyCode::SeekDown, u"\\NAND\\Wren\\Images\\Setting\\remote_seekdn_all.bmp"},
    {60, 316, SteeringKeyCode::Voice, u"\\NAND\\Wren\\Images\\Setting\\remote_voice_all.bmp"},
    {530, 121, SteeringKeyCode::PhoneOn, u"\\NAND\\Wren\\Images\\Setting\\Remote_call_all.bmp"},
    {530, 186, SteeringKeyCode::PhoneOff, u"\\NAND\\Wren\\Images\\Setting\\Remote_endcall_all.bmp"},
};

constexpr RECT kSave = Box(234, 410, 125, 54);
constexpr RECT kDeleteAll = Box(441, 410, 125, 54);
constexpr WCHAR kRemoteLearnSavePicture[] = u"\\NAND\\Wren\\Images\\Setting\\remote_check_memo_all.bmp";
constexpr WCHAR kDeleteAllPicture[] = u"\\NAND\\Wren\\Images\\Setting\\remote_check_alldel_all.bmp";

const PageFrame kFrame{.background = u"remote_user_sub_bg.bmp",
                       .title = u"remote_user_setting_title_bg.bmp",
                       .backId = CRemoteLearnView::ID_BACK,
                       .titleWidth = 203,
                       .backPicture = u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp",
                       .closeId = CRemoteLearnView::ID_CLOSE,
                       .stateImages = TRUE};

// The action words handed to m_link, all with AEV_DEFAULT: both page buttons, the ten keys, close,
// every recognition from FID_EXT_LEARN_SEEKUP to FID_EXT_LEARN_PHONEON, and back.
std::vector<DWORD> RemoteLearnHeardActions()
{
    std::vector<DWORD> heard{IxActionWord(CRemoteLearnView::ID_SAVE, AEV_DEFAULT),
                             IxActionWord(CRemoteLearnView::ID_DELETEALL, AEV_DEFAULT)};
    for (int id = CRemoteLearnView::ID_FIRSTKEY; id <= CRemoteLearnView::ID_LASTKEY; ++id)
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    heard.push_back(IxActionWord(CRemoteLearnView::ID_CLOSE, AEV_DEFAULT));
    for (int id = FID_EXT_LEARN_SEEKUP; id <= FID_EXT_LEARN_PHONEON; ++id)
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    heard.push_back(IxActionWord(CRemoteLearnView::ID_BACK, AEV_DEFAULT));
    return heard;
}

// Index 0 gives 11430 and index 9 gives 11439; callers keep the index within 0 ... kKeyCount - 1.
int KeyId(int index)
{
    return CRemoteLearnView::ID_FIRSTKEY + index;
}

} // namespace

// ---------------------------------------------------------------------------
// One key

const WCHAR CRemoteKeyButton::kCheckPicture[] = u"\\NAND\\Wren\\Images\\Setting\\remote_check_all.bmp";

CRemoteKeyButton::CRemoteKeyButton(LPCWSTR picture) : IxButtonView(0), m_picture(picture) {}

int CRemoteKeyButton::OnCreate(const IxElementParams* params)
{
    const int r = IxButtonView::OnCreate(params);
    SetBackground(IxImageRef::CreateFrames(kTwoFrameStates, m_picture, 2, IXLM_NOW));
    AddStateImage(this, ID_CHECK, Box(kCheckX, kCheckY, kCheckWidth, kCheckHeight), kCheckPicture, 2, kCheckStates,
                  TRUE);
    SetChildVisibleInside(this, ID_CHECK, FALSE, FALSE);
    return r;
}

// The base handles the event first, so the current-item flag read afterwards already reflects it;
// on detach the check mark is left as it is.
LRESULT CRemoteKeyButton::OnEvent(int code, LPARAM param)
{
    const LRESULT result = IxButtonView::OnEvent(code, param);
    if (code != IXEV_DETACHED)
        SetChildVisibleInside(this, ID_CHECK, HasFlag(IXF_CURRENT), FALSE);
    return result;
}

// ---------------------------------------------------------------------------
// The page

const WCHAR CRemoteLearnView::kPopupText[]
    = u"유선리모콘 버튼을 2초 이상 누르고 계십시오\n입력이 인식되면 이 창은 자동으로 닫힙니다.";

CRemoteLearnView::CRemoteLearnView(CSettingModel* model) : m_link(RemoteLearnHeardActions(), model) {}

BYTE CRemoteLearnView::KeyCode(int index)
{
    return static_cast<BYTE>(kRemoteLearnKeys[index].code);
}

int CRemoteLearnView::StoredLearned(int index) const
{
    const BYTE* status = m_link.Status();
    // Key i's word sits 4 * i bytes past kLearnedWords, so key 3 reads kLearnedWords + 12; with no
    // status buffer every key reads 0, not learned.
    return status ? SettingWord(status, kLearnedWords + 4 * static_cast<DWORD>(index)) : 0;
}

int CRemoteLearnView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    m_link.TakeModel();
    FillPage(this);
    AddPageFrame(this, kFrame);
    for (int i = 0; i < kKeyCount; ++i) {
        auto* key = new CRemoteKeyButton(kRemoteLearnKeys[i].picture);
        IxElementParams keyParams{};
        keyParams.Clear();
        keyParams.Set(kRemoteLearnKeys[i].x, kRemoteLearnKeys[i].y, kKeyWidth, kKeyHeight, KeyId(i), IXF_INVALIDATEALL);
        key->Create(&keyParams);
        AddChild(key);
    }
    AddStateImage(this, ID_SAVE, kSave, kRemoteLearnSavePicture, 2, kTwoFrameStates);
    AddStateImage(this, ID_DELETEALL, kDeleteAll, kDeleteAllPicture, 2, kTwoFrameStates);
    return r;
}

// A learned key is made the current child, which CRemoteKeyButton shows as its check mark; with
// repaint FALSE the drawing waits for a later update.
void CRemoteLearnView::ShowLearned(int index, BOOL learned, BOOL repaint)
{
    SetChildCurrent(this, KeyId(index), learned, repaint);
}

LRESULT CRemoteLearnView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    // Pending marks are cleared here as well as on detach, so a new visit never saves keys learned
    // on an earlier one.
    case IXEV_ATTACHED:
        m_link.Listen(this);
        m_pending.fill(FALSE);
        SendSteeringKeyCommand(kSteeringLearnLetter, kSteeringNoArgument, __LINE__);
        break;
    // The check marks are set from the record only once the key children exist; a key counts as
    // learned when its stored word is nonzero.
    case IXEV_CHILDRENATTACHED:
        for (int i = 0; i < kKeyCount; ++i)
            ShowLearned(i, StoredLearned(i) != 0, FALSE);
        break;
    // Keys learned but not saved are dropped here and never reach the record.
    case IXEV_DETACHED:
        m_link.StopListening();
        SendSteeringLearn(SteeringLearn::Leave, __LINE__);
        m_pending.fill(FALSE);
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

// Touching toggles this key's selection and deselects every other key, so at most one key is
// selected when a recognition arrives. The popup passes out of this method's hands only when Show
// succeeds; otherwise it is deleted here. The key's code is sent after the popup is up, whether
// the touch selected or deselected the key.
void CRemoteLearnView::KeyTouched(int index)
{
    const int id = KeyId(index);
    SetChildSelected(this, id, !ChildHasFlags(this, id, IXF_SELECTED), FALSE);
    for (int i = 0; i < kKeyCount; ++i)
        if (i != index)
            SetChildSelected(this, KeyId(i), FALSE, FALSE);
    IxKernel::MarkUpdateAll(this);
    auto* popup = new CMessagePopup(kPopupText, MPS_QUESTION, kPopupLines, MPB_CANCEL, 0);
    if (!popup->Show(this, ID_POPUP, kMessageBox, -1))
        delete popup;
    SendSteeringKeyCommand(kSteeringLearnLetter, KeyCode(index), __LINE__);
}

// Every selected key (at most one, by KeyTouched) loses its selection, gains its check mark and
// becomes pending; with none selected only the popup goes. The popup layer is removed later, not
// from inside this action.
void CRemoteLearnView::KeyRecognised()
{
    IxKernel::MarkUpdateAll(this);
    for (int i = 0; i < kKeyCount; ++i) {
        const int id = KeyId(i);
        if (!ChildHasFlags(this, id, IXF_SELECTED))
            continue;
        SetChildSelected(this, id, FALSE, FALSE);
        ShowLearned(i, TRUE, FALSE);
        m_pending[i] = TRUE;
    }
    PopLayerLater(ID_POPUP);
}

void CRemoteLearnView::Save()
{
    // Keys learned on an earlier visit stay learned: only delete-all
    // forgets them (the micom keeps them as well).
    if (BYTE* status = m_link.Status()) {
        // Only pending keys are written, and only with 1, so no word is set to 0 here. Without a
        // status buffer nothing is written or saved, yet the pending marks are still cleared and
        // Save is still sent.
        for (int i = 0; i < kKeyCount; ++i)
            if (m_pending[i])
                PutSettingWord(status, kLearnedWords + 4 * static_cast<DWORD>(i), 1);
        m_link.SaveRecord();
    }
    m_pending.fill(FALSE);
    SendSteeringLearn(SteeringLearn::Save, __LINE__);
}

// Each key's word is set to 0 when a buffer exists, its pending mark is cleared, its selection is
// set and then cleared so it ends deselected, and its check mark is hidden. The record is saved
// even without a buffer, and then the micom is told.
void CRemoteLearnView::DeleteAll()
{
    BYTE* status = m_link.Status();
    for (int i = 0; i < kKeyCount; ++i) {
        m_pending[i] = FALSE;
        if (status)
            PutSettingWord(status, kLearnedWords + 4 * static_cast<DWORD>(i), 0);
        SetChildSelected(this, KeyId(i), TRUE, FALSE);
        SetChildSelected(this, KeyId(i), FALSE, FALSE);
        ShowLearned(i, FALSE, FALSE);
    }
    m_link.SaveRecord();
    IxKernel::MarkUpdateAll(this);
    SendSteeringLearn(SteeringLearn::DeleteAll, __LINE__);
}

// Recognitions are taken whatever their kind and answer 1; every other action needs AEV_DEFAULT
// and answers 0. A key id maps to its index, e.g. 11434 to index 4 (VolumeDown). Close queues the
// global back action; back queues the sheet's page-back.
int CRemoteLearnView::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (code >= FID_EXT_LEARN_SEEKUP && code <= FID_EXT_LEARN_PHONEON) {
        KeyRecognised();
        return 1;
    }
    if (kind != AEV_DEFAULT)
        return 0;
    if (code >= ID_FIRSTKEY && code <= ID_LASTKEY)
        KeyTouched(code - ID_FIRSTKEY);
    else if (code == ID_SAVE)
        Save();
    else if (code == ID_DELETEALL)
        DeleteAll();
    else if (code == ID_CLOSE)
        PushGlobalAction(IXA_BACK, AEV_DEFAULT, 0);
    else if (code == ID_BACK)
        PushGlobalAction(ID_SHEETBACK, AEV_DEFAULT, 0);
    return 0;
}
