/*
 * Lists the picture-in-picture pages of the AUX, Bluetooth and iPod sources, one row each, keyed
 * by the source's view id, with the factory that builds the page and its history kept.
 */
#include "Source/screens/overlays/DevicePipPages.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/AuxPIP.h"
#include "Source/screens/overlays/BTMusicPIP.h"
#include "Source/screens/overlays/IpodPIP.h"

namespace {

constexpr CScreenEntry kDevicePipPages[] = {
    {FID_AUX, NewCreatedScreen<CAuxPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_BLUETOOTH, NewCreatedScreen<CBTMusicPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_IPOD, NewCreatedScreen<CiPodPIP>, FID_NONE, ScreenHistory::Kept},
};

} // namespace

CScreenTable DevicePipPages()
{
    return kDevicePipPages;
}
