#include "Source/screens/overlays/DevicePipPages.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/BTMusicPIP.h"

namespace {

constexpr CScreenEntry kDevicePipPages[] = {
    {FID_BLUETOOTH, NewCreatedScreen<CBTMusicPIP>, FID_NONE, ScreenHistory::Kept},
};

} // namespace

CScreenTable DevicePipPages()
{
    return kDevicePipPages;
}
