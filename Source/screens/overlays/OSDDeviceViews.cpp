/*
 * Builds the AUX, Bluetooth and camera title bars on the source-view base. For Bluetooth, it also
 * turns the bar's keys into commands sent straight to the phone's bridge. Each view takes its
 * model in BuildChildren only when none was given, so a model passed to the constructor is the one
 * kept. The Bluetooth view subscribes its listen scope to the device's model id as soon as it has
 * a device. ActionIsInvoked can then catch the audio notice and refresh the Music or Phone label,
 * the same refresh that runs on every resume.
 */
#include "Source/screens/overlays/OSDDeviceViews.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/models/AuxModel.h"
#include "Source/models/BluetoothModel.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/models/VideoInModel.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/ui/SheetCodes.h"

#include "Lib_cpp/controls/ElementApi.h"

namespace {

// The fixed labels share one text box, at the same place where other bars show their title text.
constexpr RECT kOsdDeviceViewsTextBox{OSDBAR_TEXTX, OSDBAR_TEXTY, OSDBAR_TEXTX + OSDBAR_TEXTWIDTH,
                                      OSDBAR_TEXTY + OSDBAR_TEXTHEIGHT};

} // namespace

// ---------------------------------------------------------------------------
// AUX

void COSDAuxView::BuildChildren()
{
    // Adopt keeps the AUX input's reference that the getter returns.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(GetAuxInModel());
    AddOsdBackground(this);
    AddOsdTitle(this, OsdPicture(u"osd_title_aux.bmp").Text(), OSDBAR_TITLEWIDTH);
    AddOsdMute(this);
    // The AUX label is the only text on this bar and is shown from the start.
    AddOsdLabel(this, 0, kOsdDeviceViewsTextBox, u"AUX IN", FALSE);
}

// ---------------------------------------------------------------------------
// Bluetooth

COSDBluetoothView::COSDBluetoothView(AuxModel* device)
    : COSDSourceView(nullptr), m_pDevice(IxRef<AuxModel>::Adopt(device)),
      m_keys({{FID_EXT_SEEKUPHELD, 0},
              {FID_EXT_SEEKDOWNHELD, 0},
              {KEY_REMOTE_LEFTUPHELD, AEV_DEFAULT},
              {KEY_REMOTE_LEFTDOWNHELD, AEV_DEFAULT},
              {KEY_REMOTE_RIGHTUPHELD, AEV_DEFAULT},
              {KEY_REMOTE_RIGHTDOWNHELD, AEV_DEFAULT},
              {KEY_REMOTE_PLAYPAUSEHELD, 0}})
{
    // A device passed in is subscribed at construction. Without one, BuildChildren subscribes the
    // unit's model later.
    if (m_pDevice)
        m_keys.Subscribe(m_pDevice->GetModelId());
}

COSDBluetoothView::~COSDBluetoothView() = default;

void COSDBluetoothView::BuildChildren()
{
    if (!m_pDevice) {
        // Only a build that finds no device takes the unit's model. Later builds find m_pDevice
        // set and skip this, so the device is never subscribed twice.
        m_pDevice = IxRef<AuxModel>::Adopt(GetBluetoothModel());
        if (m_pDevice)
            m_keys.Subscribe(m_pDevice->GetModelId());
    }
    AddOsdBackground(this);
    AddOsdTitle(this, OsdPicture(u"osd_title_bluetooth.bmp").Text(), OSDBAR_WIDETITLEWIDTH);
    AddOsdMute(this);
    // Both labels are created hidden in the same box, and ShowAudioLabel makes exactly one of them
    // visible.
    AddOsdLabel(this, OSDBAR_BTMUSIC, kOsdDeviceViewsTextBox, u"Bluetooth Music", TRUE);
    AddOsdLabel(this, OSDBAR_BTPHONE, kOsdDeviceViewsTextBox, u"Bluetooth Phone", TRUE);
}

