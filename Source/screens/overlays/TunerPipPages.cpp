#include "Source/screens/overlays/TunerPipPages.h"

#include "Source/base/ShellIds.h"
#include "Source/screens/overlays/BroadcastPIP.h"
#include "Source/screens/overlays/RadioPIP.h"

namespace {

// The FM and AM pages are one class: the page's id picks the band's model.
constexpr CScreenEntry kTunerPipPages[] = {
    {FID_FM, NewCreatedScreen<CRadioPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_AM, NewCreatedScreen<CRadioPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_DMB, NewCreatedScreen<CDMBPIP>, FID_NONE, ScreenHistory::Kept},
    {FID_DAB, NewCreatedScreen<CDABPIP>, FID_NONE, ScreenHistory::Kept},
};

} // namespace

CScreenTable TunerPipPages()
{
    return kTunerPipPages;
}
