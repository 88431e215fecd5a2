/*
 * Builds the parts of the PIP screens on top of the picture and popup helpers. Each Add function
 * makes an element in a PipBox box, fills it with a picture from the PIP folder, a colour or a PIP
 * font, and adds it to the view. The bar builders place fixed sets of these parts on the 400 x 480
 * grid. PipKeyAction and PipKeyRepaints are pure mappings from a key event and its kind to a
 * player action and a repaint decision; they share no state with the builders.
 */
#include "Source/ui/PIPParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/FrameView.h"
#include "Lib_cpp/controls/PressWrapper.h"
#include "Lib_cpp/controls/StateButton.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/image/Image.h"
#include "Source/models/MediaCodes.h"
#include "Source/ui/PictureParts.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

#include <new>
#include <string>

namespace {

constexpr const WCHAR* kPipFolder = u"\\NAND\\Wren\\Images\\PIP\\";
constexpr int kMarqueeDelayMs = 10000;
constexpr int kPipPartsMarqueeStepMs = 100;

// These are the kinds the next and previous keys pass on with their action; any other kind maps to
// no action.
bool IsStepKind(int kind)
{
    return kind == AEV_DEFAULT || kind == AEV_HOLDSTART || kind == AEV_SHORTPRESS || kind == AEV_LONGPRESS
        || kind == AEV_HOLDREPEAT || kind == AEV_LONGRELEASE;
}

} // namespace

IxString PipPicturePath(const WCHAR* file)
{
    // The folder already ends in a separator, so file must be a bare name such as pip_top_bar.bmp,
    // which is appended directly.
    std::u16string path(kPipFolder);
    path += file;
    return IxString(path.c_str());
}

IxImage* PipPicture(const WCHAR* path, int frames)
{
    return LoadPicture(path, frames);
}

IxImageElement* AddPipPicture(IxView* view, int id, const RECT& box, const WCHAR* file)
{
    return AddPictureElement(view, id, box, PipPicture(PipPicturePath(file).Text(), 1));
}

IxElement* AddPipColour(IxView* view, int id, const RECT& box, COLORREF colour)
{
    // The colour image is sized to the box, so a 400 x 300 box gets a 400 x 300 fill;
    // AddPictureElement takes its reference.
    return AddPictureElement(view, id, box,
                             new (std::nothrow) IxColorImage(colour, box.right - box.left, box.bottom - box.top));
}

IxElement* AddPipButton(IxView* view, int id, const RECT& box, const WCHAR* file, BOOL held)
{
    // A held button repeats at PIP_HOLDMS, the same interval as its hold delay; repeatMs 0 leaves
    // the button without the wrapper.
    return AddPipButtonOf(view, id, box, PipPicturePath(file).Text(), held ? PIP_HOLDMS : 0);
}

IxElement* AddPipButtonOf(IxView* view, int id, const RECT& box, const WCHAR* path, int repeatMs)
{
    // The loaded strip is held so that it is released if the button cannot be made; Detach below
    // hands it to the button.
    auto image = IxAdopt(PipPicture(path, 2));
    auto* button = new (std::nothrow) IxStateButton(0, 0);
    if (!button)
        return nullptr;
    // A click repaints the whole frame; the whole button takes the touch.
    const BOOL held = repeatMs > 0;
    IxElementParams params
        = PlaceElement(id, box, IXF_INVALIDATEALL | IXF_HITCLIENT | (held ? static_cast<DWORD>(IXF_DIRECTNOTIFY) : 0u));
    button->Create(&params);
    if (image)
        button->SetProperty(IXP_BUTTONBACKGROUND, reinterpret_cast<LPARAM>(image.Detach()));
    // If the wrapper cannot be made, the bare button is added and has no repeat; the button, not
    // the wrapper, is returned in both cases.
    IxElement* wrapper = held ? new (std::nothrow) IxPressWrapper(button, PIP_HOLDMS, repeatMs) : nullptr;
    view->AddChild(wrapper ? wrapper : button);
    return button;
}

IxElement* AddPipText(IxView* view, int id, const RECT& box, int fontSlot)
{
    return AddPopupRow(view, id, box, IXF_VCENTER, PopupFont(fontSlot), u"");
}

IxElement* AddPipMarquee(IxView* view, int id, const RECT& box, int fontSlot)
{
    return AddMarqueeRow(view, id, box, fontSlot, kMarqueeDelayMs, kPipPartsMarqueeStepMs);
}

void AddPipTitleBar(IxView* view, const WCHAR* titleFile, int titleHeight)
{
    AddPipPicture(view, 0, PipBox(0, 0, PIP_WIDTH, PIP_BARHEIGHT), u"pip_top_bar.bmp");
    AddPipPicture(view, 0, PipBox(0, 14, 146, titleHeight), titleFile);
}

