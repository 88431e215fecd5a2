/*
 * Implements the Bluetooth music page on the shared phone-view base. The constructor passes the
 * page's buttons, the hard keys mapped to buttons, the music volume line and the clock label.
 * Creation adds the frame with its menu, two labels and four transport buttons. While attached the
 * page listens, may request an audio connection or start a resume timer, and sets its state text
 * from the bridge's audio-stream value. Actions send model notices to state or level updates, hard
 * keys to button presses, and clicks to bridge commands, most of them only when audio is usable.
 */
#include "Source/screens/bluetooth/BluetoothMusicView.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/bluetooth/BtProfile.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothMenuBar.h"
#include "Source/screens/bluetooth/BluetoothParts.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BtMessagePopup.h"
#include "Source/ui/MessagePopup.h"
#include "Source/ui/PopupParts.h"

#include <array>
#include <new>

namespace {

using devices::BtOperation;
using devices::BtReport;

constexpr WCHAR kBluetoothMusicBack[] = u"\\NAND\\Wren\\Images\\Multi media\\back_all.bmp";
constexpr DWORD kBluetoothMusicCentred = IXF_HCENTER | IXF_VCENTER;
// These are BTV_AUDIOSTREAM values. On attach, a value below stopped pushes the connect-audio
// button.
constexpr int kStreaming = 2;
constexpr int kStopped = 1;

constexpr CBtMenuEntry kBluetoothMusicMenu[] = {
    {TRUE, FID_EXT_VOICELAST, u"\\NAND\\Wren\\Images\\Multi media\\pip_all.bmp"},
    {TRUE, BTB_DIALPAGE, u"mbtn_dial2_all.bmp"},
    {TRUE, BTB_PHONEBOOKPAGE, u"mbtn_telebook_all.bmp"},
    {TRUE, BTB_MUSICPAGE, u"mbtn_audio_all.bmp"},
    {TRUE, BTB_DEVICEPAGE, u"mbtn_dviceset_all.bmp"},
};

// OnButton handles the volume and connect-audio ids first and the others only when audio is
// usable.
constexpr int kBluetoothMusicButtons[] = {BTMV_PLAY, BTMV_PAUSE,    BTMV_PLAYPAUSE,  BTMV_PREVIOUS,    BTMV_NEXT,
                                          BTMV_STOP, BTMV_VOLUMEUP, BTMV_VOLUMEDOWN, BTMV_CONNECTAUDIO};
// The keys and the buttons they press.
constexpr struct {
    int key;
    int button;
} kBluetoothMusicKeyButtons[] = {
    {FID_EXT_SEEKUPHELD, BTMV_NEXT},
    {KEY_REMOTE_LEFTUPHELD, BTMV_NEXT},
    {KEY_REMOTE_RIGHTUPHELD, BTMV_NEXT},
    {FID_EXT_SEEKDOWNHELD, BTMV_PREVIOUS},
    {KEY_REMOTE_LEFTDOWNHELD, BTMV_PREVIOUS},
    {KEY_REMOTE_RIGHTDOWNHELD, BTMV_PREVIOUS},
    {KEY_REMOTE_PLAYPAUSEHELD, BTMV_PLAYPAUSE},
};

// The key list is built at compile time from the key-button table, so the two always match in
// order and size.
constexpr auto kBluetoothMusicKeys = [] {
    std::array<int, std::size(kBluetoothMusicKeyButtons)> keys{};
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = kBluetoothMusicKeyButtons[i].key;
    return keys;
}();
constexpr CBtPhoneView::VolumeLine kBluetoothMusicVolume{BTLEVEL_MUSIC,   BTV_MUSICVOLUME, BTMV_VOLUME,
                                                         BTMV_VOLUMEDOWN, BTMV_VOLUMEUP,   u"bluetooth_music_vol.bmp"};

} // namespace

CBluetoothMusicView::CBluetoothMusicView(CBluetoothModel* model)
    : CBtPhoneView(model, kBluetoothMusicButtons, kBluetoothMusicKeys, kBluetoothMusicVolume, BTMV_CLOCK)
{
}

CBluetoothMusicView::~CBluetoothMusicView() = default;

BOOL CBluetoothMusicView::AudioUsable() const
{
    // Music needs a summary strictly above hands-free.
    return m_pModel && Status(BTV_SUMMARY) > BTSUM_HANDSFREE;
}

