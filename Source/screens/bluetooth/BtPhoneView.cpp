/*
 * The base of the Bluetooth phone pages holds a shared reference to the model, the heard buttons
 * and keys, and two timers whose ids come from the addresses of the period fields. The clock timer
 * writes the clock label and re-arms itself for the start of the next minute. The volume timer
 * lets a run of level steps settle. StepVolume changes and shows the local level at once and
 * starts the timer, and each tick sends the level to the bridge until the bridge reports the same
 * value, then stops.
 */
#include "Source/screens/bluetooth/BtPhoneView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"

#include <algorithm>

namespace {

constexpr DWORD kBtPhoneCentred = IXF_HCENTER | IXF_VCENTER;
constexpr int kSecondsPerMinute = 60;
constexpr int kBtPhoneMsPerSecond = 1000;
constexpr int kLevelShift = 16;

} // namespace

CBtPhoneView::CBtPhoneView(CBluetoothModel* model, std::span<const int> buttons, std::span<const int> keys,
                           const VolumeLine& volume, int clockLabel)
    : m_pModel(IxRef<CBluetoothModel>::Share(model)), m_volume(volume), m_nClockLabel(clockLabel)
{
    // Buttons are heard for default clicks only; the model's own id is subscribed so that its
    // notices reach the page.
    for (int id : buttons)
        m_listen.Hear(id, AEV_DEFAULT);
    m_listen.Subscribe(keys);
    if (m_pModel)
        m_listen.Subscribe(m_pModel->GetModelId());
}

CBtPhoneView::~CBtPhoneView()
{
    // Listening ends when the page is destroyed, and the timers are killed with it.
    Listen(FALSE);
}

void CBtPhoneView::Now(SYSTEMTIME* now) const
{
    GetLocalTime(now);
}

int CBtPhoneView::Status(int id) const
{
    return m_pModel ? m_pModel->GetBridgeStatus(id, 0) : 0;
}

BOOL CBtPhoneView::Command(int code, LPARAM value)
{
    return m_pModel && m_pModel->SendCommand(code, value) != 0;
}

UINT_PTR CBtPhoneView::ClockTimerId() const
{
    return IxTimerId(&m_nClockPeriod);
}

UINT_PTR CBtPhoneView::VolumeTimerId() const
{
    return IxTimerId(&m_nVolumePeriod);
}

void CBtPhoneView::StartTimer(const int* period, int ms)
{
    IxSetTimer(this, IxTimerId(period), ms);
}

void CBtPhoneView::StopTimer(const int* period)
{
    IxKillTimer(this, IxTimerId(period));
}

BOOL CBtPhoneView::TimerRuns(const int* period) const
{
    return IxIsTimerSet(const_cast<CBtPhoneView*>(this), IxTimerId(period));
}

BOOL CBtPhoneView::IsButton(int code) const
{
    return m_listen.Hears(code, AEV_DEFAULT);
}

void CBtPhoneView::AddFrame(int cornerId, const WCHAR* cornerPicture, std::span<const CBtMenuEntry> menu)
{
    BtAddTitle(this, u"bluetooth_title_bg.bmp");
    BtAddButton(this, cornerId, BtBox(669, 11, 125, 54), cornerPicture);
    CBluetoothMenuBar::AddTo(this, menu);
    BtAddPicture(this, 0, BtBox(0, 75, 661, 405), u"bluetooth_tel_subbg_1.bmp");
    BtAddPicture(this, 0, BtBox(116, 127, 429, 139), u"bluetooth_tel_screen_1.bmp");
    BtAddPicture(this, 0, BtBox(97, 413, 94, 26), m_volume.pszPicture);
    BtAddButton(this, m_volume.nDownId, BtBox(201, 398, 89, 58), u"bluetooth_call_vol_-_all.bmp");
    BtAddLabel(this, m_volume.nLabelId, BtBox(295, 411, 70, 34), kBtPhoneCentred, BTSF_VOLUME, u"");
    BtAddButton(this, m_volume.nUpId, BtBox(371, 398, 89, 58), u"bluetooth_call_vol_+_all.bmp");
}

void CBtPhoneView::Listen(BOOL on)
{
    if (!on)
        IxKillTimer(this, 0);
    m_listen.Listen(this, on);
}

void CBtPhoneView::StartClock()
{
    StartTimer(&m_nClockPeriod, kFirstTickMs);
}

void CBtPhoneView::StopClock()
{
    StopTimer(&m_nClockPeriod);
}

BOOL CBtPhoneView::OnSharedTimer(UINT_PTR id)
{
    if (id == ClockTimerId()) {
        StopTimer(&m_nClockPeriod);
        SYSTEMTIME now{};
        Now(&now);
        SetChildText(this, m_nClockLabel, BtClockText(now), TRUE);
        // For example, at 12:03:45 the label shows the time and the next tick comes (60 - 45) *
        // 1000 = 15000 ms later, at the start of the minute.
        StartTimer(&m_nClockPeriod, (kSecondsPerMinute - now.wSecond) * kBtPhoneMsPerSecond);
        return TRUE;
    }
    if (id == VolumeTimerId()) {
        // The local level is sent again on each tick while the bridge reports a different value;
        // once the two agree, the timer stops.
        if (Status(m_volume.nStatusId) != m_nLevel)
            SendLevel();
        else
            StopTimer(&m_nVolumePeriod);
        return TRUE;
    }
    return FALSE;
}

void CBtPhoneView::TakeLevel()
{
    // The bridge's level is clamped to 0 to 15, so an out-of-range status such as -1 shows as 0.
    m_nLevel = std::clamp(Status(m_volume.nStatusId), 0, static_cast<int>(BTLEVEL_MAX));
    ShowLevel();
}

void CBtPhoneView::ShowLevel()
{
    SetChildText(this, m_volume.nLabelId, FormatText("%d", m_nLevel), TRUE);
}

void CBtPhoneView::StepVolume(int step)
{
    m_nLevel = std::clamp(m_nLevel + step, 0, static_cast<int>(BTLEVEL_MAX));
    ShowLevel();
    // Only the first step of a run starts the timer; later steps rely on its ticks.
    if (!TimerRuns(&m_nVolumePeriod))
        StartTimer(&m_nVolumePeriod, kVolumeMs);
}

void CBtPhoneView::SendLevelIfDiffers()
{
    // Sends at once only when no volume timer is running, since a running timer sends on its own
    // tick.
    if (Status(m_volume.nStatusId) != m_nLevel && !TimerRuns(&m_nVolumePeriod))
        SendLevel();
}

void CBtPhoneView::SendLevel()
{
    // The value packs the level kind into the high 16 bits and the level into the low ones: kind 2
    // (music) at level 7 gives 0x20007.
    Command(static_cast<int>(devices::BtOperation::Level), (m_volume.nLevelKind << kLevelShift) | m_nLevel);
}
