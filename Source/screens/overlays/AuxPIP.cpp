/*
 * Builds and runs the AUX picture-in-picture page: a background filled with the colour key, the
 * title and bar pictures, an AUX panel and a hidden key-coloured window sharing the middle box,
 * the full-screen button, the mute symbol and a hidden driving cover. The model comes from the
 * constructor or, when none is given, from GetAuxInModel at creation. OnEvent sets the connection
 * driver's video control on pause and detach and, once the base has handled a resume, moves the
 * picture back to kVideoRect. The model's video notices and park-brake changes all end in
 * ShowVideoState, which reads the model and not its argument, and sets the window, the panel and
 * the cover together.
 */
#include "Source/screens/overlays/AuxPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/base/UnitLink.h"
#include "Source/models/AuxModel.h"
#include "Source/models/VideoInModel.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PIPDrivePanel.h"
#include "Source/ui/PIPParts.h"
#include "Source/ui/PictureParts.h"
#include "platform/io/ConnectionDriver.h"

#include <new>

namespace {

constexpr COLORREF kAuxPipColourKey = 0xF800F8;
// The AUX panel, the video window and the driving cover all use this box, so each lies exactly
// over the others.
constexpr RECT kAuxPipMiddle = PipBox(0, PIP_MIDDLETOP, PIP_WIDTH, PIP_MIDDLEHEIGHT);

} // namespace

CAuxPIP::CAuxPIP(IxSourceModel* model) : CPIPSourceView(kMessageTime, kRefreshMs, nullptr)
{
    // A null model stays null here, and OnCreate fills it in.
    m_pModel = IxRef<IxSourceModel>::Adopt(model);
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

int CAuxPIP::OnCreate(const IxElementParams* params)
{
    // Only when the constructor got no model; a model passed in is kept.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(GetAuxInModel());
    return CPIPSourceView::OnCreate(params);
}

void CAuxPIP::BuildChildren()
{
    SetBackground(new (std::nothrow) IxColorImage(kAuxPipColourKey, PIP_WIDTH, PIP_HEIGHT));
    AddPipPicture(this, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(this, 0, PipBox(0, 14, PIP_WIDTH, 62), u"pip_title_aux.bmp");
    AddPipPicture(this, PIP_VIDEOOFF, kAuxPipMiddle, u"pip_aux_sub_bg.bmp");
    // The window uses the same key colour as the background and starts hidden; ShowVideoState
    // reveals it once the model shows video.
    if (IxElement* window = AddPipColour(this, PIP_VIDEOWINDOW, kAuxPipMiddle, kAuxPipColourKey))
        window->SetFlags(IXF_HIDDEN, 0);
    AddPipPicture(this, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipButton(this, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    AddPipMute(this, POINT{0, PIP_MIDDLETOP});
    // The cover starts hidden and disabled; ShowVideoState decides whether it covers a picture
    // that is on.
    if (auto* cover = new (std::nothrow) CPIPDrivePanel(TRUE)) {
        IxElementParams place = PlaceElement(PIP_DRIVECOVER, kAuxPipMiddle, IXF_HIDDEN | IXF_DISABLED);
        cover->Create(&place);
        AddChild(cover);
    }
}

CPIPDrivePanel* CAuxPIP::GetCover()
{
    return dynamic_cast<CPIPDrivePanel*>(FindElement(IXFIND_ID, PIP_DRIVECOVER, nullptr, this, this));
}

LRESULT CAuxPIP::OnEvent(int code, LPARAM param)
{
    // These driver calls come before the base call; resume is handled after it.
    if (code == IXEV_PAUSED)
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 1);
    else if (code == IXEV_DETACHED)
        GetUnitLink().m_hConnection.IoctlByte(static_cast<DWORD>(ConnectionIoctl::VideoControl), 0);
    const LRESULT result = CPIPSourceView::OnEvent(code, param);
    // The base hands the model the whole screen when it resumes: the
    // picture goes into the window after.
    if (code == IXEV_RESUMED) {
        PlaceVideo();
        // The window and panel are set again from the model's current state, not from any earlier
        // notice.
        ShowVideoState(m_pModel && m_pModel->ShowsVideo());
    }
    return result;
}

int CAuxPIP::ActionIsInvoked(int code, int kind, LPARAM param)
{
    const int result = CPIPSourceView::ActionIsInvoked(code, kind, param);
    // The base runs first for every action and its result is returned unchanged; only this model's
    // id, with one of the three video notices, redraws the video state.
    if (m_pModel && code == IxActionId(static_cast<DWORD>(m_pModel->GetModelId()))
        && (kind == SMN_VIDEOSHOWN || kind == SMN_VIDEOHIDDEN || kind == SMN_VIDEOVISIBLE))
        ShowVideoState(m_pModel->ShowsVideo());
    return result;
}

void CAuxPIP::PlaceVideo()
{
    // With no device control nothing is placed.
    if (auto* aux = DeviceControlOf(m_pModel))
        aux->Video().SetVideoRect(&kVideoRect, TRUE);
}

void CAuxPIP::ShowParkBrake(BOOL)
{
    // The argument is ignored: ShowVideoState reads IsParkBrakeApplied itself.
    ShowVideoState(m_pModel && m_pModel->ShowsVideo());
}

void CAuxPIP::ShowVideoState(BOOL)
{
    // The model's state decides, not the notice that asks: the window while
    // the picture is on, else the AUX panel; the cover over a picture that
    // is on while the unit blocks video.
    const BOOL on = m_pModel && m_pModel->ShowsVideo();
    SetChildVisibleInside(this, PIP_VIDEOWINDOW, on, TRUE);
    SetChildVisibleInside(this, PIP_VIDEOOFF, !on, TRUE);
    CPIPDrivePanel* cover = GetCover();
    if (!cover)
        return;
    cover->VideoReported(on);
    // With the picture off, ShowCover is not called and the cover has only the
    // VideoReported(FALSE) call. With the picture on and no brake applied, ShowCover(FALSE) is
    // called.
    if (on)
        cover->ShowCover(IsParkBrakeApplied());
}
