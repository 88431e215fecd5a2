// The device bridge of the iPod source. Its code lies by what it does:
// the operations (IpodBridge.cpp), the worker and its tables of steps
// (IpodBridgeSteps.cpp), the browse tree and its pages
// (IpodBridgeBrowse.cpp), the replies and notices (IpodBridgeReplies.cpp)
// and the video window (IpodBridgeVideo.cpp).
//
// The iPod audio model and the iPod video model each make one on "COM2:";
// both share the one iPod link (ExDeviceiPod.h) and what they know of the
// iPod (IpodDevice.h: repeat, shuffle, whether the Extended Interface mode
// was entered), which their maker hands each from its IpodConnector and
// each holds for its whole life.
//
// Its worker runs every exchange with the iPod: the connection and its
// set-up, browsing the iPod's database as a tree of CDataNode (kind: the
// database category, data: the record id; a list of songs keeps the song
// names as items of its node), playing a selection and following its
// play status, repeat and shuffle, fast forward and rewind. Each command
// is sent, then its reply waited for during kPollLimit reads; a missing,
// negative or unexpected reply sends it again, up to kResendLimit sends,
// then the bridge gives up with Failure (error NoIpod).
//
// The video model's bridge also places the iPod's video (the capture
// port's iPod input) on the screen through the video graph; a switch-off
// waits for the kernel's deferred work (PendingVideo.h).
//
// The model calls the operations on the user-interface thread; every
// field they share with the worker is guarded by the bridge's lock, and
// the link's input and output happen outside it.
//
// The two bridges share the link by its exchange (ExDeviceiPod.h): a
// worker with work in flight holds the exchange until it has none, so its
// commands and their replies are never the other's. One iPod plays one
// thing: a bridge whose selection the other bridge's play replaced reports
// its play stopped, its play takes the iPod back, and neither stops or
// pauses the other's play.
#pragma once

#include "Source/devices/DataNode.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/PendingVideo.h"
#include "Source/devices/Steps.h"
#include "Source/devices/ipod/ExDeviceiPod.h"
#include "Source/devices/ipod/IpodBrowse.h"
#include "Source/devices/ipod/IpodDevice.h"
#include "Source/devices/ipod/IpodLanes.h"
#include "Source/devices/ipod/IpodPlayState.h"
#include "Source/devices/ipod/IpodSession.h"
#include "Source/devices/ipod/IpodVideo.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <memory>
#include <vector>

namespace devices {

// What the bridge needs of the model center; the iPod models provide it.
class IxIpodUnit {
public:
    virtual ~IxIpodUnit() = default;
    // The model that owns the main zone's source (0: none).
    virtual int MainZoneOwner() = 0;
    virtual bool BridgeMuted() = 0;
    virtual void SetBridgeMute(bool on) = 0;
    // Whether the model center exists, and the connection status driver's
    // iPod word (1: an iPod is on the connector).
    virtual bool CenterExists() = 0;
    virtual int IpodDeviceState() = 0;
};

// SetOperation's codes.
enum class IpodOperation : int {
    Next = 72,
    Previous = 73,
    FastForward = 86,
    Rewind = 87,
    Normal = 88,
    RepeatOne = 89,
    RepeatAll = 90,
    RepeatOff = 91,
    ShuffleTracks = 92,
    ShuffleAlbums = 93,
    ShuffleOff = 94,
};

// The bridge's own reports (the common ones are BridgeReport's).
enum class IpodReport : WORD {
    NextDone = 72,
    PreviousDone = 73,
    RepeatOne = 89,
    RepeatAll = 90,
    RepeatOff = 91,
    ShuffleTracks = 92,
    ShuffleAlbums = 93,
    ShuffleOff = 94,
    SingleTrackChanged = 95,
};

// The error code with BridgeReport::Failure.
enum class IpodError : DWORD {
    Activation = 3,  // the link did not open on activation
    OutOfMemory = 7, // the link could not be made
    NoIpod = 8,      // the port or the mode entry failed, or a command got no valid reply
};

// GetInfo's ids.
enum class IpodInfo : int {
    Title = 1, // first: an IxString* to fill
    Album = 2,
    Artist = 3,
    Repeat = 4,
    Shuffle = 5,
    StopAtPowerOff = 6,
    SingleTrack = 7, // first: the mode
    Stop = 8,
};

// The database categories (the kinds of the tree's nodes).
enum class IpodKind : int {
    Playlist = 1,
    Artist = 2,
    Album = 3,
    Genre = 4,
    Song = 5,
    Composer = 6,
    Root = 7,
};

// A step's send and a step's end as the worker's tables see them
// (IpodBridgeSteps.cpp).
struct IpodStepSend;
struct IpodStepEnd;

class XxiPodBridge : public IxDeviceBridge, public IxPendingVideo {
public:
    static constexpr int kPollLimit = 6;   // reads a send
    static constexpr int kResendLimit = 6; // sends a command
    static constexpr int kOpenRetries = 5; // the set-up's port opens after the first
    static constexpr int kActivateTries = 6;
    static constexpr int kModeTries = 3;
    static constexpr int kPowerOffStops = 5;
    static constexpr int kPageSize = 4;
    static constexpr int kIdlePollsBeforeAgain = 6;
    static constexpr DWORD kStopWaitMs = 3000;
    static constexpr int kUrgentPriority = 7;
    // The main lane's states from here on are exchanges after the set-up.
    static constexpr int kFirstPlayState = 21;

