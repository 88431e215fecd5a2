// CKernelObj: the device events, to the models of their families and the
// card that holds the navigation and voice programs.
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Utility.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/Model.h"
#include "Source/models/SettingModel.h"
#include "Source/shell/KernelObj.h"
#include "Source/ui/WindowedMessagePopup.h"
#include "platform/base/Debug.h"
#include "platform/base/Text.h"
#include "platform/ui/Window.h"

#include <new>

namespace {

void TellModel(ModelId modelId, int device, int kind)
{
    IxModelCenter* center = IxModelCenter::GetInstance();
    if (IxModel* model = center ? center->Models().FindModel(modelId) : nullptr)
        model->DeviceStateIsChanged(device, kind);
}

} // namespace

void CKernelObj::DeviceStateIsChanged(int device, int kind)
{
    if (device == DEVNO_SD0) {
        m_cards.CardIsPulled(device, kind);
        // The first card is a storage of the media models too.
        ViewCenter::DeviceStateIsChanged(device, kind);
        return;
    }
    if (IsInDeviceFamily(device, DEVNO_IPOD)) {
        TellModel(MODELID_IPODAUDIO, device, kind);
        TellModel(MODELID_IPODVIDEO, device, kind);
        return;
    }
    if (IsInDeviceFamily(device, DEVNO_DVD)) {
        TellModel(MODELID_DVD, device, kind);
        return;
    }
    if (IsInDeviceFamily(device, DEVNO_BLUETOOTH)) {
        TellModel(MODELID_BLUETOOTH, device, kind);
        return;
    }
    // ACC going off while the disc deck works: the DVD model finishes the
    // disc operation first.
    if (device == DEVNO_ACC && kind == AEV_COMPLETE && GetUnitLink().Get(UnitState::DiscState) != 0)
        TellModel(MODELID_DVD, device, kind);
    ViewCenter::DeviceStateIsChanged(device, kind);
}

void CKernelObj::OtherDeviceEvent(int device, int kind)
{
    m_cards.CardIsPulled(device, kind);
}
