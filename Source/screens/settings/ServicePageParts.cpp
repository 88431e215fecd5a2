/*
 * Builds framed service pages from library elements: NewFramedPage creates a full-screen page with
 * the frame's id and passes it to AddFrame, which sets the dark fill and adds the sub-background,
 * indicator bar, title, close and back. NewPicture makes each picture element and AddTextRow a
 * centred text row.
 */
#include "Source/screens/settings/ServicePageParts.h"

#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/StatusIndicators.h"

namespace servicepage {

// Each of the six entries picks frame 0 or 1 of a two-frame strip for one element state, so no
// entry may exceed 1.
const int kTwoFrameStates[6] = {0, 1, 0, 1, 1, 0};

namespace {

constexpr Box kSubBackground{0, 75, kScreenWidth, 405};
constexpr int kTitleY = 6, kTitleHeight = 62;
constexpr Box kClose{535, 11, 125, 54};
constexpr Box kBack{669, 11, 125, 54};

} // namespace

IxElement* NewPicture(int id, const Box& box, LPCWSTR path, int frames, const int* table, BOOL transparent)
{
    auto* element = new IxStateImage;
    IxElementParams params{};
    params.Clear();
    // Only an element with an id repaints its whole box on a state change; id 0 marks a picture
    // nothing refers to.
    params.Set(box.x, box.y, box.width, box.height, id, id ? static_cast<DWORD>(IXF_INVALIDATEALL) : 0u);
    IxImage* image = IxImageRef::CreateFrames(table, path, frames, IXLM_NOW);
    if (image && transparent)
        image->Control(IXIC_COLORKEY, kKeyColour);
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(image);
    element->Create(&params);
    return element;
}

void AddFrame(IxView* page, const PageFrame& frame)
{
    page->SetBackground(new IxColorImage(kFill, kScreenWidth, kScreenHeight));
    if (frame.subBackground)
        page->AddChild(NewPicture(0, kSubBackground, frame.subBackground, 1, nullptr, FALSE));
    auto* bar = new CIndicatorBar;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, CIndicatorBar::kWidth, CIndicatorBar::kHeight, 0, 0);
    bar->Create(&params);
    page->AddChild(bar);
    page->AddChild(NewPicture(0, {0, kTitleY, frame.titleWidth, kTitleHeight}, frame.title, 1, nullptr, FALSE));
    // Close is keyed and back is not; each is added only when its picture is given.
    if (frame.closePicture)
        page->AddChild(NewPicture(frame.closeId, kClose, frame.closePicture, 2, kTwoFrameStates, TRUE));
    if (frame.backPicture)
        page->AddChild(NewPicture(frame.backId, kBack, frame.backPicture, 2, kTwoFrameStates, FALSE));
}

IxView* NewFramedPage(const PageFrame& frame)
{
    auto* page = new IxView;
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, kScreenWidth, kScreenHeight, frame.id, 0);
    page->Create(&params);
    AddFrame(page, frame);
    return page;
}

IxStaticText* AddTextRow(IxView* view, int id, const Box& box, int fontSlot, LPCWSTR text)
{
    // Box becomes RECT by adding the size: {535, 11, 125, 54} gives right 660 and bottom 65.
    return AddPopupRow(view, id, RECT{box.x, box.y, box.x + box.width, box.y + box.height}, IXF_HCENTER | IXF_VCENTER,
                       PopupFont(fontSlot), text);
}

} // namespace servicepage
