// The DVD model's device bridge. Its worker drives the deck through the
// link (ExDeviceDVD.h): the power-on and set-up sequence, the disc
// information after a disc is loaded, the commands the model asks for, and
// their re-sends when the deck does not answer. The deck's replies are read
// by the worker or, when the receive notifier signals, by the model through
// ReceiveOnce; the reply dispatcher turns them into lane, state and report
// changes.
//
// Work waits in six lanes (main, setup, query, list, highlight and the
// folder lane of a data disc's browse tree). A lane value from 1 to 83 is an action waiting
// to be executed (DvdAction); once sent, the lane holds the value that
// says what it waits for (2 in the main lane: the reply to the last main
// action; 84 and above: a particular reply, cleared by the dispatcher; 4,
// 5 and 6 in the setup, list and highlight lanes; 139 to 149 in the query
// lane). A lane that waits too long puts its action back.
//
// Every field is guarded by one recursive lock; the model's operations on
// the user-interface thread and the worker both take it, and the link is
// only called under it. The worker waits for its wake-up outside it.
//
// The deck's picture reaches the screen through a video graph (XxFilter)
// on the board's capture port, which the bridge makes on the first show and
// lets go on a hide (DvdBridgeVideo.cpp). A show asked for while the graph
// runs waits for the kernel's deferred work (PendingVideo.h), one waiting
// show for the process, the newest replacing an older one. The graph, the
// placements and the captures belong to the user-interface thread.
#pragma once

#include "Source/devices/DeviceBridge.h"
#include "Source/devices/PendingVideo.h"
#include "Source/devices/Steps.h"
#include "Source/devices/dvd/DvdBrowse.h"
#include "Source/devices/dvd/DvdFolderNode.h"
#include "Source/devices/dvd/DvdLanes.h"
#include "Source/devices/dvd/DvdMenu.h"
#include "Source/devices/dvd/DvdPending.h"
#include "Source/devices/dvd/DvdPlayPosition.h"
#include "Source/devices/dvd/ExDeviceDVD.h"
#include "Source/devices/video/VideoOutput.h"

#include "Lib_cpp/core/Lock.h"
#include "Lib_cpp/core/String.h"
#include "platform/base/Types.h"

#include <memory>
#include <vector>

namespace devices {

// The bridge's states.
enum class DvdState : int {
    Running = 0,
    PowerOffCheck = 2,
    PowerCycle = 3, // waiting after the deck was switched off and on
    StartUp = 5,
    DiscInfo = 6,
    NoDisc = 8,
    PreEject = 9,
    Idle = 10, // ejected or stopped
    ListPreparation = 13,
};

// SetOperation's codes.
enum class DvdOperation : int {
    NextTrack = 8,
    Loader = 9, // value: DvdLoaderOperation
    Refresh = 10,
    RepeatAll = 25,
    RepeatFolder = 26,
    RepeatOne = 27,
    RepeatNone = 28,
    RandomAll = 29,
    RandomFolder = 30,
    RandomOff = 31,
    Play = 69,
    Pause = 70,
    Stop = 71,
    AudioStream = 74,
    Subtitle = 75,
    Angle = 76,
    Return = 77,
    RootMenu = 78,
    TitleMenu = 79,
    Pbc = 80,
    PlayRequest = 81, // value: title << 16 | track
    RawControl = 82,
    SelectKey = 83,
    Scan = 84,
    FastSearch = 85, // value: DvdSearch
    Initialize = 87,
    ResetDeck = 88,
    Touch = 89, // value: x << 16 | y
    Names = 90,
    Times = 92,
    Language = 93,
    LanguageQuery = 94,
    ChangeDirectory = 96,
    Control51 = 97,
    PowerHold = 102,
    StoreValue = 107,
    EjectEnd = 108,
    Power = 111,
    PlayCurrentTrack = 112,
    DeckMode = 113,
    DeckLine = 116,
};

enum class DvdLoaderOperation : int {
    Eject = 0,
    Load = 1,
    PowerOff = 2,
    Report = 3,
    EjectTick = 4,
};

enum class DvdSearch : int {
    Backward = 0,
    Forward = 1,
    Normal = 2,
};

// The bridge's own reports to the DVD model (the common ones are
// BridgeReport's).
enum class DvdReport : WORD {
    ListEnded = 6,
    NodeCurrent = 8, // a requested folder is complete and holds what plays
    StartUpEnded = 9,
    DiscInfoEnded = 10,
    Times = 12,
    PlayingTarget = 13,
    PictureDisc = 14,
    // The deck stopped (a title played to its end): the model stops too.
    Standing = static_cast<WORD>(BridgeReport::Stopped),
    RepeatAll = 25,
    RepeatFolder = 26,
    RepeatOne = 27,
    RepeatNone = 28,
    RandomOn = 30,
    RandomOff = 31,
    Elapsed = 32,
    PlayBegun = 34,
    Refresh = 35,
    Playing = 64,
    Paused = 65,
    Stopped = 66,
    AudioInfo = 74,
    SubtitleInfo = 75,
    AngleInfo = 76,
    HighlightMode = 80,
    Scan = 84,
    SearchState = 85,
    ElapsedChanged = 86,
    Disc = 87,
    CannotStart = 88,
    Reconnect = 89, // the model connects to the deck again
    AudioNames = 90,
    OtherRegion = 91,
    ListPrepared = 92,
    Language0 = 95,
    Language1 = 96,
    Language2 = 97,
    Unreadable = 99,
    NameCount = 100,
    UpgradeStatus = 101,
    PoweredOff = 102,
    TrackOutOfRange = 103,
    TrackConfirmed = 104,
    EjectEnded = 108,
    ContentKnown = 105, // the disc walk found the current folder and target
    LoaderStatus = 109,
    DiscInfoDone = 114,
    TitleChanged = 115,
};

// The report's number, as a notify message carries it.
constexpr int Code(DvdReport report)
{
    return static_cast<int>(report);
}

// GetInfo's ids.
enum class DvdInfo : int {
    PlayState = 69,
    Audio = 74,
    Subtitle = 75,
    RootMenu = 78,
    TitleMenu = 79,
    Pbc = 80,
    Scan = 84,
    Search = 85,
    Titles = 86,
    Disc = 87,
    Times = 92,
    Language0 = 95,
    Language1 = 96,
    Language2 = 97,
    NameCount = 100,
    UpgradeStatus = 101,
    StoredValue = 107,
};

class IxDVDBridge : public IxDeviceBridge, public IxPendingVideo {
public:
    static constexpr int kRetryLimit = DvdLanes::kRetryLimit;
    static constexpr DWORD kRetryMs = DvdLanes::kRetryMs;
    // The worker's wait for the deck between two rounds.
    static constexpr DWORD kIntervalMs = 20;
    static constexpr int kNoLogo = 255;

