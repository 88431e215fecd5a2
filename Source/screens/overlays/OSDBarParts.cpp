/*
 * Builds the pieces that the on-screen-display title bars share and decides how those bars treat
 * the unit's source keys. Each Add function creates one element at a fixed place and adds it as a
 * child of the bar, so a bar's build calls them in the order its pieces should stack. A bar
 * handling a key first marks the repaint and asks OsdBarActs whether its overlay layer may act.
 * Only then does it post the skip or play command as a global action, and each of those posts also
 * asks for the bar to be shown.
 */
#include "Source/screens/overlays/OSDBarParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaCodes.h"
#include "Source/models/RadioModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/StatusIndicators.h"

#include <iterator>
#include <new>
#include <string>

namespace {

// An image element of the picture (its reference passes) at its place.
IxElement* AddImage(IxView* bar, int id, const RECT& box, IxImage* picture)
{
    // PlaceElement fills in the id and the box. The picture travels in the content value, so the
    // element created from these params takes over its reference.
    IxElementParams params = PlaceElement(id, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(picture);
    auto* image = new (std::nothrow) IxImageElement;
    // No element exists to own the picture, so its reference is released here. A picture that
    // failed to allocate arrives as null and needs no release.
    if (!image) {
        if (picture)
            picture->Release();
        return nullptr;
    }
    image->Create(&params);
    bar->AddChild(image);
    return image;
}

IxElement* AddPicture(IxView* bar, const RECT& box, LPCWSTR path)
{
    // The bitmap loads at once (IXLM_NOW). If its own allocation fails, AddImage receives null and
    // still builds an image element, which then has no picture.
    return AddImage(bar, 0, box, new (std::nothrow) IxBitmapImage(path, IXLM_NOW));
}

// A source key pressed, held or clicked repaints the whole screen.
void MarkOsdKeyRepaint(int code, int kind)
{
    // The full repaint is forced only for codes in the key-action range, and only in the
    // hold-start, long-press and plain-action phases. Repeats and releases do not force it.
    if (code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(nullptr);
}

constexpr RECT Box(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

} // namespace

IxString OsdPicture(LPCWSTR name)
{
    // The name is appended to the OSD image folder without any check, so it must be a bare file
    // name such as "osd_title_aux.bmp".
    std::u16string path(u"\\NAND\\Wren\\Images\\OSD\\");
    path += name;
    return IxString(path.c_str());
}

void AddOsdBackground(IxView* bar)
{
    AddPicture(bar, Box(0, 0, OSD_WIDTH, OSD_HEIGHT), u"\\NAND\\Wren\\Images\\OSD\\osd_top_bg.bmp");
}

IxElement* AddOsdTitle(IxView* bar, LPCWSTR picture, int width)
{
    return AddPicture(bar, Box(OSDBAR_TITLEX, OSDBAR_TITLEY, width, OSDBAR_TITLEHEIGHT), picture);
}

IxElement* AddOsdTitleFrames(IxView* bar, int id, std::initializer_list<LPCWSTR> names)
{
    // The array is sized to the number of names, and the frames keep the list's order, so frame 0
    // is the first name.
    IxStringArray titles{static_cast<int>(names.size())};
    for (LPCWSTR name : names)
        titles.AddText(OsdPicture(name).Text());
    // CreateFromList builds one multi-frame image from the paths. Its reference goes to the
    // element just as a single picture's does.
    return AddImage(bar, id, Box(OSDBAR_TITLEX, OSDBAR_TITLEY, OSDBAR_TITLEWIDTH, OSDBAR_TITLEHEIGHT),
                    IxImageRef::CreateFromList(nullptr, titles, IXLM_NOW));
}

void AddOsdMute(IxView* bar)
{
    auto* mute = new (std::nothrow) CMuteIndicator;
    // If the allocation fails, the bar simply has no mute indicator.
    if (!mute)
        return;
    IxElementParams params
        = PlaceElement(0, Box(OSDBAR_MUTEX, OSDBAR_MUTEY, CMuteIndicator::kWidth, CMuteIndicator::kHeight), 0);
    mute->Create(&params);
    bar->AddChild(mute);
}

IxElement* AddOsdTitleText(IxView* bar)
{
    // The row waits OSDBAR_MARQUEEDELAY before scrolling by OSDBAR_MARQUEESTEP. Its id, MSC_INFO2,
    // is the one SetOsdTitleFont looks up.
    return AddMarqueeRow(bar, MSC_INFO2, Box(OSDBAR_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTWIDTH, OSDBAR_TEXTHEIGHT),
                         OSDBAR_FONTNORMAL, OSDBAR_MARQUEEDELAY, OSDBAR_MARQUEESTEP);
}

IxElement* AddOsdTimeText(IxView* bar)
{
    // The time is right-aligned (IXF_HEND) in the time font and stays empty until a position is
    // written into it.
    return AddPopupRow(bar, MSC_POSITION, Box(OSDBAR_TIMEX, OSDBAR_TEXTY, OSDBAR_TIMEWIDTH, OSDBAR_TEXTHEIGHT),
                       IXF_VCENTER | IXF_HEND, PopupFont(OSDBAR_FONTTIME), u"");
}

IxElement* AddOsdLabel(IxView* bar, int id, const RECT& box, LPCWSTR text, BOOL hidden)
{
    IxElement* label = AddPopupRow(bar, id, box, IXF_VCENTER, PopupFont(OSDBAR_FONTNORMAL), text);
    // A hidden label is still added, so that later visibility calls can find it by its id.
    if (label && hidden)
        label->SetFlags(IXF_HIDDEN, 0);
    return label;
}

void SetOsdTitleFont(IxElement* bar, int slot)
{
    SetChildProperty(bar, MSC_INFO2, IXP_FONT, PopupFont(slot));
}

BOOL IsOsdSourceKey(int code)
{
    return code >= FID_EXT_SEEKUPHELD && code <= KEY_ACTION_LAST;
}

BOOL OsdBarActs(const IxElement* bar)
{
    // A bar may stand in a frame of its own (the iPod's two sides).
    const IxElement* parent = bar ? bar->GetParent() : nullptr;
    // The walk stops at the first overlay sheet above the bar. A null bar, or one with no such
    // ancestor, never acts.
    while (parent && !dynamic_cast<const COverlaySheet*>(parent))
        parent = parent->GetParent();
    const auto* layer = static_cast<const COverlaySheet*>(parent);
    // Both conditions are needed: the layer must be enabled and must not be suppressed.
    return layer && layer->IsEnabled() && !layer->IsSuppressed();
}

BOOL OsdActsOnSourceKey(const IxElement* bar, int code, int kind)
{
    // The repaint is marked even when the bar then declines to act.
    MarkOsdKeyRepaint(code, kind);
    return OsdBarActs(bar);
}

BOOL RadioOsdBarPasses(const IxElement* bar, int code, int kind)
{
    if (OsdBarActs(bar))
        return TRUE;
    // With the bar inactive, only the plain (AEV_DEFAULT) action of these four codes passes. The
    // same codes in any other phase are dropped.
    return kind == AEV_DEFAULT
        && (code == RKE_TUNESTART || code == RKE_VIDEORESUMED || code == RKE_VIDEOPAUSED || code == RKE_BSMSTART);
}

void ShowOsdBar()
{
    PushGlobalAction(ACMD_OSDSHOW, AEV_DEFAULT, 1);
}

BOOL PostOsdSkipKey(int code, int kind)
{
    // The steering wheel's seek-up key and the remote's right-up key mean next, and their down
    // keys mean previous. The remote's left-hand keys are not skip keys here.
    const bool next = code == FID_EXT_SEEKUPHELD || code == KEY_REMOTE_RIGHTUPHELD;
    if (!next && code != FID_EXT_SEEKDOWNHELD && code != KEY_REMOTE_RIGHTDOWNHELD)
        return FALSE;
    // Any other phase, such as AEV_SHORTEND, returns FALSE without showing the bar.
    if (kind != AEV_DEFAULT && kind != AEV_HOLDSTART && kind != AEV_SHORTPRESS && kind != AEV_LONGPRESS
        && kind != AEV_HOLDREPEAT && kind != AEV_LONGRELEASE)
        return FALSE;
    // The bar is shown before the command is posted. The command carries the key's own phase, so
    // its receiver can tell a click from a hold or a repeat.
    ShowOsdBar();
    PushGlobalAction(next ? MSC_NEXT : MSC_PREVIOUS, kind, 0);
    return TRUE;
}

BOOL PostOsdPlayKey(int kind, int playState)
{
    if (kind != AEV_SHORTPRESS)
        return FALSE;
    // Search-playing and step-playing count as playing, so a click pauses them too. Any other
    // state, including stopped or unknown, posts play.
    const bool playing = playState == MMS_PLAYING || playState == MMS_SEARCHPLAYING || playState == MMS_STEPPLAYING;
    PushGlobalAction(playing ? MSC_PAUSE : MSC_PLAY, AEV_DEFAULT, 0);
    ShowOsdBar();
    return TRUE;
}