    // device: the iPod the bridges of this unit share (IpodConnector::Hold).
    XxiPodBridge(IxNotifyTarget* target, LPCWSTR port, BOOL audio, IxIpodUnit& unit, std::shared_ptr<IpodDevice> device,
                 int priority);
    ~XxiPodBridge() override;

    // The worker's passes are run by the caller (a test, the fuzz target,
    // the benchmark): the operations only set the state the next Execute
    // acts on.
    void RunOwnPasses();
    // Read time-outs of the link once this bridge opened it (the default
    // paces the idle poll by the port; a caller that runs the passes itself
    // may ask reads to take what is there).
    void SetReadTimeouts(int a, int b);

    int Execute() override;
    int Initialize(DWORD first, DWORD second) override;
    void Cleanup(DWORD first, DWORD second) override;
    int GetInfo(int id, LPARAM first, LPARAM second) override;
    void Activate(BOOL on) override;
    CDataNode* GetRoot() override;
    int Request(CDataNode* node, int flags) override;
    CDataNode* TakeRequest(CDataNode* asked) override;
    void CancelScan() override;
    // Plays the song at index of the node's list (null: resumes).
    int Play(CDataNode* node, int index, int start) override;
    // Toggles play and pause.
    int Pause() override;
    // The power-off check: stops the iPod when asked (GetInfo StopAtPowerOff),
    // else pauses it while it plays.
    int Stop() override;
    int HideVideo(int flag) override { return HideVideoPath(flag); }
    int SetOperation(int operation, LPARAM parameter) override;
    // AEV_ARGS with the record of three LPARAM words {view id, -, shown}:
    // the iPod's own screen (FID_IPOD) was shown or left.
    void OnEvent(int code, LPARAM record) override;
    int GetTargetInfo(int code, XxTargetInfo* info) override;
    // The songs' bridge: the selection last played here and the track the
    // iPod reports it plays in it (its own steps and a song's end
    // included); 0 for the films' bridge, when the other bridge played
    // since, no track is known, or the iPod shuffles (its track index then
    // counts its own order, not the list's).
    int GetPlayingTarget(CDataNode* root, CDataNode** node, int* index) override;
    int GetVideoRect(RECT* rect) override;
    // The placement the model hands when the film's picture came (the
    // window's first show on a page that holds the video).
    static constexpr int kPictureCame = IpodVideo::kPictureCame;
    int SetVideo(const XxVideoPlacement& placement) override;
    int Capture(LPCWSTR file, int extraWaitMs) override;

    BOOL HasPendingVideo() override;
    void ApplyPendingVideo() override;

    // For the tests and the model: the worker's state words and the node
    // the iPod's database selection stands at.
    int MainState() const;
    int NavigationState() const;
    int TextState() const;
    int TrickState() const;
    CDataNode* CurrentNode() const;
    CDataNode* RequestedNode() const;
    // The page asked for is in (NodeLoaded was posted and not yet taken).
    bool PageReported() const;
    bool Idle() const;

