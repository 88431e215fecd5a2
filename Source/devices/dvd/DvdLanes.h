// The DVD bridge's lanes of waiting work: main, setup, list, highlight,
// query and the folder lane of a data disc's browse tree. A lane value from
// 1 to 83 is an action waiting to be executed (DvdAction); once sent, the
// lane holds the value that says what it waits for, and a lane that waits
// too long puts its action back. Owned by the bridge (DvdBridge.h) and used
// under its lock; every tick is GetTickCount's. The lanes are the devices'
// common ones (Lanes.h).
#pragma once

#include "Source/devices/Lanes.h"

#include "platform/base/Types.h"

namespace devices {

// Lane values: actions waiting (1 ... 83) and what a sent one waits for.
enum class DvdAction : int {
    None = 0,
    Sent = 2, // main lane: the reply to the last main action
    SetupSent = 4,
    ListSent = 5,
    HighlightSent = 6,
    QueryPower = 8,
    PowerOff = 10,
    QueryLoader = 11,
    Load = 12,
    Eject = 13,
    QueryDisc = 14,
    QueryPlay = 15,
    PlayResume = 16,
    PlayByTrack = 18,
    PlayByNumber = 19,
    Play = 21,
    Pause = 22,
    FastForward = 23,
    FastBackward = 24,
    Previous = 25, // NextTrack with its argument set
    Next = 26,
    QueryTitles = 27,
    QueryTracksMain = 28,
    Hold = 29, // nothing is sent; the main lane waits
    QueryTracks = 30,
    // The folder lane: a folder's entry count, an entry by the walk's
    // counter, a file entry's presence and its name.
    QueryFolderCount = 31,
    QueryFolderEntry = 32,
    QueryFileFlag = 34,
    QueryFileName = 35,
    QueryContent = 40,
    QueryNames = 41,
    QueryNameCount = 42,
    QueryTimes3 = 43,
    QueryTimes0 = 44,
    QueryHighlightMode = 45,
    QueryPbc = 46,
    HighlightOn = 47,
    HighlightOff = 48,
    TitleMenu = 49,
    HighlightClear = 50,
    PbcOn = 51,
    PbcOff = 52,
    Return = 53,
    QueryButtons = 54,
    QueryButtonRect = 55,
    QueryAudio = 62,
    SelectAudio = 63,
    QuerySubtitles = 64,
    SelectSubtitle = 65,
    QueryAngles = 66,
    SelectAngle = 67,
    RepeatFolder = 72,
    RepeatOne = 73,
    RepeatAll = 74,
    RepeatNone = 75,
    RandomOn = 76,
    RandomOff = 77,
    ScanOn = 78,
    ScanOff = 79,
    ChangeDirectory = 82, // enters the folder of the node chosen to play
    QueryRootFolder = 83,
    LastAction = 83,
    WaitPower = 85,
    WaitLoader = 88,
    WaitLoad = 89,
    WaitDisc = 91,
    WaitPlay = 92,
    WaitTracks = 104,
    WaitFolderCount = 107,
    WaitFolderEntry = 108,
    WaitFileFlag = 110,
    WaitFileName = 111,
    WaitReturn = 120,
    WaitStreams = 132,
    QueryWaitFirst = 139,
    WaitRepeatFolder = 142,
    WaitRepeatOne = 143,
    WaitRepeatAll = 144,
    WaitRepeatNone = 145,
    WaitRandomOn = 146,
    WaitRandomOff = 147,
    WaitScanOn = 148,
    WaitScanOff = 149,
};

// The lanes, in the order LaneAction numbers them.
enum class DvdLaneId : int { Main, Setup, List, Highlight, Query, Folder, Count };

// One lane: the action waiting or sent, the action it repeats when no
// reply comes, its retries left and when it was sent.
using DvdLane = XxLane;

class DvdLanes : public IxLanes<DvdLaneId, static_cast<std::size_t>(DvdLaneId::Count)> {
public:
    static constexpr int kRetryLimit = 3;
    static constexpr DWORD kRetryMs = 2000;

    // Drops the work of every lane but the folder lane; the main lane keeps
    // its full retries.
    void Clear();
    // The action of lane which (0 main, 1 setup, 2 list, 3 highlight,
    // 4 query, 5 folder), -1 for another number.
    int Action(int which) const;
    void SetMain(DvdAction action) { main.action = static_cast<int>(action); }

    DvdLane& main = (*this)[DvdLaneId::Main];
    DvdLane& setup = (*this)[DvdLaneId::Setup];
    DvdLane& list = (*this)[DvdLaneId::List];
    DvdLane& highlight = (*this)[DvdLaneId::Highlight];
    DvdLane& query = (*this)[DvdLaneId::Query];
    DvdLane& folder = (*this)[DvdLaneId::Folder]; // repeats its action every kRetryMs until answered
    int lastMain = 0;
    bool setupReissued = false; // the setup lane's action is a re-send
    int nextRetries = 0;        // re-issues of next/previous
    int otherRetries = 0;
};

} // namespace devices