    // Writes the registry value, opens the link on port and reads the
    // logo number.
    IxDVDBridge(IxNotifyTarget* target, LPCWSTR port = u"DVD1:");
    ~IxDVDBridge() override;

    // The caller runs the worker's rounds itself (a test, the fuzz target):
    // operations never start the worker and Execute does not wait.
    void RunRoundsByCaller();
    // The deck's count of signals, for its receive notifier.
    const DvdSignalCount& DeckSignals() const { return m_link.Signals(); }

    int Execute() override;
    DWORD IdleWaitMs() override;
    int Connect(LPARAM first, LPARAM second) override;
    int Initialize(DWORD first, DWORD second) override;
    void Cleanup(DWORD first, DWORD second) override;
    int GetInfo(int id, LPARAM index, LPARAM unused) override;
    void Activate(BOOL on) override;
    // The browse tree of a data disc (DvdBrowse.h, DvdFolderNode.h). The
    // caller owns the root; the bridge keeps pointers into it until
    // Cleanup.
    CDataNode* GetRoot() override;
    // Asks for the node's entries: the worker fills them one by one, each
    // finished with ListEnded and taken by TakeRequest.
    int Request(CDataNode* node, int flags) override;
    CDataNode* TakeRequest(CDataNode* asked) override;
    void CancelScan() override;
    // Plays the node's entry at index (a negative index: the first); a
    // null node plays on. A node other than the current one is entered
    // first.
    int Play(CDataNode* node, int index, int start) override;
    // The folder the deck is in and, on a data disc, the file it plays as
    // an index among the folder's files (the deck's own number counts the
    // parent entry and the sub-folders first); -1 when the number stands
    // before its files.
    int GetPlayingTarget(CDataNode* root, CDataNode** node, int* index) override;
    int SetCurrentNode(CDataNode* node) override;
    int Pause() override;
    int Stop() override;
    int HideVideo(int flag) override;
    int SetOperation(int operation, LPARAM value) override;
    int Seek(int seconds) override;
    int GetElapsedTime() override;
    void OnEvent(int code, LPARAM record) override;
    int GetTargetInfo(int code, XxTargetInfo* info) override;
    int GetVideoRect(RECT* rect) override;
    int SwitchVideo(BOOL on) override;
    int ResumePlay() override;

