// The iPod bridge's replies and notices: what every decoded reply tells
// the model, the play the iPod reports on its own, and the play the other
// bridge took.
#include "Source/devices/ipod/IpodBridge.h"

#include "platform/base/Clock.h"

namespace devices {

bool XxiPodBridge::RefusesPlayStatus(const IpodReplyRecord& reply)
{
    return reply.command == IpodCode(IpodReply::Ack) && reply.values.size() >= 2 && reply.values[0] != 0
        && reply.values[1] == IpodCode(IpodCommand::GetPlayStatus);
}

bool XxiPodBridge::AskPlayWhenSilent()
{
    // A playing iPod tells its position each second and nothing when it is
    // paused on its own wheel: once it has been silent a while, it is asked
    // its play status, and the reply handler reports the pause. The question
    // holds no lane: a play asked meanwhile is taken, and an iPod that does
    // not answer (it is going off its connector) fails nothing.
    IxLockGuard hold(m_lock);
    const DWORD now = GetTickCount();
    if (m_lanes.main != 0 || m_playState.trick != 2 || !m_playState.Known() || !m_playState.SilentSince(now))
        return false;
    m_playState.Heard(now);
    return true;
}

void XxiPodBridge::FollowPosition()
{
    // Only a playing iPod tells its position: played on its own wheel, or
    // a seek started while it was paused. An exchange of the main lane
    // under way ends in a play status of its own. The play of another
    // bridge, or of one that left the link, is not this bridge's.
    m_playState.Heard(GetTickCount());
    const bool before = m_playState.play == IpodPlay::Playing;
    if (!before && (m_lanes.main != 0 || !PlaysOwn()))
        return;
    m_playState.play = IpodPlay::Playing;
    if (before)
        return;
    Post(BridgeReport::Playing);
    // A bridge that found the iPod playing knows nothing of its list yet;
    // the play controls wait for it.
    if (!m_playState.Known())
        m_lanes.main = kFirstPlayState;
}

void XxiPodBridge::LosePlay()
{
    // One iPod plays one thing: the other bridge's selection plays now, and
    // this one's is stopped. Its model shows the stop; a play plays its last
    // selection again, walking to it from the top (the other moved there).
    m_playState.play = IpodPlay::Unknown;
    m_playState.ForgetCounts();
    m_browse.selectionLost = true;
    Post(BridgeReport::PausedNow);
}

void XxiPodBridge::HandleReply(const IpodReplyRecord& reply)
{
    IxLockGuard hold(m_lock);
    switch (static_cast<IpodReply>(reply.command)) {
    case IpodReply::PlayStatus:
        if (reply.values.size() < 3)
            return;
        m_playState.length = IpodSigned(reply.values[0] / 1000);
        m_playState.position = IpodSigned(reply.values[1] / 1000);
        m_playState.Heard(GetTickCount());
        m_lanes.askPolls = -1;
        Post(BridgeReport::TimesChanged);
        if (!m_bAudio && m_bScreenShown && m_browse.current)
            Post(BridgeReport::CameraView);
        // Whichever lane asked, the model follows the iPod's play.
        if (reply.values[2] == 1 && m_playState.play != IpodPlay::Playing) {
            m_playState.play = IpodPlay::Playing;
            Post(BridgeReport::Playing);
        } else if (reply.values[2] == 2 && m_playState.play != IpodPlay::Paused) {
            m_playState.play = IpodPlay::Paused;
            Post(BridgeReport::PausedNow);
        }
        return;
    case IpodReply::NumPlayingTracks:
        if (reply.values.empty())
            return;
        m_playState.playingTracks = IpodSigned(reply.values[0]);
        Post(BridgeReport::InfoChanged);
        return;
    case IpodReply::CurrentPlayingTrackIndex:
        if (reply.values.empty())
            return;
        m_playState.currentIndex = IpodSigned(reply.values[0]);
        Post(BridgeReport::InfoChanged);
        return;
    case IpodReply::IndexedPlayingTrackTitle:
        if (reply.text.Length() == 0)
            return;
        m_playState.noticeTitle = reply.text;
        Post(BridgeReport::NameChanged);
        return;
    case IpodReply::PlayStatusChangeNotification:
        HandleNotice(reply);
        return;
    case IpodReply::CategorizedDbRecord:
        TakeRecord(reply);
        return;
    default:
        return;
    }
}

void XxiPodBridge::HandleNotice(const IpodReplyRecord& reply)
{
    if (reply.values.empty())
        return;
    switch (static_cast<int>(reply.values[0])) {
    case 0: // stopped
        m_playState.ForgetCounts();
        m_playState.title = m_playState.album = m_playState.artist = IxString();
        // Stopped on its own (its wheel, a reset), not by an exchange of
        // this bridge: the model plays no more.
        if (m_lanes.main == 0 && m_playState.play != IpodPlay::Unknown) {
            m_playState.play = IpodPlay::Unknown;
            Post(BridgeReport::PausedNow);
        }
        return;
    case 1: { // the track changed
        if (!m_playState.Known())
            return;
        const int index = reply.values.size() > 1 ? IpodSigned(reply.values[1]) : -1;
        m_playState.trackIndex = index;
        if (m_bShufflePending) {
            // The iPod reorders the list after a shuffle change: the same track.
            m_bShufflePending = false;
            m_playState.currentIndex = index;
            Post(BridgeReport::InfoChanged);
        } else if (m_bSingleTrack) {
            m_lanes.text = 1;
            PostIpod(IpodReport::SingleTrackChanged);
        } else {
            Post(BridgeReport::TargetStarted);
            m_playState.currentIndex = index;
            Post(BridgeReport::InfoChanged);
            m_lanes.text = 2;
        }
        return;
    }
    case 4: // the position in ms
        if (reply.values.size() < 2)
            return;
        m_playState.position = IpodSigned(reply.values[1] / 1000);
        FollowPosition();
        if (m_bSingleTrack && m_playState.position == m_playState.length && !m_unit.BridgeMuted())
            m_unit.SetBridgeMute(true);
        Post(BridgeReport::InfoChanged);
        return;
    default:
        return;
    }
}

} // namespace devices
