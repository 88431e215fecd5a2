#include "Source/screens/media/IpodMusicParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/ipod/IpodBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/screens/media/MediaParts.h"

#include <new>

namespace {

using namespace mediafont;

constexpr WCHAR kBarBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_BG.bmp";
constexpr WCHAR kBarFill[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_Bar.bmp";
constexpr WCHAR kPopupBackground[] = u"\\NAND\\Wren\\Images\\ipod\\ipod_info_popbg.bmp";
constexpr WCHAR kOkButton[] = u"\\NAND\\Wren\\Images\\Bluetooth\\popup_ok_btn_all.bmp";

} // namespace

int CiPodProgressBar::OnCreate(const IxElementParams* params)
{
    const int r = CModelProgressBar::OnCreate(params);
    SetTrack(0, Width());
    SetBarImages(MediaPicture(kBarFill, 1), MediaPicture(kBarBackground, 1), nullptr, nullptr, Height());
    return r;
}

int CiPodProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pSource && code == IxActionId(static_cast<DWORD>(m_pSource->GetModelId()))) {
        if (kind == SMN_CONNECTION) {
            Refresh();
        } else if (kind == SMN_POSITION && m_nLength <= 0) {
            const int length = m_pSource->GetLength();
            if (length > 0)
                m_nLength = length;
        }
    }
    return CModelProgressBar::ActionIsInvoked(code, kind, param);
}

CiPodInfoPopup::CiPodInfoPopup(AuxModel* model) : m_pModel(model)
{
    if (m_pModel)
        m_pModel->AddRef();
    m_heard[0] = IxActionWord(BTN_POPUP_OK, AEV_DEFAULT);
}

CiPodInfoPopup::~CiPodInfoPopup()
{
    Listen(FALSE);
    if (m_pModel)
        m_pModel->Release();
}

int CiPodInfoPopup::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    AddMediaPicture(this, 0, MediaBox(138, 83, 524, 314), MediaPicture(kPopupBackground, 1));
    for (int id : {int{IPI_TITLE}, int{IPI_ALBUM}, int{IPI_ARTIST}})
        AddMediaText(this, id, MediaBox(268, 147 + (id - IPI_TITLE) * 44, 379, 25), FONT_TITLE);
    AddMediaButton(this, BTN_POPUP_OK, MediaBox(278, 338, 245, 52), MediaPicture(kOkButton, 2));
    return r;
}

void CiPodInfoPopup::Listen(BOOL on)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || on == m_bListening)
        return;
    if (on)
        kernel->AddListener(m_heard, this);
    else
        kernel->RemoveListener(m_heard, this);
    m_bListening = on;
}

LRESULT CiPodInfoPopup::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        Listen(TRUE);
        Fill();
    } else if (code == IXEV_DETACHED) {
        Listen(FALSE);
    }
    return IxView::OnEvent(code, param);
}

void CiPodInfoPopup::Fill()
{
    using devices::IpodInfo;
    const struct {
        int child;
        IpodInfo info;
    } lines[] = {{IPI_TITLE, IpodInfo::Title}, {IPI_ALBUM, IpodInfo::Album}, {IPI_ARTIST, IpodInfo::Artist}};
    for (const auto& line : lines) {
        IxString text;
        if (m_pModel)
            m_pModel->GetBridgeStatus(static_cast<int>(line.info), reinterpret_cast<LPARAM>(&text));
        SetChildText(this, line.child, text, TRUE);
    }
}

int CiPodInfoPopup::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == BTN_POPUP_OK && kind == AEV_DEFAULT) {
        PushGlobalAction(IPI_POPUP, AEV_DEFAULT, 0);
        PopLayerLater(IPI_POPUP);
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

BOOL ShowIpodInfoPopup(IxElement* owner, AuxModel* model)
{
    auto* popup = new (std::nothrow) CiPodInfoPopup(model);
    if (!popup)
        return FALSE;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, 800, 480, IPI_POPUP, IXF_HITCLIENT);
    popup->Create(&params);
    PushLayer(owner, popup, -1, FALSE);
    return TRUE;
}
