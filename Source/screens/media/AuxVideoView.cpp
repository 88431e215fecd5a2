/*
 * Draws the video panel of an input screen and the pieces around it. These are an idle panel built
 * from the look's title items and, when the look asks, a capture button, plus a mute indicator on
 * the view itself. From attach to detach the view listens for the other source screens' requests.
 * One of them sets m_bLeaving, and Draw then paints only the dark image and the children until the
 * next attach clears the flag. The capture button starts hidden and is shown at attach only while
 * AuxCapturePossible holds.
 */
#include "Source/screens/media/AuxVideoView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/media/MediaParts.h"
#include "Source/ui/CaptureFile.h"
#include "Source/ui/StatusIndicators.h"

#include <new>

namespace {

// The source screens whose request takes the AUX picture away.
constexpr int kOtherSources[] = {FID_MOVIE, FID_MUSIC, FID_PHOTO,      FID_FM,  FID_AM,       FID_DMB,
                                 FID_DAB,   FID_IPOD,  FID_IPOD_MUSIC, FID_DVD, FID_BLUETOOTH};

constexpr WCHAR kCaptureButton[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_capture_all.BMP";

} // namespace

void AddAuxTitleItems(IxView* view)
{
    PlaceMediaElement(view, new (std::nothrow) CIndicatorBar, 0,
                      MediaBox(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight));
    AddMediaPicture(view, 0, MediaBox(0, 6, 183, 62), MediaPicture(MultiMediaPath(u"aux_title_bg.bmp").Text(), 1));
    AddMediaButton(view, AUX_PIPBUTTON, MediaBox(535, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"aux_pip_all.bmp").Text(), 2));
    AddMediaButton(view, AUX_MODEBUTTON, MediaBox(669, 11, 125, 54),
                   MediaPicture(MultiMediaPath(u"title_mode_all.bmp").Text(), 2));
}

BOOL AuxCapturePossible(const IxSourceModel* model)
{
    // All three must hold: a model, its video shown and the capture volume ready.
    return model && model->ShowsVideo() && IsCaptureVolumeReady();
}

CAuxVideoView::CAuxVideoView(IxSourceModel* model, const CVideoViewLook& look)
    : CVideoPanel(look.nIdleMs, model, new (std::nothrow) IxColorImage(kDark, 10, 10),
                  new (std::nothrow) IxColorImage(kColourKey, 10, 10)),
      m_pSource(IxRef<IxSourceModel>::Share(model)),
      m_pDark(IxRef<IxImage>::Adopt(new (std::nothrow) IxColorImage(kDark, 10, 10))), m_look(look)
{
    // Subscribed once here; the listening itself is switched on at attach and off at detach.
    m_others.Subscribe(kOtherSources);
}

CAuxVideoView::~CAuxVideoView() = default;

int CAuxVideoView::OnCreate(const IxElementParams* params)
{
    const int result = CVideoPanel::OnCreate(params);
    if (auto* panel = PlaceMediaElement(this, new (std::nothrow) IxView, kIxIdlePanelId, MediaBox(0, 0, 800, 480))) {
        m_look.pfnTitleItems(panel);
        IxElement* capture = m_look.bCapture
            ? AddMediaButton(panel, AUX_CAPTURE, MediaBox(5, 80, 67, 67), MediaPicture(kCaptureButton, 2, TRUE))
            : nullptr;
        // Hidden until the attach finds that a capture can be made.
        if (capture)
            capture->SetFlags(IXF_HIDDEN, 0);
    }
    // Placed on the view, outside the idle panel.
    PlaceMediaElement(this, new (std::nothrow) CMuteIndicator, 0,
                      MediaBox(260, 10, CMuteIndicator::kWidth, CMuteIndicator::kHeight));
    return result;
}

LRESULT CAuxVideoView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        // A view that was left earlier draws the picture again when it comes back.
        m_bLeaving = FALSE;
        m_others.Listen(this, TRUE);
        SetChildVisibleInside(this, AUX_CAPTURE, AuxCapturePossible(m_pSource), FALSE);
        break;
    case IXEV_PAUSED:
        // The screen looks at the drive picture and the capture button
        // again, as when the video came on.
        if (m_pSource)
            PushGlobalAction(m_pSource->GetModelId(), SMN_VIDEOSHOWN, 0);
        break;
    case IXEV_DETACHED:
        m_others.Listen(this, FALSE);
        SetChildVisibleInside(this, AUX_CAPTURE, FALSE, FALSE);
        break;
    default:
        break;
    }
    return CVideoPanel::OnEvent(code, param);
}

void CAuxVideoView::Leave()
{
    m_bLeaving = TRUE;
    // Redraw and an immediate repaint, so the dark image is painted at once rather than at the
    // next paint pass.
    Redraw();
    RepaintNow(FALSE);
}

int CAuxVideoView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    for (int id : kOtherSources)
        if (code == id) {
            Leave();
            return 0; // the request goes on
        }
    return CVideoPanel::ActionIsInvoked(code, kind, param);
}

void CAuxVideoView::Draw(IxPaintRecord* record)
{
    if (!m_bLeaving) {
        CVideoPanel::Draw(record);
        return;
    }
    // The children, the idle panel and the mute indicator, still paint over the dark image.
    DrawImage(record, m_pDark);
    PaintChildren(record);
}
