#include "Source/screens/settings/RemoteTypeView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SteeringKeyCommand.h"

#include <vector>

namespace {

constexpr DWORD kTypeWord = SETTING_REMOTEWORD; // the steering-key type, 32-bit

// The buttons in the order they are placed, with their type and letter.
const struct TypeButton {
    int id;
    int type;
    BYTE letter; // 0: the user set, no letter
    RECT box;
    const WCHAR* picture;
} kButtons[] = {
    {CRemoteTypeView::ID_FIRSTTYPE + 0, 0, 'p',
     Box(46, 116, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\dunmarin_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 1, 1, 'n',
     Box(223, 116, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\ostra1_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 2, 2, 'm',
     Box(400, 116, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\ostra2_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 3, 3, 's',
     Box(577, 116, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\belmar_all.bmp"},
    {CRemoteTypeView::ID_USERSET, CRemoteTypeView::kUserType, 0,
     Box(46, 277, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\userset_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 4, 4, 'o',
     Box(223, 277, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\quessa1_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 5, 5, 'r',
     Box(400, 277, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\quessa2_all.bmp"},
    {CRemoteTypeView::ID_FIRSTTYPE + 6, 6, 'q',
     Box(577, 277, CRemoteTypeView::kButtonWidth, CRemoteTypeView::kButtonHeight),
     u"\\NAND\\Wren\\Images\\Setting\\tarvik_all.bmp"},
};

const PageFrame kFrame{.background = u"dvdlang_sub_bg.bmp",
                       .title = u"remote_setting_title_bg.bmp",
                       .backId = CRemoteTypeView::ID_BACK,
                       .titleWidth = 203,
                       .backPicture = u"\\NAND\\Wren\\Images\\DVD\\Back_all.bmp",
                       .closeId = CRemoteTypeView::ID_CLOSE,
                       .stateImages = TRUE};

std::vector<DWORD> HeardActions()
{
    std::vector<DWORD> heard;
    for (const TypeButton& b : kButtons)
        heard.push_back(IxActionWord(b.id, AEV_DEFAULT));
    return heard;
}

} // namespace

CRemoteTypeView::CRemoteTypeView(CSettingModel* model) : m_link(HeardActions(), model) {}

int CRemoteTypeView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    m_link.TakeModel();
    FillPage(this);
    AddPageFrame(this, kFrame);
    for (const TypeButton& b : kButtons)
        AddStateImage(this, b.id, b.box, b.picture, 2, kTwoFrameStates);
    return r;
}

int CRemoteTypeView::StoredType() const
{
    const BYTE* status = m_link.Status();
    return status ? SettingWord(status, kTypeWord) : 0;
}

BYTE CRemoteTypeView::TypeLetter(int type)
{
    for (const TypeButton& b : kButtons)
        if (b.type == type)
            return b.letter;
    return 0;
}

int CRemoteTypeView::ButtonOfType(int type)
{
    for (const TypeButton& b : kButtons)
        if (b.type == type)
            return b.id;
    return 0;
}

void CRemoteTypeView::SelectStored()
{
    for (const TypeButton& b : kButtons) {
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
    case IXEV_DETACHED:
        m_link.StopListening();
        for (const TypeButton& b : kButtons)
            SetChildSelected(this, b.id, FALSE, FALSE);
        m_link.SaveRecord();
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

void CRemoteTypeView::Choose(int code)
{
    const TypeButton* chosen = nullptr;
    for (const TypeButton& b : kButtons)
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
