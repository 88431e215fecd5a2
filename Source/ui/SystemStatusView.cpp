/*
 * Turns device events, model-center notices and broadcast and Bluetooth model values into calls of
 * the status view's virtual report handlers, filtered by its notification mask. Actions are heard
 * only between attach and detach; on attach the model center is fetched and Refresh reports the
 * present state of everything the mask asks for. Handlers may destroy the view, so each step after
 * one checks an element watch first. When a clock interval is given, a timer started on pause
 * calls ShowTime.
 */
#include "Source/ui/SystemStatusView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ModelCodes.h"
#include "Source/models/Model.h"
#include "Source/models/ModelCenterBase.h"

#include <iterator>

namespace {

// The models whose value changes a status view hears: the center, the
// broadcast models and the Bluetooth model.
constexpr int kBroadcastIds[] = {MODELID_BROADCASTFIRST,
                                 MODELID_FM,
                                 MODELID_FM + 1,
                                 MODELID_FM + 2,
                                 MODELID_AM,
                                 MODELID_AM + 1,
                                 MODELID_TUNERLAST,
                                 MODELID_TUNERLAST + 3,
                                 MODELID_TUNERLAST + 4,
                                 MODELID_TUNERLAST + 5,
                                 MODELID_DMB,
                                 MODELID_DAB};

bool SystemStatusIsBroadcast(int modelId)
{
    for (int id : kBroadcastIds)
        if (id == modelId)
            return true;
    return false;
}

} // namespace

int StatusDeviceState(int kind)
{
    // Example: an attach event maps to SSD_ATTACHED, a default event to SSD_PRESENT, and any other
    // kind, such as a detach, to SSD_GONE.
    if (kind == AEV_DEFAULT)
        return SSD_PRESENT;
    return kind == AEV_ATTACH ? SSD_ATTACHED : SSD_GONE;
}

CSystemStatusView::CSystemStatusView(DWORD mask, int clockInterval) : m_dwMask(mask), m_nClockInterval(clockInterval)
{
    // The codes are only registered here; nothing is heard until Attach.
    m_listen.Hear({{IXA_DEVICEEVENT, 0}, {MODELID_CENTER, 0}});
    for (int id : kBroadcastIds)
        m_listen.Hear(id, 0);
    m_listen.Hear(MODELID_BLUETOOTH, 0);
}

CSystemStatusView::~CSystemStatusView()
{
    Detach();
}

void CSystemStatusView::Attach()
{
    m_listen.Listen(this, TRUE);
    // Fetched on each attach; without a center nothing is refreshed and the handlers fall back to
    // the values passed in.
    m_pCenter = IxModelCenter::GetInstance();
    if (m_pCenter)
        Refresh();
}

void CSystemStatusView::Detach()
{
    KillElementTimer(this, 0);
    m_listen.Listen(this, FALSE);
}

LRESULT CSystemStatusView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED: {
        // Attach runs Refresh and so the report handlers; if one destroyed the view, the base must
        // not be called.
        IxElementWatch self(this);
        Attach();
        if (!self.Alive())
            return 0;
        break;
    }
    case IXEV_PAUSED:
        if (m_nClockInterval > 0)
            SetElementTimer(this, ClockTimerId(), m_nClockInterval);
        break;
    case IXEV_DETACHED:
        Detach();
        break;
    case IXEV_TIMER:
        if (static_cast<UINT_PTR>(param) == ClockTimerId()) {
            SYSTEMTIME now{};
            IxModelCenter::GetLocalTimeNow(&now);
            ShowTime(now);
        }
        // Every timer event ends here whatever its id; only the clock's shows the time.
        return 1;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

