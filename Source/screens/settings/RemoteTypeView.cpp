/*
 * Drives the remote-type page from one table of eight buttons. That table builds the buttons,
 * lists the actions m_link hears, and maps types to command letters and button ids. A built-in
 * choice moves the selection, writes the type word into the status buffer and sends the type's
 * letter to the micom; the record itself is saved on detach. The user-set row supplies a picture
 * and the button that shows a stored kUserType, but Choose never acts on it.
 */
#include "Source/screens/settings/RemoteTypeView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SteeringKeyCommand.h"

#include <vector>

namespace {

constexpr DWORD kTypeWord = SETTING_REMOTEWORD; // the steering-key type, 32-bit

using View = CRemoteTypeView;

// The buttons in the order they are placed: their type, letter, place and
// picture (a file of the settings folder).
const struct TypeButton {
    int id;
    int type;
    BYTE letter; // 0: the user set, no letter
    int x, y;
    const WCHAR* picture;
} kRemoteTypeButtons[] = {
    {View::ID_FIRSTTYPE + 0, 0, 'p', 46, 116, u"dunmarin_all.bmp"},
    {View::ID_FIRSTTYPE + 1, 1, 'n', 223, 116, u"ostra1_all.bmp"},
    {View::ID_FIRSTTYPE + 2, 2, 'm', 400, 116, u"ostra2_all.bmp"},
    {View::ID_FIRSTTYPE + 3, 3, 's', 577, 116, u"belmar_all.bmp"},
    {View::ID_USERSET, View::kUserType, 0, 46, 277, u"userset_all.bmp"},
    {View::ID_FIRSTTYPE + 4, 4, 'o', 223, 277, u"quessa1_all.bmp"},
    {View::ID_FIRSTTYPE + 5, 5, 'r', 400, 277, u"quessa2_all.bmp"},
    {View::ID_FIRSTTYPE + 6, 6, 'q', 577, 277, u"tarvik_all.bmp"},
};

const PageFrame kRemoteTypeFrame{.background = u"dvdlang_sub_bg.bmp",
                                 .title = u"remote_setting_title_bg.bmp",
                                 .backId = View::ID_BACK,
                                 .titleWidth = 203,
                                 .backPicture = u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp",
                                 .closeId = View::ID_CLOSE,
                                 .stateImages = TRUE};

// Every table button's id, the user set's included, is heard with AEV_DEFAULT.
std::vector<DWORD> RemoteTypeHeardActions()
{
    std::vector<DWORD> heard;
    for (const TypeButton& b : kRemoteTypeButtons)
        heard.push_back(IxActionWord(b.id, AEV_DEFAULT));
    return heard;
}

} // namespace

CRemoteTypeView::CRemoteTypeView(CSettingModel* model) : m_link(RemoteTypeHeardActions(), model) {}

int CRemoteTypeView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    m_link.TakeModel();
    FillPage(this);
    AddPageFrame(this, kRemoteTypeFrame);
    for (const TypeButton& b : kRemoteTypeButtons)
        AddStateImage(this, b.id, Box(b.x, b.y, kButtonWidth, kButtonHeight), SettingPath(b.picture).c_str(), 2,
                      kTwoFrameStates);
    return r;
}

int CRemoteTypeView::StoredType() const
{
    const BYTE* status = m_link.Status();
    // Without a status buffer the stored type reads as 0, which selects type 0's button.
    return status ? SettingWord(status, kTypeWord) : 0;
}

BYTE CRemoteTypeView::TypeLetter(int type)
{
    for (const TypeButton& b : kRemoteTypeButtons)
        if (b.type == type)
            return b.letter;
    return 0;
}

// Linear search by type: kUserType gives ID_USERSET, and a value in no row gives 0, which callers
// treat as no button.
int CRemoteTypeView::ButtonOfType(int type)
{
    for (const TypeButton& b : kRemoteTypeButtons)
        if (b.type == type)
            return b.id;
    return 0;
}

// Every button's selected and pressed states are cleared before the stored type's button is
// selected, so exactly one button is lit when the type has a row and none otherwise.
void CRemoteTypeView::SelectStored()
{
    for (const TypeButton& b : kRemoteTypeButtons) {
        SetChildSelected(this, b.id, FALSE, FALSE);
        SetChildPressed(this, b.id, FALSE, FALSE);
    }
    if (const int id = ButtonOfType(StoredType()))
        SetChildSelected(this, id, TRUE, FALSE);
}

LRESULT CRemoteTypeView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        m_link.Listen(this);
        break;
    case IXEV_CHILDRENATTACHED:
        SelectStored();
        break;
    // Deselecting before the save leaves no button lit; the next attach selects the stored one
    // again.
    case IXEV_DETACHED:
        m_link.StopListening();
        for (const TypeButton& b : kRemoteTypeButtons)
            SetChildSelected(this, b.id, FALSE, FALSE);
        m_link.SaveRecord();
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

// Example: stored type 2 (button 11398) and a touch on 11400. Button 11398 is deselected, 11400 is
// selected, the word becomes 4 and 'o' is sent. The old button is looked up before PutSettingWord,
// because it reads the type that write replaces. A missing row, the user set's zero letter or a
// missing buffer leaves everything unchanged.
void CRemoteTypeView::Choose(int code)
{
    const TypeButton* chosen = nullptr;
    for (const TypeButton& b : kRemoteTypeButtons)
        if (b.id == code)
            chosen = &b;
    BYTE* status = m_link.Status();
    if (!chosen || !chosen->letter || !status)
        return;
    if (const int id = ButtonOfType(StoredType()))
        SetChildSelected(this, id, FALSE, TRUE);
    SetChildSelected(this, code, TRUE, TRUE);
    PutSettingWord(status, kTypeWord, chosen->type);
    SendSteeringKeyCommand(chosen->letter, kSteeringNoArgument, __LINE__);
}

int CRemoteTypeView::ActionIsInvoked(int code, int kind, LPARAM)
{
    if (code >= ID_FIRSTTYPE && code <= ID_LASTTYPE && kind == AEV_DEFAULT)
        Choose(code);
    return 0;
}