LRESULT COSDBluetoothView::OnEvent(int code, LPARAM param)
{
    m_keys.Follow(this, code);
    // The label is refreshed on every resume, before the base view handles the event.
    if (code == IXEV_RESUMED)
        ShowAudioLabel();
    return COSDSourceView::OnEvent(code, param);
}

void COSDBluetoothView::ShowAudioLabel()
{
    // Music shows only when a device exists and its audio status equals OSDBT_STREAMING. A missing
    // device therefore shows "Bluetooth Phone".
    const BOOL music = m_pDevice && m_pDevice->GetBridgeStatus(OSDBT_AUDIO, 0) == OSDBT_STREAMING;
    SetChildVisibleInside(this, OSDBAR_BTMUSIC, music, TRUE);
    SetChildVisibleInside(this, OSDBAR_BTPHONE, !music, TRUE);
}

BOOL COSDBluetoothView::LinkUp() const
{
    // The link counts as up at OSDBT_LINKUP or above, but not while a call is active, so during a
    // call the keys send nothing.
    return m_pDevice && m_pDevice->GetBridgeStatus(OSDBT_LINK, 0) >= OSDBT_LINKUP
        && m_pDevice->GetBridgeStatus(OSDBT_CALLSTATE, 0) != OSDBT_CALLACTIVE;
}

int COSDBluetoothView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (m_pDevice && code == IxActionId(static_cast<DWORD>(m_pDevice->GetModelId()))) {
        // The audio notice is the only kind acted on here.
        if (kind == OSDBT_AUDIONOTE)
            ShowAudioLabel();
        return 0; // the model's other views hear it too
    }
    if (IsOsdSourceKey(code)) {
        // The bar shows only when the bar acts and SendCommand reports success. A key that was
        // ignored or failed leaves the bar as it is.
        if (OsdActsOnSourceKey(this, code, kind) && OnSourceKey(code, kind))
            ShowOsdBar();
        return 0;
    }
    return COSDSourceView::ActionIsInvoked(code, kind, param);
}

BOOL COSDBluetoothView::OnSourceKey(int code, int kind)
{
    if (!LinkUp())
        return FALSE;
    // The seek keys step once, as they are let go.
    if ((code == FID_EXT_SEEKUPHELD || code == FID_EXT_SEEKDOWNHELD) && kind != AEV_SHORTPRESS
        && kind != AEV_LONGRELEASE)
        return FALSE;
    // The remote's skip keys are heard only as plain actions, so each step through them sends one
    // command.
    switch (code) {
    case FID_EXT_SEEKUPHELD:
    case KEY_REMOTE_LEFTUPHELD:
    case KEY_REMOTE_RIGHTUPHELD:
        return m_pDevice->SendCommand(Op(devices::BtOperation::Forward), 0);
    case FID_EXT_SEEKDOWNHELD:
    case KEY_REMOTE_LEFTDOWNHELD:
    case KEY_REMOTE_RIGHTDOWNHELD:
        return m_pDevice->SendCommand(Op(devices::BtOperation::Backward), 0);
    case KEY_REMOTE_PLAYPAUSEHELD:
        if (kind != AEV_SHORTPRESS)
            return FALSE;
        // A playing status of exactly 1 sends pause. Any other value, including -1 or unknown,
        // sends play.
        return m_pDevice->SendCommand(m_pDevice->GetBridgeStatus(OSDBT_PLAYING, 0) == 1
                                          ? Op(devices::BtOperation::Pause)
                                          : Op(devices::BtOperation::Play),
                                      0);
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------------------
// Cameras

void COSDCameraView::BuildChildren()
{
    // Any id other than MODELID_CAMERA1 takes the second camera's model. The camera bar adds no
    // elements.
    if (!m_pModel)
        m_pModel = IxRef<IxSourceModel>::Adopt(m_nCamera == MODELID_CAMERA1 ? GetCamera1Model() : GetCamera2Model());
}