int CSystemStatusView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    const int value = static_cast<int>(param);
    if (code == IXA_DEVICEEVENT) {
        // Only the first matching family's handler runs, and each device event is answered 1 even
        // when the mask wants none of it.
        if (IsInDeviceFamily(value, DEVNO_SD0) && Wants(SSV_STORAGEANY))
            StorageStateIsChanged(value, StatusDeviceState(kind));
        else if (IsInDeviceFamily(value, DEVNO_BLUETOOTH) && Wants(SSV_BLUETOOTH))
            BluetoothDeviceIsChanged(value, StatusDeviceState(kind));
        else if (value == DEVNO_NAVIGATION && Wants(SSV_NAVIGATION))
            Device103IsChanged(kind == AEV_DEFAULT, StatusDeviceState(kind));
        return 1;
    }
    if (code == MODELID_CENTER) {
        // A mute notice prefers the center's own mute to the notice's value when a center is
        // known.
        if (kind == MCN_OWNERCHANGED && Wants(SSV_SOURCE))
            ReportSource(value);
        else if (kind == MCN_MUTE && Wants(SSV_MUTE))
            MuteIsChanged(m_pCenter ? m_pCenter->GetMute() : value);
        return 1;
    }
    if (code == MODELID_BLUETOOTH) {
        if (Wants(SSV_BLUETOOTH)) {
            IxModel* model = m_pCenter ? m_pCenter->Models().FindModel(MODELID_BLUETOOTH) : nullptr;
            BluetoothIsChanged(MODELID_BLUETOOTH, model ? model->IsSourceStarted() : FALSE);
        }
        return 1;
    }
    if (SystemStatusIsBroadcast(code)) {
        // Only the main source's value: a tuner in the second zone or one
        // polled in the background must not stand for it.
        if (kind == BMN_LEVEL && Wants(SSV_SOURCE) && m_pCenter
            && m_pCenter->Sources().GetSourceOwnerId(ZONE_MAIN) == code)
            SourceIsChanged(code, value);
        return 1;
    }
    return IxView::ActionIsInvoked(code, kind, param);
}

void CSystemStatusView::ReportSource(int modelId)
{
    // A source that is no broadcast model reports model 0 with value -1, which for the indicator
    // bar hides the antenna.
    if (!IsBroadcastModel(modelId)) {
        SourceIsChanged(0, -1);
        return;
    }
    IxModel* model = m_pCenter ? m_pCenter->Models().FindModel(AsModelId(modelId)) : nullptr;
    SourceIsChanged(modelId, model ? model->GetIndicatorValue() : -1);
}

void CSystemStatusView::ReportFamily(int family, void (CSystemStatusView::*report)(int, int))
{
    IxArray<int> devices{kDeviceFamilySize};
    // Reserved devices are asked for only when the mask has SSV_STORAGEALL; a failed collection
    // reports nothing.
    if (!m_pCenter || !m_pCenter->Devices().CollectFamily(family, &devices, Wants(SSV_STORAGEALL)))
        return;
    for (int i = 0; i < devices.Count(); ++i) {
        // The entry's sign carries the state: 12 reports device 12 present, -12 reports it
        // attached.
        const int entry = devices[i];
        (this->*report)(entry > 0 ? entry : -entry, entry > 0 ? SSD_PRESENT : SSD_ATTACHED);
    }
}

void CSystemStatusView::Refresh()
{
    if (!m_pCenter)
        return;
    IxElementWatch self(this);
    // Storage, clock, mute, source, navigation and Bluetooth are reported in that order, each only
    // if the mask wants it and the view is still alive.
    if (Wants(SSV_STORAGEANY))
        ReportFamily(DEVNO_SD0, &CSystemStatusView::StorageStateIsChanged);
    if (m_nClockInterval > 0 && self.Alive()) {
        SYSTEMTIME now{};
        IxModelCenter::GetLocalTimeNow(&now);
        ShowTime(now);
    }
    if (Wants(SSV_MUTE) && self.Alive())
        MuteIsChanged(m_pCenter->GetMute());
    if (Wants(SSV_SOURCE) && self.Alive())
        ReportSource(m_pCenter->Sources().GetSourceOwnerId(ZONE_MAIN));
    if (Wants(SSV_NAVIGATION) && self.Alive()) {
        const int state = m_pCenter->Devices().GetState(DEVNO_NAVIGATION);
        // The navigation program counts as on only when its state is SSD_PRESENT.
        Device103IsChanged(state == SSD_PRESENT, state);
    }
    if (Wants(SSV_BLUETOOTH) && self.Alive()) {
        IxModel* model = m_pCenter->Models().FindModel(MODELID_BLUETOOTH);
        BluetoothIsChanged(MODELID_BLUETOOTH, model ? model->IsSourceStarted() : FALSE);
        // The Bluetooth devices are listed only if the model's report left the view alive.
        if (self.Alive())
            ReportFamily(DEVNO_BLUETOOTH, &CSystemStatusView::BluetoothDeviceIsChanged);
    }
}
