#include "Source/screens/overlays/OSDBarParts.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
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

IxElement* AddPicture(IxView* bar, const RECT& box, LPCWSTR path)
{
    IxElementParams params = PlaceElement(0, box, 0);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(new (std::nothrow) IxBitmapImage(path, IXLM_NOW));
    auto* image = new (std::nothrow) IxImageElement;
    if (!image) {
        if (auto* picture = reinterpret_cast<IxImage*>(params.lContentValue))
            picture->Release();
        return nullptr;
    }
    image->Create(&params);
    bar->AddChild(image);
    return image;
}

constexpr RECT Box(int x, int y, int width, int height)
{
    return RECT{x, y, x + width, y + height};
}

} // namespace

IxString OsdPicture(LPCWSTR name)
{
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

void AddOsdMute(IxView* bar)
{
    auto* mute = new (std::nothrow) CMuteIndicator;
    if (!mute)
        return;
    IxElementParams params
        = PlaceElement(0, Box(OSDBAR_MUTEX, OSDBAR_MUTEY, CMuteIndicator::kWidth, CMuteIndicator::kHeight), 0);
    mute->Create(&params);
    bar->AddChild(mute);
}

IxElement* AddOsdTitleText(IxView* bar)
{
    auto* text = new (std::nothrow) IxMarqueeText(OSDBAR_MARQUEEDELAY, OSDBAR_MARQUEESTEP, 70, 2, 0);
    if (!text)
        return nullptr;
    IxElementParams params
        = PlaceElement(MSC_INFO2, Box(OSDBAR_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTWIDTH, OSDBAR_TEXTHEIGHT), IXF_VCENTER);
    text->Create(&params);
    text->SetProperty(IXP_FONT, PopupFont(OSDBAR_FONTNORMAL));
    bar->AddChild(text);
    return text;
}

IxElement* AddOsdTimeText(IxView* bar)
{
    return AddPopupRow(bar, MSC_POSITION, Box(OSDBAR_TIMEX, OSDBAR_TEXTY, OSDBAR_TIMEWIDTH, OSDBAR_TEXTHEIGHT),
                       IXF_VCENTER | IXF_HEND, PopupFont(OSDBAR_FONTTIME), u"");
}

IxElement* AddOsdLabel(IxView* bar, int id, const RECT& box, LPCWSTR text, BOOL hidden)
{
    IxElement* label = AddPopupRow(bar, id, box, IXF_VCENTER, PopupFont(OSDBAR_FONTNORMAL), text);
    if (label && hidden)
        label->SetFlags(IXF_HIDDEN, 0);
    return label;
}

void SetOsdTitleFont(IxElement* bar, int slot)
{
    SetChildProperty(bar, MSC_INFO2, IXP_FONT, PopupFont(slot));
}

COsdKeyFilter::COsdKeyFilter(std::initializer_list<Row> rows)
{
    std::size_t n = 0;
    for (const Row& row : rows)
        if (n + 1 < std::size(m_filter))
            m_filter[n++] = IxActionWord(row.code, row.kind);
    m_filter[n] = 0;
}

void COsdKeyFilter::Listen(IxReceiver* receiver, BOOL on)
{
    IxKernel* kernel = IxGetKernel();
    if (!kernel || on == m_bListening)
        return;
    if (on)
        kernel->AddListener(m_filter, receiver);
    else
        kernel->RemoveListener(m_filter, receiver);
    m_bListening = on;
}

BOOL IsOsdSourceKey(int code)
{
    return code >= FID_EXT_SEEKUPHELD && code <= KEY_ACTION_LAST;
}

void MarkOsdKeyRepaint(int code, int kind)
{
    if (code >= KEY_ACTION_FIRST && code <= KEY_ACTION_LAST
        && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(nullptr);
}

BOOL OsdBarActs(const IxElement* bar)
{
    const auto* layer = bar ? dynamic_cast<const COverlaySheet*>(bar->GetParent()) : nullptr;
    return layer && layer->IsEnabled() && !layer->IsSuppressed();
}

void ShowOsdBar()
{
    PushGlobalAction(ACMD_OSDSHOW, AEV_DEFAULT, 1);
}