    // Shows, moves or hides the deck's picture: mode 3 answers NotAvailable
    // and changes nothing; a hide acts at once and drops a waiting show; a
    // show while the graph runs waits for the deferred work (0); any other
    // show acts at once. Modes 0 to 2 let the placement switch the plane.
    // 0, or the failing step's result.
    int SetVideo(const XxVideoPlacement& placement) override;
    // The picture's current frame into a JPEG file: 1, or 0 when it failed
    // or nothing is shown.
    int Capture(LPCWSTR file, int extraWaitMs) override;
    // Whether a show waits, and running it.
    BOOL HasPendingVideo() override;
    void ApplyPendingVideo() override;
    // The show and hide core: on shows at the placement's rectangle (making
    // the graph the first time, moving it after), off takes the graph down.
    // The plane is switched by the placement's layer (planeState) when
    // planeFlag is set: 0 on; -1 and 1 off after a show; a hide leaves it on
    // for 0 and off for -1 and 1.
    int ShowVideo(BOOL on, BOOL planeFlag, const XxVideoPlacement& placement);
    BOOL HasVideo() const { return m_video.Shown() ? TRUE : FALSE; }

    // Reads one frame and dispatches it, under the lock: its command, or -1
    // when none was accepted.
    int ReceiveOnce();

    // For the model and the tests.
    DvdState State() const;
    int LaneAction(int which) const; // 0 main, 1 setup, 2 list, 3 highlight, 4 query, 5 folder
    int LogoNumber() const { return m_logo; }
    int DeckWord(DvdWord word) const;
    // The index-th text of the name list (empty outside it).
    virtual IxString Name(int index) const;
    // The browse tree of a data disc.
    DvdBrowse& Browse() { return m_browse; }
    IxString FileName() const;
    int PlayTarget() const;

private:
    void Wake();
    int Word(DvdWord word) const;
    DvdDisc Disc() const;
    int Language(int selector) const;
    void PostReport(DvdReport report);
    void PostPlayState(int playState);
    void PowerOffPath();
    // The disc information step from its first question.
    void ReadDisc();
    void ReadLogo();
    void WriteRegistry();
    // The bridge going: its waiting show is dropped and its picture taken
    // down (DvdBridgeVideo.cpp).
    void EndVideo();

    // The worker's steps.
    int StartUpStep();
    int DiscInfoStep();
    int ListPreparationStep();
    int CheckPowerOff();
    int CheckPreEject();
    int RunLanes();
    bool ReissueMain();
    // Sends the action by its row of the action table and moves its lane
    // on: 1 when sent, 0 for an action the table does not hold.
    int Perform(int action, DvdLane* lane);
    // The main lane waits for the reply to what was sent; last is the
    // action a missing reply repeats.
    void SentMain(DvdAction last);
    void FastSearchStep(bool forward);
    void NextOrPrevious(int action);

    // The reply dispatcher (DvdBridgeReplies.cpp): the reply's row of the
    // reply table.
    void Dispatch(int command);
    void OnStreams(DvdReport report);
    void OnDiscType();
    void OnLoader();
    void OnPlayStatus();
    void OnPlayTime();
    void OnCounts();
    void OnMode();
    void OnName();

    // SetOperation's longer cases.
    // A repeat asked for, unless a video DVD shows its menu.
    void AskRepeat(DvdAction repeat);
    void LoaderOperation(LPARAM value);
    // The disc sent out without the deck's confirmation.
    void EjectNow(DWORD now);
    // The angle after the current one (the first after the last).
    void NextAngle();
    void StreamOperation(DvdWord count, DvdWord current, DvdAction queryAll, DvdAction select, int* number,
                         LPARAM value);
    void FastSearch(LPARAM value);

    // The lane actions' table (DvdBridge.cpp): a step row each, what it
    // sends and what its lane holds after.
    enum class AfterSend : int;
    struct ActionSend;
    struct ActionRow;
    static const ActionRow kActionRows[];
    // The operations' table (DvdBridge.cpp): what an operation does under
    // the lock with its value.
    using OperationRow = XxHandlerRow<DvdOperation, IxDVDBridge, LPARAM>;
    static const OperationRow kOperationRows[];
    // The replies' table (DvdBridgeReplies.cpp): what a reply does with the
    // link parser's answer for it.
    using ReplyRow = XxHandlerRow<DvdReply, IxDVDBridge, int>;
    static const ReplyRow kReplyRows[];

    mutable IxLock m_lock;
    CExDeviceDVD m_link;
    const IxString m_port;
    HANDLE m_wake = nullptr;
    bool m_ownRounds = false;
    int m_logo = kNoLogo;

    DvdState m_state = DvdState::Running;
    DvdLanes m_lanes;
    DWORD m_stepTick = 0; // of the timed states
    int m_stepItem = 0;   // the item of the timed states sent last

    bool m_modeMismatch = false;
    int m_listIndex = 0;
    std::vector<IxString> m_names;

    // The deck's picture on the screen (user-interface thread).
    XxVideoOutput m_video;

    // What the deck plays and where it stands.
    DvdPlayPosition m_position;
    // The requests waiting on the deck and the gaps between operations.
    DvdPending m_pending;
    // The browse tree of a data disc, with what the disc holds.
    DvdBrowse m_browse;
    // The disc menu's highlight buttons.
    DvdMenu m_menu;
};

} // namespace devices
