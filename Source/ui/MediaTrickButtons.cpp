/*
 * Turns the trick-play button codes that CMediaView::OnButton leaves into calls on the model or
 * its IxMediaViewServices. Most buttons follow the view's current command word: positive starts
 * the mode, negative calls TargetScanTimerStep, and zero starts it unless that mode already runs
 * that way. The tag's drag keeps an origin, an offset and an armed flag. The drag-arm button sets
 * or clears the armed flag, and while it is armed the drag's length chooses step speed or run
 * speed for the forward fast search. Each step is a no-op when the view has no services.
 */
#include "Source/ui/MediaTrickButtons.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/MediaModel.h"
#include "Source/models/MediaViewServices.h"
#include "Source/ui/MediaView.h"

#include <cstdlib>

namespace {

// A drag on the current file's tag shorter than this searches forward at
// step speed.
constexpr int kShortDrag = 180;

} // namespace

int CMediaTrickButtons::OnButton(int code, int kind, LPARAM param)
{
    MMediaModel* model = m_view.GetModel();
    IxMediaViewServices* services = m_view.Services();
    const bool press = kind == AEV_DEFAULT;
    const int command = m_view.GetCurrentCommand();
    // The trick bits are read once, before any call can change them.
    const DWORD trick = model->TrickPlay().GetBits();
    // The three-way rule of the bound command word: positive starts,
    // negative plays on, zero starts unless that mode already runs so.
    auto threeWay = [&](BOOL running, auto start) {
        // Example: with command 0 and a forward skip already running, a second forward press calls
        // TargetScanTimerStep instead of starting again.
        if (command > 0 || (command == 0 && !running))
            start();
        else
            model->TargetScanTimerStep();
    };
    switch (code) {
    case MSC_PREVIOUS:
    case MSC_NEXT:
    case MVC_PREVTAG:
    case MVC_NEXTTAG:
        // Previous and next defer to a binding that takes the press; the tag buttons scan at once.
        // The backward codes pass 0 and the forward ones 1.
        if (press && (code == MVC_PREVTAG || code == MVC_NEXTTAG || !m_view.TakenByBinding(code)))
            m_view.StartTargetScan(code == MSC_PREVIOUS || code == MVC_PREVTAG ? 0 : 1);
        return 1;
    case MSC_SEARCHBACK:
    case MSC_SEARCHFORWARD: {
        const int d = code == MSC_SEARCHBACK ? 0 : 1;
        // Skipping in this direction counts as running only when the skip bit is set and the
        // services report the same direction.
        const BOOL skipping = (trick & MTB_SKIP) && services && services->GetSkipDirection() == d;
        threeWay(skipping, [&] { SkipScan(d); });
        return 1;
    }
    case MVC_PREVIEWPREV:
    case MVC_PREVIEWNEXT:
        // PREVIEWPREV passes 1 and PREVIEWNEXT 0.
        if (services)
            services->PreviewStep(code == MVC_PREVIEWPREV ? 1 : 0);
        return 1;
    case MVC_PREVIEWPLAY:
        if (services)
            services->PlayPreviewed();
        return 1;
    case MVC_SEARCHBACKSTEP:
    case MVC_SEARCHBACKRUN:
        // The back search acts only on a press, with no three-way rule: STEP passes 1 and RUN 0.
        if (press && !m_view.TakenByBinding(code))
            FastSearchBack(code == MVC_SEARCHBACKSTEP ? 1 : 0);
        return 1;
    case MVC_SEARCHFWDSTEP:
    case MVC_SEARCHFWDRUN: {
        const int step = code == MVC_SEARCHFWDSTEP ? 1 : 0;
        // Running means fast search is on and its speed matches the button: a nonzero speed for
        // STEP, zero for RUN.
        const BOOL running
            = (trick & MTB_FASTSEARCH) && services && (services->GetFastSearchSpeed() != 0) == (step != 0);
        threeWay(running, [&] { FastSearchForward(step); });
        return 1;
    }
    case MVC_AUTOSTEPBACK:
    case MVC_AUTOSTEPFWD: {
        // AUTOSTEPBACK passes 1 and AUTOSTEPFWD 0; the running check compares that value with the
        // services' direction.
        const int d = code == MVC_AUTOSTEPBACK ? 1 : 0;
        const BOOL running = (trick & MVT_AUTOSTEP) && services && services->GetAutoStepDirection() == d;
        threeWay(running, [&] { AutoStep(d); });
        return 1;
    }
    case MVC_TAG:
        OnTag(kind, param);
        return 1;
    case MVC_DRAGARM:
        OnDragArm(command);
        return 1;
    default:
        return -1;
    }
}