void AddPipMediaMessages(IxView* view)
{
    const struct {
        int id;
        int y;
        const WCHAR* text;
    } lines[] = {
        {PIP_REMOVEDMESSAGE, 310, u"선택한 미디어가 빠져 있습니다."},
        {PIP_CHOOSEMESSAGE, 347, u"재생할 미디어를 선택해 주세요"},
    };
    for (const auto& line : lines)
        AddPopupRow(view, line.id, PipBox(66, line.y, 312, 24), IXF_VCENTER | IXF_HIDDEN, PopupFont(PIPF_YELLOW),
                    line.text);
}

void AddPipControlBar(IxView* view, BOOL held)
{
    // Play and pause share the box at (90, 405); only previous and next take the held wrapper.
    AddPipPicture(view, 0, PipBox(0, 390, PIP_WIDTH, PIP_BARHEIGHT), u"pip_bottom_bar.bmp");
    AddPipPicture(view, 0, PipBox(8, 403, 253, 61), u"pip_ctrl_bg.bmp");
    AddPipButton(view, PIP_PREVIOUS, PipBox(10, 405, 79, 58), u"pip_ctrl_re_all.bmp", held);
    AddPipButton(view, PIP_PLAY, PipBox(90, 405, 89, 58), u"pip_ctrl_play_all.bmp", FALSE);
    AddPipButton(view, PIP_PAUSE, PipBox(90, 405, 89, 58), u"pip_ctrl_pause_all.bmp", FALSE);
    AddPipButton(view, PIP_NEXT, PipBox(180, 405, 79, 58), u"pip_ctrl_ff_all.bmp", held);
    AddPipButton(view, PIP_FULLSCREEN, PipBox(269, 407, 125, 54), u"pip_dmb_zoom_all.bmp", FALSE);
    AddPipMute(view, POINT{0, PIP_MIDDLETOP});
}

void AddPipMute(IxView* view, POINT at)
{
    if (auto* mute = new (std::nothrow) CMuteIndicator) {
        IxElementParams params
            = PlaceElement(0, PipBox(at.x, at.y, CMuteIndicator::kWidth, CMuteIndicator::kHeight), 0);
        mute->Create(&params);
        view->AddChild(mute);
    }
}

void AddPipPage(IxFrameView* frame, IxView* page, int id)
{
    if (!page)
        return;
    IxElementParams params = PlaceElement(id, PipBox(0, 0, PIP_WIDTH, PIP_HEIGHT), IXF_CREATEONACTIVATE);
    page->Create(&params);
    frame->AddPage(page);
}

void SetPipFont(IxElement* scope, int id, int fontSlot)
{
    if (!scope)
        return;
    if (IxElement* text = scope->FindElement(IXFIND_ID, id, nullptr, scope, scope))
        text->SetProperty(IXP_FONT, PopupFont(fontSlot));
}

BOOL IsPipPlaying(int playState)
{
    return playState == MMS_PLAYING || playState == MMS_SEARCHPLAYING || playState == MMS_STEPPLAYING;
}

CPipAction PipKeyAction(int event, int kind, BOOL playing)
{
    switch (event) {
    case PIPK_NEXT:
    case PIPK_SWNEXT:
        // Both next keys keep the kind: PIPK_SWNEXT with AEV_HOLDREPEAT gives {PIP_NEXT,
        // AEV_HOLDREPEAT}, while a kind outside IsStepKind gives {0, 0}.
        return IsStepKind(kind) ? CPipAction{PIP_NEXT, kind} : CPipAction{0, 0};
    case PIPK_PREVIOUS:
    case PIPK_SWPREVIOUS:
        return IsStepKind(kind) ? CPipAction{PIP_PREVIOUS, kind} : CPipAction{0, 0};
    case PIPK_PLAYPAUSE:
        // Only a click acts: a short press while playing gives {PIP_PAUSE, AEV_SHORTPRESS}, and
        // while not playing {PIP_PLAY, AEV_SHORTPRESS}; a long press gives {0, 0}.
        if (kind == AEV_SHORTPRESS)
            return {playing ? PIP_PAUSE : PIP_PLAY, kind};
        return {0, 0};
    case PIPK_CALLENDED:
        return kind == AEV_DEFAULT ? CPipAction{PIP_PLAY, AEV_DEFAULT} : CPipAction{0, 0};
    default:
        return {0, 0};
    }
}

BOOL PipKeyRepaints(int event, int kind)
{
    // Both ends of the repaint range count; within it, only the default, hold start and long press
    // kinds repaint.
    return event >= PIPK_REPAINTFIRST && event <= PIPK_REPAINTLAST
        && (kind == AEV_DEFAULT || kind == AEV_HOLDSTART || kind == AEV_LONGPRESS);
}