    // The rows of the worker's tables of states: the command a step sends
    // with its arguments and the reply it waits for, and what the reply does.
    enum class Effect;
    using Step = XxStepRow<int, IpodStepSend, Effect>;
    // What an effect does at its step's end (IpodBridgeSteps.cpp).
    using EffectRow = XxHandlerRow<Effect, XxiPodBridge, IpodStepEnd&>;
    static const EffectRow kEffectRows[];

private:
    using Lane = IpodLane;

    int ModelId() const;
    void Wake(int priority = -1);
    void Fail(IpodError error);
    void PostIpod(IpodReport report) { Report(static_cast<WORD>(report)); }
    void StopWorker();
    // Lets this bridge's hold on the link go (IpodSession::Release).
    void ReleaseLink();
    void ResetSettings();
    void ResetFields();
    void AbandonExchanges();

    // One pass of the worker's work in its order of priority.
    int Pass();
    // Whether the bridge has an exchange with the iPod in flight (a lane's
    // command, a navigation, a page, a question of its play).
    bool Busy() const;
    // The link's exchange for this pass when the bridge has work: whether
    // it is this bridge's (the other bridge's exchange runs meanwhile).
    bool TakeExchange();
    // Lets the exchange go when the bridge has no work, or when the other
    // bridge waits for it and no answer is awaited nor the iPod's selection
    // in use.
    void LetExchangeGo();
    // Under the lock: an answer is awaited, or the set-up, a walk, a page or
    // a play of the selection is under way.
    bool MidExchange() const;
    // Under the lock: the other bridge played its own selection since.
    void LosePlay();
    // Under the lock: no other bridge's selection plays (none, or its own).
    bool PlaysOwn() const;
    // The power-off check's stop or pause, of this bridge's own play (sent
    // when the bridge holds the exchange).
    void StopOwnPlay(bool send);

    void OpenStep();
    void ModeStep();
    // One pass of a lane in its state: a send or a wait of its table.
    void RunLane(Lane lane, int state);
    void SendStep(Lane lane, const Step& step);
    void WaitStep(Lane lane, const Step& step);
    int Argument(int arg) const;
    // Under the lock: the expected reply came, or a read brought none.
    void Done(Lane lane, const Step& step, const IpodReplyRecord& reply);
    void Missed(Lane lane, const Step& step);
    void Resend(Lane lane, int state);
    // The iPod's setting against the one asked: its report goes, or it is
    // sent again from the send of the asked value (first for 1, then 2, 0).
    void CheckSetting(IpodStepEnd& end, int asked, int first, IpodReport report);
    void NavigationPlan();
    void IdlePoll();
    // Under the lock: a position notice came, so the iPod plays.
    void FollowPosition();
    // Whether a playing iPod has been silent long enough to be asked its
    // play status (the time of the question is then kept).
    bool AskPlayWhenSilent();
    // A negative acknowledgement of that question: the iPod is out of the
    // Extended Interface mode.
    static bool RefusesPlayStatus(const IpodReplyRecord& reply);
    void FetchPage();
    void NavigateToRequest();

    // Reads the port once and decodes what came: whether a reply of the
    // command arrived (into *reply), and whether any other reply did; each
    // goes through the reply handler.
    bool ReadReply(const Step& step, IpodReplyRecord* reply, bool* other);
    void HandleReply(const IpodReplyRecord& reply);
    void HandleNotice(const IpodReplyRecord& reply);
    void TakeRecord(const IpodReplyRecord& reply);

    IxIpodUnit& m_unit;
    const std::shared_ptr<IpodDevice> m_device;
    const IxString m_strPort;
    const bool m_bAudio;
    const int m_nPriority;
    mutable IxLock m_lock;
    IpodSession m_session{this};

    // flags
    bool m_bActive = false;
    bool m_bShufflePending = false;
    bool m_bSingleTrack = false;
    bool m_bStopAtPowerOff = false;
    bool m_bScreenShown = false;

    // video (user-interface thread; the rectangle under the lock)
    IpodVideo m_video{m_lock};

    // play
    IpodPlayState m_playState;

    // the browse tree and the iPod's database selection
    IpodBrowse m_browse;

    // the lanes' states and their counters
    IpodLanes m_lanes;
};

} // namespace devices
