/*
 * Drives a subtitle view from a media model's subtitle track and play position. Bind takes the
 * track, Sync shows the caption for the position minus the track's offset, and a timer keyed by
 * the address of m_nCaptionInterval calls Sync on each tick. Model notifications and the parent's
 * layout actions reach ActionIsInvoked, which calls Reset (timer stopped, track cleared, second
 * 0), Start (bind, end second, sync, timer only while playing and shown) or Restart (Reset, then
 * Start once the play state reaches MMS_HELD). Hide and detach stop the timer; attach and show
 * restart the view. In list mode a press stops the timer and ends the model's trick mode, and the
 * release seeks to the pressed line's start.
 */
#include "Source/ui/MovieSubtitleView.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Lib_cpp/kernel/Timers.h"
#include "Source/base/ModelCodes.h"

namespace {

// The framework's actions after which a view's parent changed its layout.
constexpr int kParentLayoutA = 16;
constexpr int kParentLayoutB = 17;

} // namespace

CMovieSubtitleView::CMovieSubtitleView(MMediaModel* model, int listMode, int lineGap, int left, int top, int right,
                                       int bottom, int outlineWidth, COLORREF outlineColour)
    : IxSubtitleView(lineGap, left, top, right, bottom, outlineWidth, outlineColour),
      m_pModel(IxRef<MMediaModel>::Share(model)),
      m_nListMode(listMode), m_listen{{MODELID_MOVIE, 0}, {kParentLayoutA, AEV_DEFAULT}, {kParentLayoutB, AEV_DEFAULT}}
{
    // Any nonzero listMode, not only 1, selects the list.
    SetMode(listMode ? MODE_LIST : MODE_CAPTION);
}

CMovieSubtitleView::~CMovieSubtitleView()
{
    // The timer is registered against this view, so it is stopped before the view goes.
    StopTimer();
}

void CMovieSubtitleView::StartTimer()
{
    // The id comes from the field's address, so each view has its own id and OnEvent can match its
    // ticks against it.
    IxSetTimer(this, IxTimerId(&m_nCaptionInterval), m_nCaptionInterval);
}

void CMovieSubtitleView::StopTimer()
{
    IxKillTimer(this, IxTimerId(&m_nCaptionInterval));
}

BOOL CMovieSubtitleView::IsTimerRunning() const
{
    return IxIsTimerSet(const_cast<CMovieSubtitleView*>(this), IxTimerId(&m_nCaptionInterval));
}

// ---------------------------------------------------------------------------
// Following the model.

void CMovieSubtitleView::Bind()
{
    SetTrack(m_pModel ? m_pModel->Subtitles().GetTrack() : nullptr);
}

void CMovieSubtitleView::Sync()
{
    if (!m_pModel)
        return;
    // The track's offset is taken off the raw position: position 125 with offset 5 shows second
    // 120, and position 3 with offset 5 gives -2, which is clamped to 0.
    const int second = m_pModel->GetRawPosition() - m_pModel->Subtitles().GetOffset();
    Show(second > 0 ? second : 0);
    Redraw();
}

void CMovieSubtitleView::Start()
{
    Bind();
    // Without a model or a track nothing more happens, so the view stays as Reset left it.
    if (!m_pModel || !m_pModel->Subtitles().GetTrack())
        return;
    SetEndSecond(m_pModel->GetLength());
    // A hidden view gets its end second but no sync and no timer; the later IXEV_SHOWN calls
    // Restart.
    if (GetFlags() & IXF_HIDDEN)
        return;
    Sync();
    // A paused or stopped movie keeps the caption just shown without ticking.
    if (m_pModel->GetState() == MMS_PLAYING)
        StartTimer();
}

void CMovieSubtitleView::Reset()
{
    StopTimer();
    // Drops any press in progress, so a later IXIN_UP seeks nowhere.
    m_nPressedLine = -1;
    SetTrack(nullptr);
    SetEndSecond(0);
    Show(0);
    Redraw();
}

void CMovieSubtitleView::Restart()
{
    Reset();
    // Relies on the play-state values ordering MMS_HELD below the states that still have a
    // position to show.
    if (m_pModel && m_pModel->GetPlayState() >= MMS_HELD)
        Start();
}

LRESULT CMovieSubtitleView::OnEvent(int code, LPARAM param)
{
    m_listen.Follow(this, code);
    switch (code) {
    case IXEV_HIDDEN:
        StopTimer();
        break;
    case IXEV_DETACHED:
        StopTimer();
        break;
    case IXEV_TIMER:
        // Other timers' ticks fall through to the base view.
        if (static_cast<UINT_PTR>(param) == IxTimerId(&m_nCaptionInterval)) {
            Sync();
            return 1;
        }
        break;
    default:
        break;
    }
    // Restart runs only after the base view has handled the attach or show.
    const LRESULT result = IxSubtitleView::OnEvent(code, param);
    if (code == IXEV_ATTACHED || code == IXEV_SHOWN)
        Restart();
    return result;
}

int CMovieSubtitleView::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == kParentLayoutA || code == kParentLayoutB) {
        // param carries the element whose layout changed; layout changes of other elements are
        // ignored.
        if (reinterpret_cast<IxElement*>(param) != GetParent())
            return 0;
        Reset();
        Start();
        return 1;
    }
    if (code != MODELID_MOVIE)
        return 0;
    switch (kind) {
    // Preparing only clears the view; the new track comes with MMN_PREPARED.
    case MME_PREPARING:
        Reset();
        return 1;
    case MMN_PREPARED:
    case MMN_SUBTITLESCHANGED:
        Reset();
        Start();
        return 1;
    case MMN_PLAYING:
        if (!(GetFlags() & IXF_HIDDEN))
            Restart();
        return 1;
    case MME_STOPPED:
    case MMN_PAUSED:
    case MMN_ENDED:
        StopTimer();
        return 1;
    case MMN_SEARCHPOS:
        Sync();
        return 1;
    default:
        return 0;
    }
}

// A press on the caption list pauses the movie; lifting the finger on the
// caption pressed seeks the movie to it and plays.
int CMovieSubtitleView::OnInput(int code, LPARAM data)
{
    // The base view handles every input first, and its result is returned unchanged.
    const int result = IxSubtitleView::OnInput(code, data);
    if (!m_pModel || !m_pModel->Subtitles().GetTrack() || GetMode() != MODE_LIST)
        return result;
    if (code == IXIN_DOWN && data) {
        int line = -1, column = 0;
        PositionAt(*reinterpret_cast<const POINT*>(data), &line, &column);
        // A press outside the lines leaves -1, so the release seeks nothing.
        m_nPressedLine = line >= 0 && line < LineCount() ? line : -1;
        StopTimer();
        m_pModel->EndTrickMode();
    } else if (code == IXIN_UP && m_nPressedLine >= 0) {
        // The line's start second becomes the seek target.
        const int second = LineStart(m_nPressedLine);
        m_nPressedLine = -1;
        m_pModel->SeekTo(second);
        m_pModel->TargetScanTimerStep();
        Sync();
        StartTimer();
    }
    return result;
}