LPCWSTR CBluetoothMusicView::StateText(int summary)
{
    switch (summary) {
    case -1:
    case 0:
        return u"블루투스 뮤직과 연결되지 않았습니다.";
    case kStopped:
        return u"블루투스 뮤직 정지 중 입니다.";
    case kStreaming:
        return u"블루투스 뮤직 동작 중 입니다.";
    // For any other summary this gives null, and RefreshState then leaves the label's text
    // unchanged.
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Building

int CBluetoothMusicView::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    AddFrame(BTB_CALLPAGE, kBluetoothMusicBack, kBluetoothMusicMenu);
    BtAddLabel(this, BTMV_CLOCK, BtBox(132, 140, 398, 26), kBluetoothMusicCentred, BTSF_STATE, u"");
    BtAddLabel(this, BTMV_STATE, BtBox(132, 190, 398, 60), kBluetoothMusicCentred, BTSF_STATE, u"");
    BtAddButton(this, BTMV_PREVIOUS, BtBox(93, 286, 115, 63), u"btmp3_re_all.bmp");
    BtAddButton(this, BTMV_PLAYPAUSE, BtBox(213, 286, 115, 63), u"btmp3_play_pause_all.bmp");
    BtAddButton(this, BTMV_STOP, BtBox(333, 286, 115, 63), u"btmp3_stop_all.bmp");
    BtAddButton(this, BTMV_NEXT, BtBox(453, 286, 115, 63), u"btmp3_ff_all.bmp");
    return result;
}

// ---------------------------------------------------------------------------
// State, volume and timers

void CBluetoothMusicView::RefreshState()
{
    const int summary = Status(BTV_AUDIOSTREAM);
    // A stopped or streaming stream closes the connecting popup later rather than at once.
    // Streaming also cancels a pending resume.
    if ((summary == kStopped || summary == kStreaming) && IsLayerShown(BTL_CONNECTINGAUDIO))
        PopLayerLater(BTL_CONNECTINGAUDIO);
    if (summary == kStreaming)
        StopTimer(&m_nResumePeriod);
    if (LPCWSTR text = StateText(summary))
        SetChildText(this, BTMV_STATE, IxString(text), TRUE);
    // The page is redrawn whether or not the text changed.
    Redraw();
}

void CBluetoothMusicView::OnTimer(UINT_PTR id)
{
    // Shared timers are tried first. The resume timer fires only once, because it is stopped
    // before it pushes the play button.
    if (!OnSharedTimer(id) && id == IxTimerId(&m_nResumePeriod)) {
        StopTimer(&m_nResumePeriod);
        PushGlobalAction(BTMV_PLAY, AEV_DEFAULT, 0);
    }
}

void CBluetoothMusicView::ConnectAudio()
{
    // The connect command is sent on every call; only the popup is limited to one.
    Command(Op(BtOperation::A2dpConnect));
    if (IsLayerShown(BTL_CONNECTINGAUDIO))
        return;
    if (auto* popup = new (std::nothrow) CBTMessagePopup(BTMSG_CONNECTINGAUDIO, 0))
        popup->Show(this, BTL_CONNECTINGAUDIO, kMessageBox, -1);
}

// ---------------------------------------------------------------------------
// Events

void CBluetoothMusicView::Attach()
{
    Listen(TRUE);
    // These checks run only from the hands-free summary upward. A set resume flag starts the
    // timer, and RefreshState cancels it if streaming begins first.
    if (Status(BTV_SUMMARY) >= BTSUM_HANDSFREE) {
        if (Status(BTV_AUDIOSTREAM) < kStopped)
            PushGlobalAction(BTMV_CONNECTAUDIO, AEV_DEFAULT, 0);
        if (Status(BTV_RESUMEMUSIC) != 0)
            StartTimer(&m_nResumePeriod, kResumeMs);
    }
    // The clock and the state text are refreshed on every attach.
    StartClock();
    RefreshState();
}

LRESULT CBluetoothMusicView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    case IXEV_ATTACHED:
        Attach();
        break;
    case IXEV_PAUSED:
        TakeLevel();
        break;
    case IXEV_DETACHED:
        Listen(FALSE);
        break;
    case IXEV_TIMER:
        // Timer events return here and never reach the base handler.
        OnTimer(static_cast<UINT_PTR>(param));
        return 0;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

int CBluetoothMusicView::OnButton(int code)
{
    switch (code) {
    case BTMV_VOLUMEUP:
    case BTMV_VOLUMEDOWN:
        // Volume moves one step either way, whatever the audio state.
        StepVolume(code == BTMV_VOLUMEUP ? 1 : -1);
        return 0;
    case BTMV_CONNECTAUDIO:
        ConnectAudio();
        return 0;
    default:
        break;
    }
    if (!AudioUsable())
        return 0;
    switch (code) {
    case BTMV_PLAY:
        Command(Op(BtOperation::Play));
        break;
    case BTMV_PAUSE:
        Command(Op(BtOperation::Pause));
        break;
    case BTMV_PLAYPAUSE:
        // The toggle reads BTV_PLAYING at press time: 1 pauses, and any other value plays.
        Command(Op(Status(BTV_PLAYING) == 1 ? BtOperation::Pause : BtOperation::Play));
        break;
    case BTMV_PREVIOUS:
        Command(Op(BtOperation::Backward));
        break;
    case BTMV_NEXT:
        Command(Op(BtOperation::Forward));
        break;
    case BTMV_STOP:
        Command(Op(BtOperation::Stop));
        break;
    default:
        break;
    }
    return 0;
}

int CBluetoothMusicView::OnTrackKey(int code, int kind)
{
    // The first matching key presses its button with the action's kind and returns 1; an unlisted
    // code returns 0.
    for (const auto& k : kBluetoothMusicKeyButtons) {
        if (k.key != code)
            continue;
        PressButtonByKey(this, k.button, kind);
        return 1;
    }
    return 0;
}

int CBluetoothMusicView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (IsKeyAction(code) && (kind == AEV_HOLDSTART || kind == AEV_LONGPRESS || kind == AEV_DEFAULT))
        IxKernel::MarkUpdateAll(this);
    if (m_pModel && code == m_pModel->GetModelId()) {
        // Profile and A2DP changes refresh the text. A level change is sent on only while
        // streaming, but the position is saved every time. Both return 1.
        if (kind == static_cast<int>(BtReport::ProfileChanged) || kind == static_cast<int>(BtReport::A2dpChanged)) {
            RefreshState();
        } else if (kind == static_cast<int>(BtReport::LevelChanged)) {
            if (Status(BTV_AUDIOSTREAM) == kStreaming)
                SendLevelIfDiffers();
            m_pModel->SaveLastStatus(AUXSAVE_POSITION, 0);
        } else {
            // The others are the page sheet's: a call brings the call page
            // forward over this one.
            return 0;
        }
        return 1;
    }
    if (OnTrackKey(code, kind))
        return 1;
    // Only default-kind clicks on button ids reach OnButton.
    if (kind == AEV_DEFAULT && IsButton(code))
        return OnButton(code);
    return IxView::ActionIsInvoked(code, kind, param);
}
