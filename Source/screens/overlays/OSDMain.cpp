#include "Source/screens/overlays/OSDMain.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellQuery.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/SheetCodes.h"
#include "Source/ui/StatusIndicators.h"
#include "platform/base/Debug.h"

#include <new>

namespace {

constexpr int kAvOffFont = 70; // 30 px white

IxElementParams PageParams(int id, int width, int height)
{
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, width, height, id, IXF_CREATEONACTIVATE);
    return params;
}

// A camera's page: nothing on it, no area.
IxElement* MakeCameraPage(int id)
{
    auto* page = new (std::nothrow) IxView;
    if (!page)
        return nullptr;
    IxElementParams params = PageParams(id, 0, 0);
    page->Create(&params);
    return page;
}

IxElement* MakeAvOffPage()
{
    auto* page = new (std::nothrow) COSDAVOffView;
    if (!page)
        return nullptr;
    IxElementParams params = PageParams(FID_AVOFF, OSD_WIDTH, OSD_HEIGHT);
    page->Create(&params);
    return page;
}

} // namespace

const WCHAR COSDAVOffView::kBackground[] = u"\\NAND\\Wren\\Images\\OSD\\osd_top_bg.bmp";

int COSDAVOffView::OnCreate(const IxElementParams* params)
{
    const int r = IxView::OnCreate(params);
    IxElementParams bg{};
    bg.Clear();
    bg.Set(0, 0, OSD_WIDTH, OSD_HEIGHT, 0, 0);
    bg.nContentKind = IXCONTENT_IMAGE;
    bg.lContentValue = reinterpret_cast<LPARAM>(new (std::nothrow) IxBitmapImage(kBackground, IXLM_NOW));
    if (auto* image = new (std::nothrow) IxImageElement) {
        image->Create(&bg);
        AddChild(image);
    }
    if (auto* mute = new (std::nothrow) CMuteIndicator) {
        IxElementParams mp{};
        mp.Clear();
        mp.Set(160, 20, CMuteIndicator::kWidth, CMuteIndicator::kHeight, 0, 0);
        mute->Create(&mp);
        AddChild(mute);
    }
    AddPopupRow(this, 0, RECT{300, 32, 300 + 200, 32 + 40}, IXF_HCENTER | IXF_VCENTER, PopupFont(kAvOffFont),
                u"AV OFF");
    return r;
}

COSDMain::COSDMain() : COverlaySheet(OSD_TIMEOUT), m_muteFilter{IxActionWord(ACMD_MASTERMUTE, 0), 0} {}

int COSDMain::OnCreate(const IxElementParams* params)
{
    const int r = COverlaySheet::OnCreate(params);
    // The source bars of the players, the tuners, the disc, AUX, Bluetooth,
    // DMB, DAB and iPod stand between these two once they are built.
    if (IxElement* page = MakeAvOffPage())
        AddPage(page);
    for (const int camera : {FID_FRONTCAMERA, FID_REARCAMERA})
        if (IxElement* page = MakeCameraPage(camera))
            AddPage(page);
    return r;
}

LRESULT COSDMain::OnEvent(int code, LPARAM param)
{
    if (IxKernel* kernel = IxGetKernel()) {
        if (code == IXEV_ATTACHED)
            kernel->AddListener(m_muteFilter, this);
        else if (code == IXEV_DETACHED)
            kernel->RemoveListener(m_muteFilter, this);
    }
    return COverlaySheet::OnEvent(code, param);
}

int COSDMain::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == ACMD_MASTERMUTE) {
        if (kind == AEV_ATTACH || kind == AEV_DETACH || kind == AEV_DEFAULT) {
            NKDbgPrintfW(u">>>>>>>>> ACMD_MASTERMUTE  COSDMain \r\n");
            if (NaviState() == OVNAVI_MAP)
                PushGlobalAction(ACMD_OSDSHOW, AEV_DEFAULT, 1);
        }
        return 0;
    }
    return COverlaySheet::ActionIsInvoked(code, kind, param);
}

BOOL COSDMain::AcceptsPage(int at, int page, int extra) const
{
    return OsdBarAcceptsPage(at, page, extra);
}

int COSDMain::NaviState() const
{
    return GetNaviState();
}