void CMediaTrickButtons::OnTag(int kind, LPARAM param)
{
    if (kind != AEV_DEFAULT) {
        OnDrag(kind, param);
        return;
    }
    // A bound tag press is handled by the binding, and nothing more happens here.
    if (m_view.TakenByBinding(MVC_TAG))
        return;
    MMediaModel* model = m_view.GetModel();
    if (model->GetPlayState() == MMS_PLAYING)
        model->EndTrickMode();
    else
        model->TargetScanTimerStep();
}

void CMediaTrickButtons::OnDragArm(int command)
{
    // A positive command arms the drag. If a drag is already under way its origin length starts
    // the search now: under 180 is step speed.
    if (command > 0) {
        m_nDragArmed = -1;
        if (m_nDragOrigin)
            FastSearchForward(std::abs(m_nDragOrigin) < kShortDrag);
    } else if (command < 0 && m_nDragArmed) {
        m_nDragArmed = 0;
        m_view.GetModel()->TargetScanTimerStep();
    }
}

void CMediaTrickButtons::OnDrag(int kind, LPARAM param)
{
    const int value = static_cast<int>(param);
    if (kind == AEV_BEGIN) {
        // A zero start value becomes 1, so the origin is never zero while a drag runs. Example:
        // value 120 gives origin -120 and offset 120, and an armed drag starts step speed (120 <
        // 180).
        m_nDragOrigin = value ? -value : -1;
        m_nDragOffset = -m_nDragOrigin;
        if (m_nDragArmed)
            FastSearchForward(std::abs(m_nDragOffset) < kShortDrag);
    } else if (kind == AEV_PROGRESS) {
        m_nDragOffset = value;
        // The first progress makes the origin positive; its length is what OnDragArm reads.
        m_nDragOrigin = std::abs(m_nDragOrigin);
        if (!m_nDragArmed)
            return;
        const bool shortDrag = std::abs(value) < kShortDrag;
        const IxMediaViewServices* services = m_view.Services();
        const bool running = (m_view.GetModel()->TrickPlay().GetBits() & MTB_FASTSEARCH) && services
            && (services->GetFastSearchSpeed() != 0) == shortDrag;
        // The search is restarted only when the speed changes across the 180 mark, not on every
        // progress event.
        if (!running)
            FastSearchForward(shortDrag);
    } else if (kind == AEV_COMPLETE) {
        // The end of a drag clears its lengths but leaves the arm as it was.
        m_nDragOrigin = m_nDragOffset = 0;
    }
}

void CMediaTrickButtons::SkipScan(int direction)
{
    if (IxMediaViewServices* services = m_view.Services())
        services->SkipScan(direction);
}

void CMediaTrickButtons::FastSearchBack(int step)
{
    if (IxMediaViewServices* services = m_view.Services())
        services->FastSearchBack(step);
}

void CMediaTrickButtons::FastSearchForward(int step)
{
    if (IxMediaViewServices* services = m_view.Services())
        services->FastSearchForward(step);
}

void CMediaTrickButtons::AutoStep(int direction)
{
    if (IxMediaViewServices* services = m_view.Services())
        services->AutoStep(direction);
}
