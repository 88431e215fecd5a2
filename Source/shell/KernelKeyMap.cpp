// CKernelKeyMap: the on-screen button a hardware key shows pressed, by the
// page on top (through the colour-key layer to the video frame's page), the
// buttons shown or enabled on it and the tuners' scan state.
#include "Source/shell/KernelKeyMap.h"

#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/models/Model.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/PIPCodes.h"

// Searches the whole kernel frame by id; the result is null when the frame or the element is
// missing.
IxElement* CKernelKeyMap::FindById(int id) const
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    return frame ? frame->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr) : nullptr;
}

BOOL CKernelKeyMap::IsElementShown(int id) const
{
    IxElement* element = FindById(id);
    // A missing element counts as hidden here, and as disabled in IsElementEnabled.
    return element && !element->HasFlag(IXF_HIDDEN);
}

BOOL CKernelKeyMap::IsElementEnabled(int id) const
{
    IxElement* element = FindById(id);
    return element && !element->HasFlag(IXF_DISABLED);
}

int CKernelKeyMap::KeyView() const
{
    IxKernelFrame* frame = m_shell.GetKernelFrame();
    IxElement* page = frame ? frame->GetActivePage() : nullptr;
    if (!page)
        return 0;
    // Any page other than the colour-key layer is itself the key view.
    if (page->GetId() != FID_COLORKEY)
        return page->GetId();
    // The colour-key layer is looked through to its active page. A layer that isn't a frame view,
    // or has no active page, gives -1.
    auto* video = dynamic_cast<IxFrameView*>(page);
    IxElement* inner = video ? video->GetActivePage() : nullptr;
    return inner ? inner->GetId() : -1;
}

int CKernelKeyMap::TunerState(ModelId modelId) const
{
    IxModelCenter* center = m_shell.GetModelCenter();
    IxModel* model = center ? center->Models().FindModel(modelId) : nullptr;
    if (!model)
        return -1;
    return model->IsTunerTuning() ? 1 : 0;
}

// Each key is mapped by the kind of the top page. For example, on FID_DMB the left-up key shows
// BTN_PREV, on FID_PHOTO it shows BTN_NEXT, and on a radio view it shows nothing (0).
int CKernelKeyMap::MapKeyToButton(int key)
{
    const ViewId view = AsViewId(KeyView());
    const BOOL radio = IsRadioView(view);
    const BOOL broadcast = view == FID_DMB || view == FID_DAB;
    const BOOL dvd = IsDvdView(view);
    const BOOL bluetooth = IsBluetoothView(view);
    const BOOL photo = view == FID_PHOTO;
    switch (key) {
    case BTN_LEFTUP:
        return radio ? 0 : photo ? BTN_NEXT : broadcast ? BTN_PREV : BTN_LEFTUP;
    case BTN_LEFTDOWN:
        return radio ? 0 : photo ? BTN_PREV : broadcast ? BTN_NEXT : BTN_LEFTDOWN;
    case BTN_NEXT:
        // An enabled jog-left button wins over the view's own mapping, so NEXT shows BTN_JOGLEFT
        // on any page that enables it; PREV does the same with jog-right.
        if (IsElementEnabled(BTN_JOGLEFT))
            return BTN_JOGLEFT;
        return radio ? 0 : broadcast ? BTN_PREV : BTN_NEXT;
    case BTN_PREV:
        if (IsElementEnabled(BTN_JOGRIGHT))
            return BTN_JOGRIGHT;
        return radio ? 0 : broadcast ? BTN_NEXT : BTN_PREV;
    case BTN_PLAYPAUSE:
        // Play/pause shows its own button when that is shown, else the pause button when it is
        // enabled, else nothing.
        return IsElementShown(BTN_PLAYPAUSE) ? BTN_PLAYPAUSE : IsElementEnabled(BTN_PAUSE) ? BTN_PAUSE : 0;
    case BTN_NAVI: {
        // -2 is only a start value: every branch that doesn't return sets state from TunerState.
        int state = -2;
        int tuning = 0;
        int idle = 0;
        if (IsFmView(view)) {
            state = TunerState(MODELID_FM);
            tuning = BTN_RADIO_SCANSTOP;
            idle = BTN_RADIO_SCAN;
        } else if (view >= FID_AM && view <= FID_AM_KEYLAST) {
            state = TunerState(MODELID_AM);
            tuning = BTN_RADIO_SCANSTOP;
            idle = BTN_RADIO_SCAN;
        } else if (view == FID_DMB) {
            state = TunerState(MODELID_DMB);
            tuning = BTN_BROADCAST_SCANCANCEL;
            idle = BTN_BROADCAST_SCAN;
        } else if (view == FID_DAB) {
            state = TunerState(MODELID_DAB);
            tuning = BTN_BROADCAST_SCANCANCEL;
            idle = BTN_BROADCAST_SCAN;
        } else if (dvd) {
            return FID_EXT_DVDSCAN;
        } else {
            return BTN_NAVI;
        }
        // For example, on an FM view with the tuner scanning, state 1 gives BTN_RADIO_SCANSTOP and
        // state 0 gives BTN_RADIO_SCAN; a missing model (-1) gives 0.
        return state < 0 ? 0 : state ? tuning : idle;
    }
    case BTN_RANDOM:
        return dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADRANDOM : BTN_RANDOM;
    case BTN_JOGLEFT:
        return bluetooth ? 0 : dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADLEFT : BTN_JOGLEFT;
    case BTN_JOGRIGHT:
        return bluetooth ? 0 : dvd && IsElementShown(FID_DVD_PAD) ? BTN_DVD_PADRIGHT : BTN_JOGRIGHT;
    default:
        // The jog-direction keys and the zoom-to-angle keys map to themselves only while the DVD
        // pad is shown; any other key passes through unchanged.
        if ((key >= BTN_JOGUP && key <= BTN_JOGCENTER) || (key >= BTN_ZOOM && key <= BTN_ANGLE))
            return IsElementShown(FID_DVD_PAD) ? key : 0;
        return key;
    }
}
