/*
 * Builds the iPod picture-in-picture frame and switches between its music and video pages.
 * OnCreate adds the hidden no-iPod background, the message line and both pages, then opens the
 * music page when s_fiPodAttached is set and the video page otherwise. While the frame is
 * attached, m_requests lets it hear the device event and the two page actions. ActionIsInvoked
 * turns an iPod detach into the no-iPod background and text, an attach into cleared no-file flags
 * and the music page, and a page action into that page.
 */
#include "Source/screens/overlays/IpodPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/IpodFlags.h"
#include "Source/base/ModelCodes.h"
#include "Source/screens/overlays/IpodPIPPages.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"

#include <new>

namespace {

constexpr const WCHAR kIpodPipNoIpod[] = u"iPod이 연결되어 있지 않습니다.";
constexpr int kRequests[] = {IXA_DEVICEEVENT, FID_IPOD_VIDEO, FID_IPOD_MUSIC};

} // namespace

CiPodPIP::CiPodPIP()
{
    SetFlags(IXF_CREATEONACTIVATE, 0);
    m_requests.Subscribe(kRequests);
}

CiPodPIP::~CiPodPIP() = default;

int CiPodPIP::OnCreate(const IxElementParams* params)
{
    const int r = IxFrameView::OnCreate(params);
    if (IxElement* back = AddPipPicture(this, IPODPIP_NOIPOD, PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT),
                                        u"pip_ipod_in_sub_bg.bmp"))
        back->SetFlags(IXF_HIDDEN, 0);
    // The line spans the panel: the longest message is wider than 280 px in
    // the 24 px font.
    AddPopupRow(this, IPODPIP_MESSAGE, PipBox(8, 325, 384, 24), IXF_HCENTER | IXF_VCENTER,
                PopupFont(IPODPIP_FONTMESSAGE), u"");
    AddPipPage(this, new (std::nothrow) CiPodMusicPIP, FID_IPOD_MUSIC);
    AddPipPage(this, new (std::nothrow) CiPodVideoPIP, FID_IPOD_VIDEO);
    SetActivePageById(s_fiPodAttached ? FID_IPOD_MUSIC : FID_IPOD_VIDEO, 0, 0);
    return r;
}

int CiPodPIP::GetActivePageId() const
{
    IxElement* page = GetActivePage();
    return page ? page->GetId() : 0;
}

LRESULT CiPodPIP::OnEvent(int code, LPARAM param)
{
    m_requests.Follow(this, code);
    return IxFrameView::OnEvent(code, param);
}

void CiPodPIP::ShowPage(int id)
{
    // The page is set only on a change, so a repeated request, such as a second 5323 while the
    // music page is up, leaves the shown page alone.
    if (GetActivePageId() != id)
        SetActivePageById(id, 0, 0);
}

int CiPodPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == IXA_DEVICEEVENT && param == DEVNO_IPOD) {
        if (kind == AEV_DETACH) {
            SetChildVisible(this, IPODPIP_NOIPOD, TRUE, FALSE);
            SetChildText(this, IPODPIP_MESSAGE, IxString(kIpodPipNoIpod), FALSE);
            Redraw();
        } else if (kind == AEV_ATTACH) {
            // A new iPod: what the last one could not play is asked again.
            s_fiPodNoPlayableFile = s_fiPodNoMusicFile = 0;
            ShowPage(FID_IPOD_MUSIC);
        }
    } else if ((code == FID_IPOD_VIDEO || code == FID_IPOD_MUSIC) && kind == AEV_DEFAULT) {
        ShowPage(code);
    }
    // The others that listen hear it too.
    IxFrameView::ActionIsInvoked(code, kind, param);
    return 0;
}
