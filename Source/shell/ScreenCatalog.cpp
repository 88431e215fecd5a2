#include "Source/shell/ScreenCatalog.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/gate/GateSheet.h"
#include "Source/screens/bluetooth/BluetoothMainSheet.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/overlays/DevicePipPages.h"
#include "Source/screens/overlays/TunerPipPages.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/shell/GateLink.h"
#include "Source/shell/Intro.h"
#include "Source/ui/ColorKeyLayer.h"

namespace {

constexpr const WCHAR* kNaviStartPicture = u"\\NAND\\Wren\\Images\\Rear view\\Lumo_ini.bmp";

IxElement* NewGate(IxElementParams& params)
{
    auto* page = new (std::nothrow) gate::CGateSheet(&CGateLink::Get());
    if (page)
        page->Create(&params);
    return page;
}

IxElement* NewIntro(IxElementParams&)
{
    // Its content is built when it is first shown.
    return new (std::nothrow) CIntro;
}

IxElement* NewNaviStart(IxElementParams& params)
{
    auto* page = new (std::nothrow) IxImageElement;
    if (!page)
        return nullptr;
    // The picture is read when the page is first drawn (the navigation
    // program's start), not while the unit starts. The element takes the
    // image's reference.
    params.nContentKind = IXCONTENT_IMAGE;
    params.lContentValue = reinterpret_cast<LPARAM>(new (std::nothrow) IxBitmapImage(kNaviStartPicture, IXLM_DEMAND));
    page->Create(&params);
    return page;
}

// The page shown while the navigation map is on screen: all key colour, so
// that the map shows through wherever no layer stands over it.
IxElement* NewColorKeyPage(IxElementParams& params)
{
    auto* page = new (std::nothrow) CColorKeyLayer;
    if (page)
        page->Create(&params);
    return page;
}

constexpr CScreenEntry kShellScreens[] = {
    {FID_GATE, NewGate, FID_NONE, ScreenHistory::PassedOver},
    {FID_INTRO, NewIntro, FID_NONE, ScreenHistory::Kept},
    {FID_NAVISTART, NewNaviStart, FID_NONE, ScreenHistory::Kept},
    {FID_COLORKEY, NewColorKeyPage, FID_NONE, ScreenHistory::Kept},
    // The shell's popups, the call popups and the layers of the screens
    // still to come, each closed while the rear camera shows.
    LayerClosedByCamera(FID_MODEPOPUP),
    LayerClosedByCamera(FID_DUALZONEPOPUP),
    LayerClosedByCamera(FID_IPOD_WAITVIEW),
    LayerClosedByCamera(FID_NAVI_DETACH_POPUP),
    LayerClosedByCamera(FID_SDSLOTPOPUP),
    LayerClosedByCamera(FID_VIDEOPHOTOPOPUP),
    LayerClosedByCamera(FID_BTCALLSMALL, CameraRule::ClosesSmallCall),
    LayerClosedByCamera(ACMD_BTCALLPOPUP, CameraRule::ClosesLargeCall),
    LayerClosedByCamera(FID_DMB_CAPTUREPOPUP),
    LayerClosedByCamera(FID_DMB_WAIT),
    LayerClosedByCamera(FID_DVD_CAPTUREPOPUP),
    LayerClosedByCamera(FID_DVD_MENUCODE),
    LayerClosedByCamera(FID_DVD_SUBTITLECODE),
    LayerClosedByCamera(FID_DVD_AUDIOCODE),
    LayerClosedByCamera(FID_LAYER10068),
    LayerClosedByCamera(FID_LAYER12413),
    LayerClosedByCamera(FID_CAPTUREPOPUP),
};

} // namespace

CScreenTable ShellScreens()
{
    return kShellScreens;
}

std::span<const CScreenTable> AllScreenTables()
{
    static const CScreenTable tables[] = {
        ShellScreens(), BroadcastScreens(), SettingsScreens(), MediaScreens(), BluetoothScreens(),
    };
    return tables;
}

std::span<const CScreenTable> AllPipPageTables()
{
    static const CScreenTable tables[] = {
        MediaPipPages(),
        DevicePipPages(),
        TunerPipPages(),
    };
    return tables;
}

const CScreenEntry* FindScreen(ViewId view)
{
    for (CScreenTable table : AllScreenTables()) {
        for (const CScreenEntry& entry : table) {
            if (entry.nView == view)
                return &entry;
        }
    }
    return nullptr;
}
