/*
 * Makes the models of the AUX input and the two cameras. Each factory row pairs a maker of a
 * filter-bridge worker with a maker of the model, and GetOrCreate uses the row. A model takes the
 * full-screen layout and the broadcast-on-hide option. It watches for the bridge reporting that
 * its video ended. If the picture failed while MSB_VIDEO0 is set, it arms a one-shot timer keyed
 * by the address of m_nPictureRetry. Each firing places the video window again and re-arms the
 * timer until the picture comes or the video bit clears.
 */
#include "Source/models/VideoInModel.h"

#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/video/XxFilterBridge.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/ModelFactory.h"

#include <new>

namespace {

constexpr RECT kVideoInModelFullScreen = {0, 0, 800, 480};
constexpr int kFullLayout = 0;

// Gives null if allocation fails, so no worker is made.
template <int ModelId, int View, int Device> IxWorkerThread* MakeVideoBridge(IxNotifyTarget* target)
{
    return new (std::nothrow)
        IxFinalThread<devices::XxFilterBridge>(target, devices::XxVideoInput{ModelId, View, Device}, IsRearCamOn);
}

template <int ModelId, int Device> IxModel* MakeVideoInModel(IxWorkerThread* device)
{
    // The cast gives null when the worker is not a filter bridge, and then no model is made.
    auto* bridge = dynamic_cast<devices::XxFilterBridge*>(device);
    return bridge ? new (std::nothrow) CVideoInModel(ModelId, bridge, Device) : nullptr;
}

const ModelFactoryRow kAuxInRow = {
    MODELID_AUX, MFL_DEVICE, MakeVideoBridge<MODELID_AUX, FID_AUX, DEVNO_AUX>, MakeVideoInModel<MODELID_AUX, DEVNO_AUX>,
    nullptr,     0,
};
const ModelFactoryRow kCamera1Row = {
    MODELID_CAMERA1,
    MFL_DEVICE,
    MakeVideoBridge<MODELID_CAMERA1, FID_FRONTCAMERA, DEVNO_CAMERA1>,
    MakeVideoInModel<MODELID_CAMERA1, DEVNO_CAMERA1>,
    nullptr,
    0,
};
const ModelFactoryRow kCamera2Row = {
    MODELID_CAMERA2,
    MFL_DEVICE,
    MakeVideoBridge<MODELID_CAMERA2, FID_REARCAMERA, DEVNO_CAMERA2>,
    MakeVideoInModel<MODELID_CAMERA2, DEVNO_CAMERA2>,
    nullptr,
    0,
};

} // namespace

CVideoInModel::CVideoInModel(int modelId, devices::XxFilterBridge* bridge, int device)
    : AuxModel(modelId, bridge, device), m_pInput(bridge)
{
    // Layout 0 is the rectangle 0,0–800,480. The option makes the model broadcast when it hides
    // its video.
    SetOptions(AUXO_BROADCASTHIDE);
    Video().SetLayoutRect(kFullLayout, kVideoInModelFullScreen);
}

void CVideoInModel::FollowPicture()
{
    // The period is the field's own value, which is kPictureRetryMs.
    if (m_pInput && m_pInput->IsPictureFailed() && (m_dwStatus & MSB_VIDEO0))
        ArmTimer(&m_nPictureRetry, m_nPictureRetry);
}

LRESULT CVideoInModel::MessageIsInvoked(int message, LPARAM parameter)
{
    // Only this model's retry timer is handled here; every other message goes to AuxModel.
    if (message != IXEV_TIMER || static_cast<UINT_PTR>(parameter) != IxTimerId(&m_nPictureRetry))
        return AuxModel::MessageIsInvoked(message, parameter);
    // The timer is killed first, so each firing acts once and FollowPicture decides whether to arm
    // it again.
    KillTimer(&m_nPictureRetry);
    // The signal gone or the video given up since: nothing to try. Else the
    // placement builds the graph again; the picture that comes is reported
    // on as the signal's would be.
    if (m_pInput && m_pInput->IsPictureFailed() && (m_dwStatus & MSB_VIDEO0)) {
        Video().ApplyVideoWindow(devices::XXV_SHOWLAST);
        FollowPicture();
    }
    // The retry timer is reported as handled even when no retry was needed.
    return 1;
}

int CVideoInModel::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // The base runs first so the status bits are current before FollowPicture checks them.
    const int taken = AuxModel::ActionIsInvoked(code, kind, param);
    // The bridge reports the video off when its graph could not be built.
    if (code == MLA_DEVICEREPORT && taken && kind == devices::Code(devices::BridgeReport::Ended))
        FollowPicture();
    return taken;
}

CVideoInModel* GetAuxInModel()
{
    return GetOrCreate<CVideoInModel>(kAuxInRow);
}

CVideoInModel* GetCamera1Model()
{
    return GetOrCreate<CVideoInModel>(kCamera1Row);
}

CVideoInModel* GetCamera2Model()
{
    return GetOrCreate<CVideoInModel>(kCamera2Row);
}
