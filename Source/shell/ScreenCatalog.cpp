#include "Source/shell/ScreenCatalog.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/ImageElement.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/gate/GateSheet.h"
#include "Source/screens/bluetooth/BluetoothMainSheet.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/settings/SettingsScreens.h"
#include "Source/shell/GateLink.h"
#include "Source/shell/Intro.h"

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

constexpr CScreenEntry kShellScreens[] = {
    {FID_GATE, NewGate, FID_NONE, ScreenHistory::PassedOver},
    {FID_INTRO, NewIntro, FID_NONE, ScreenHistory::Kept},
    {FID_NAVISTART, NewNaviStart, FID_NONE, ScreenHistory::Kept},
};

} // namespace

CScreenTable ShellScreens()
{
    return kShellScreens;
}

const CScreenEntry* FindScreen(ViewId view)
{
    for (CScreenTable table :
         {ShellScreens(), BroadcastScreens(), SettingsScreens(), MediaScreens(), BluetoothScreens()}) {
        for (const CScreenEntry& entry : table) {
            if (entry.nView == view)
                return &entry;
        }
    }
    return nullptr;
}
