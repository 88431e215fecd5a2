/*
 * Turns the frame window's left-button messages into gestures on elements. A press first passes
 * the hook and then the busy, blocked-pointer, delayed-release, fling and access-gesture checks.
 * It is then dispatched to the element under it, and that element's answer picks a gesture mode.
 * Later moves, releases, double presses, timers and capture loss go through GestureInput for that
 * mode: candidate modes settle into track, drag or scroll, and the finishing paths call
 * EndPointerGesture to drop the drag layer, timers, capture and sampler. Element handlers may
 * delete elements, so code that runs after a handler checks an IxElementWatch first.
 */
#include "Lib_cpp/frame/GestureEngine.h"

#include "Lib_cpp/frame/KernelFrame.h"
#include "platform/base/Clock.h"
#include "platform/base/Debug.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <cstdlib>

namespace {

// The frame's timer of a delayed release.
constexpr UINT_PTR kDelayedReleaseTimer = 1;

// A frame point in the element's coordinates.
POINT Local(const IxElement* element, POINT point)
{
    // The point is a by-value copy converted in place, so the caller's point stays in frame
    // coordinates.
    element->ScreenToLocal(&point);
    return point;
}

// A hover (no button) and a move with the button down both count as moves for the gesture modes.
bool IsMove(int code)
{
    return code == IXIN_HOVER || code == IXIN_MOVE;
}

} // namespace

// ---------------------------------------------------------------------------
// Pointer messages

void IxGestureEngine::DoLButtonDown(WPARAM, int x, int y)
{
    if (!m_frame.m_pKernel)
        return;
    m_ptWindow = POINT{x, y};
    // Frame coordinates are window coordinates less the frame's origin: a frame at (10,20) and a
    // press at (15,30) give (5,10).
    m_ptPointer = POINT{x - m_frame.GetRect().left, y - m_frame.GetRect().top};
    const POINT point = m_ptPointer;
    m_frame.SetFlags(0, IXF_INVALIDATEALL); // the frame's update-pending flag
    m_bMoved = FALSE;
    // A new press lifts the suspension left by an earlier fling-stopping press, so its own moves
    // count again.
    m_dwState &= ~IXFS_SUSPENDED;
    if (m_frame.PointerToHook(IXIN_DOWN, point, TRUE))
        return;
    // The busy check applies only while no gesture runs, so a second press during a gesture still
    // reaches it; IsBusy(0) compares the time since the last message's stamp with the frame's busy
    // limit.
    if (m_nGestureMode == IXGM_NONE && m_frame.IsBusy(0)) {
        NKDbgPrintfW(u"[BUSY] DoLButtonDown() : return by Busy, [%d,%d], at [%ld]\r\n", x, y, GetTickCount());
        return;
    }
    // Frame::Invalidate clears this flag when a press handler invalidates something; presses are
    // then dropped until the next paint sets it again.
    if (!m_frame.m_bPointerUnblocked) {
        NKDbgPrintfW(u"[BUSY] DoLButtonDown() : return by Block Mouse, [%d,%d], at [%ld]\r\n", x, y, GetTickCount());
        return;
    }
    // Read by the frame's Invalidate and cleared at the end of the outermost busy pass.
    m_frame.m_bInPressHandler = TRUE;
    IxBusyScope busy(&m_frame);
    // Set by DoLButtonUp for a moved track gesture. Returning here skips observers and dispatch,
    // so the same gesture simply resumes.
    if (m_dwState & IXFS_DELAYEDRELEASE) {
        // The finger came back before the delayed release: the drag goes on.
        m_dwState &= ~IXFS_DELAYEDRELEASE;
        m_frame.m_pKernel->KillTimer(&m_frame, kDelayedReleaseTimer);
        return;
    }
    IxPointerNotice notice{0, point};
    if (IxElement* view = m_frame.m_pKernel->GetPointerNoticeView())
        view->OnEvent(IXEV_POINTERNOTICE, reinterpret_cast<LPARAM>(&notice));
    if (m_frame.m_pHook)
        m_frame.m_pHook->OnEvent(IXEV_POINTERNOTICE, reinterpret_cast<LPARAM>(&notice));
    // Re-checked because the notice handlers have run in between.
    if (!m_frame.m_pKernel)
        return;
    m_dwPressTime = GetTickCount();
    m_ptPress = point;
    // Observers see each press that gets this far, before the fling and access-gesture checks can
    // swallow it.
    for (int i = 0; i < m_frame.m_pKernel->PressObservers().Count(); ++i)
        m_frame.m_pKernel->PressObservers()[i].pObserver->OnPress(point);
    // A press stops a running fling where the flung element agrees.
    if (m_scrolls.PressDuringFling(point))
        return;
    // Access gestures are matched in screen coordinates, and only for presses outside the visible
    // top layer.
    if (m_frame.m_pKernel->AccessGestures().Count() > 0 && !m_frame.InVisibleTopLayer(point)) {
        POINT screen = m_ptWindow;
        if (HWND hwnd = m_frame.GetWindowHandle())
            ClientToScreen(hwnd, &screen);
        if (m_frame.m_keys.MatchAccessGesture(screen))
            return;
    }
    // A press during a running gesture goes to that gesture as IXIN_PRESSDURING instead of
    // starting a new dispatch.
    if (m_nGestureMode != IXGM_NONE) {
        GestureInput(IXIN_PRESSDURING, point);
    } else {
        m_dwPressTime = GetTickCount();
        DispatchPress(IXIN_DOWN, point);
    }
}

void IxGestureEngine::DispatchPress(int code, POINT point)
{
    IxElement* target = m_frame.TargetAt(code, point, TRUE);
    if (!target || !m_frame.m_pKernel)
        return;
    IxElementWatch watch(target);
    POINT local = Local(target, point);
    // A double press first asks the target whether it takes repeats; a zero answer turns it into a
    // plain IXIN_DOWN dispatch.
    if (code == IXIN_REPEAT) {
        if (target->OnInput(IXIN_TAKESREPEAT, reinterpret_cast<LPARAM>(&local)) == 0) {
            DispatchPress(IXIN_DOWN, point);
            return;
        }
        if (!watch.Alive())
            return;
    }
    // The suspension makes DoMouseMove and DoLButtonUp drop this press's moves and release until
    // the next press clears it.
    if (m_scrolls.IsFlingRunning(target)) {
        // The press only stops the list; its moves and release are ignored.
        m_scrolls.StopFling(target);
        m_dwState |= IXFS_SUSPENDED;
        target->OnEvent(IXEV_GESTUREENDED, 0);
        if (watch.Alive()) {
            POINT none{0, 0};
            target->OnInput(IXIN_FLINGENDED, reinterpret_cast<LPARAM>(&none));
        }
        return;
    }
    // The target's return value chooses the gesture mode.
    int mode = target->OnInput(code, reinterpret_cast<LPARAM>(&local));
    if (!watch.Alive() || !m_frame.m_pKernel)
        return;
    // Without a positive delay the long press cannot be timed, and without a sample window a swipe
    // cannot be classed; both fall back to a plain candidate.
    if (mode == IXGM_LONGPRESS && m_gc.nLongPressDelay <= 0)
        mode = IXGM_CANDIDATE;
    if (mode == IXGM_SWIPE && m_gc.nSampleWindow <= 0)
        mode = IXGM_CANDIDATE;
    // An answer outside IXGM_TRACK to IXGM_SCROLL starts no gesture, so no capture is taken and
    // the press was the whole input.
    if (mode < IXGM_TRACK || mode > IXGM_SCROLL)
        return;
    m_pGestureElement = target;
    m_nGestureMode = mode;
    m_ptDispatch = point;
    // The threshold is copied for each press and zeroed once it is exceeded, so later moves pass
    // unfiltered.
    m_nMoveThreshold = m_gc.nStartThreshold;
    // A dedicated capture window, when set, takes the capture instead of the frame window.
    HWND capture = m_frame.m_hCaptureWnd ? m_frame.m_hCaptureWnd : m_frame.GetWindowHandle();
    if (capture)
        SetCapture(capture);
    m_dwState |= IXFS_CAPTURE;
    m_frame.m_pKernel->SetCaptureTarget(target);
    if (mode == IXGM_DRAG) {
        m_dwState |= IXFS_DRAGLAYER;
        // A drag started on the press makes the source its own drop target if it answers the hover
        // query.
        m_pDropTarget = target->OnInput(IXIN_HOVERQUERY, reinterpret_cast<LPARAM>(&local)) ? target : nullptr;
    }
    // The modes from long press to scroll sample velocity and anchor scroll steps from the press
    // point.
    if (mode >= IXGM_LONGPRESS && mode <= IXGM_SCROLL)
        StartSampling(point);
    if (mode == IXGM_LONGPRESS)
        m_frame.m_pKernel->SetTimer(&m_frame, IxTimerId(&m_gc.nLongPressDelay), m_gc.nLongPressDelay);
}

void IxGestureEngine::DoMouseMove(WPARAM keys, int x, int y, BOOL* startedDrag)
{
    // Reset first, so every early return reports that no drag started.
    if (startedDrag)
        *startedDrag = FALSE;
    if (!m_frame.m_pKernel || (m_dwState & IXFS_SUSPENDED))
        return;
    const POINT point{x - m_frame.GetRect().left, y - m_frame.GetRect().top};
    // A message repeating the last position is ignored entirely.
    if (point.x == m_ptPointer.x && point.y == m_ptPointer.y)
        return;
    const bool down = (keys & MK_LBUTTON) != 0;
    // Even when the hook consumes the move, positions are updated so the next comparison and the
    // release see it.
    if (m_frame.PointerToHook(down ? IXIN_MOVE : IXIN_HOVER, point, FALSE)) {
        m_ptPointer = point;
        m_ptWindow = POINT{x, y};
        return;
    }
    {
        IxBusyScope busy(&m_frame);
        if (down) {
            // The kernel is re-checked each round, since an observer runs arbitrary code.
            for (int i = 0; m_frame.m_pKernel && i < m_frame.m_pKernel->PressObservers().Count(); ++i)
                m_frame.m_pKernel->PressObservers()[i].pObserver->OnMove(point);
        }
        if (m_nGestureMode == IXGM_NONE) {
            m_bMoved = TRUE;
        } else {
            int dx = std::abs(point.x - m_ptDispatch.x);
            int dy = std::abs(point.y - m_ptDispatch.y);
            // With threshold 8 and a dispatch at (100,100), a move to (105,109) passes (dy 9 > 8)
            // while one to (105,106) is dropped. A drag layer or a threshold below 1 lets every
            // move through.
            if ((m_dwState & IXFS_DRAGLAYER) || m_nMoveThreshold < 1 || dx > m_nMoveThreshold
                || dy > m_nMoveThreshold) {
                m_bMoved = TRUE;
                m_nMoveThreshold = 0;
                // While a release is delayed the finger is up, so moves are not forwarded.
                if (!(m_dwState & IXFS_DELAYEDRELEASE))
                    GestureInput(down ? IXIN_MOVE : IXIN_HOVER, point);
            }
        }
        if (startedDrag)
            *startedDrag = m_nGestureMode == IXGM_TRACK || m_nGestureMode == IXGM_DRAG;
        m_ptPointer = point;
        m_ptWindow = POINT{x, y};
    }
}

void IxGestureEngine::DoLButtonUp(WPARAM, int x, int y)
{
    if (!m_frame.m_pKernel)
        return;
    const POINT point{x - m_frame.GetRect().left, y - m_frame.GetRect().top};
    HWND hwnd = m_frame.GetWindowHandle();
    // A blocked pointer waits for a paint; UpdateWindow paints now, and OnPaint unblocks it.
    if (!m_frame.m_bPointerUnblocked && hwnd)
        UpdateWindow(hwnd);
    // The release of a fling-stopping press only records the position.
    if (m_dwState & IXFS_SUSPENDED) {
        m_ptPointer = point;
        m_ptWindow = POINT{x, y};
        return;
    }
    if (m_frame.PointerToHook(IXIN_UP, point, FALSE)) {
        m_ptPointer = point;
        m_ptWindow = POINT{x, y};
        return;
    }
    IxBusyScope busy(&m_frame);
    IxPointerNotice notice{IXIN_UP, point};
    if (IxElement* view = m_frame.m_pKernel->GetPointerNoticeView())
        view->OnEvent(IXEV_POINTERNOTICE, reinterpret_cast<LPARAM>(&notice));
    if (m_frame.m_pHook)
        m_frame.m_pHook->OnEvent(IXEV_POINTERNOTICE, reinterpret_cast<LPARAM>(&notice));
    if (!m_frame.m_pKernel)
        return;
    // Strokes are classed with thresholds only after a move. The first observer that accepts the
    // direction posts its action, and only one action is posted.
    if (m_bMoved && m_frame.m_pKernel->PressObservers().Count() > 0) {
        int dirX = 0;
        int dirY = 0;
        SwipeClass(point, TRUE, &dirX, &dirY);
        if (dirX || dirY) {
            const IxArray<IxPressObserverEntry>& observers = m_frame.m_pKernel->PressObservers();
            for (int i = 0; i < observers.Count(); ++i) {
                if (observers[i].pObserver->AcceptStroke(dirX, dirY)) {
                    PushGlobalAction(observers[i].nActionId, AEV_DEFAULT, observers[i].lValue);
                    break;
                }
            }
        }
    }
    if ((m_dwState & IXFS_DRAGLAYER) || (m_nGestureMode != IXGM_NONE && !(m_dwState & IXFS_DELAYEDRELEASE))) {
        // A moved track gesture with no sampler origin and a positive delay is released later: a
        // press before the timer resumes it, and the timer sends IXIN_UP.
        if (!m_sampler.HasOrigin() && m_gc.nDelayedRelease > 0 && m_nGestureMode == IXGM_TRACK && m_bMoved) {
            m_frame.m_pKernel->SetTimer(&m_frame, kDelayedReleaseTimer, m_gc.nDelayedRelease);
            m_dwState |= IXFS_DELAYEDRELEASE;
        } else {
            // A final position not yet delivered is passed through the same threshold test as
            // DoMouseMove, so the element sees where the pointer was released.
            if (point.x != m_ptPointer.x || point.y != m_ptPointer.y) {
                int dx = std::abs(point.x - m_ptDispatch.x);
                int dy = std::abs(point.y - m_ptDispatch.y);
                if (m_nMoveThreshold < 1 || dx > m_nMoveThreshold || dy > m_nMoveThreshold) {
                    m_bMoved = TRUE;
                    m_nMoveThreshold = 0;
                    GestureInput(IXIN_MOVE, point);
                    m_ptPointer = point;
                }
            }
            // The move may itself have ended the gesture, hence the new check.
            if (m_nGestureMode != IXGM_NONE)
                GestureInput(IXIN_UP, point);
        }
    }
    m_ptPointer = point;
    m_ptWindow = POINT{x, y};
}

void IxGestureEngine::DoLButtonDblClk(WPARAM, int x, int y)
{
    if (!m_frame.m_pKernel)
        return;
    const POINT point{x - m_frame.GetRect().left, y - m_frame.GetRect().top};
    m_bMoved = FALSE;
    IxBusyScope busy(&m_frame);
    // A double press during a delayed release first delivers the pending release at the last
    // pointer point.
    if (m_dwState & IXFS_DELAYEDRELEASE) {
        m_dwState &= ~IXFS_DELAYEDRELEASE;
        m_frame.m_pKernel->KillTimer(&m_frame, kDelayedReleaseTimer);
        GestureInput(IXIN_UP, m_ptPointer);
    }
    m_ptPointer = point;
    m_ptWindow = POINT{x, y};
    if (m_nGestureMode == IXGM_NONE) {
        // Without a gesture, the repeat is dispatched only while the frame's IXF_INVALIDATEALL
        // flag is clear.
        if (!m_frame.HasFlag(IXF_INVALIDATEALL))
            DispatchPress(IXIN_REPEAT, point);
    } else {
        GestureInput(IXIN_DOUBLEPRESS, point);
    }
}

void IxGestureEngine::OnCaptureLost()
{
    // m_bReleasingCapture marks the engine's own ReleaseCapture, so the loss that call causes is
    // not treated as a cancellation.
    if (m_bReleasingCapture || !m_frame.m_pKernel)
        return;
    IxBusyScope busy(&m_frame);
    if (m_frame.m_pHook) {
        // The hook hears an up notice carrying a constant point rather than a pointer position.
        IxPointerNotice notice{IXIN_UP, POINT{static_cast<int>(0xc0000001), static_cast<int>(0xc0000001)}};
        m_frame.m_pHook->OnEvent(IXEV_POINTERNOTICE, reinterpret_cast<LPARAM>(&notice));
    }
    if (!(m_dwState & IXFS_CAPTURE))
        return;
    m_dwState &= ~IXFS_CAPTURE; // already gone: nothing to give back
    IxElement* element = m_pGestureElement;
    if (element) {
        IxElementWatch watch(element);
        POINT local = Local(element, m_ptPointer);
        // Candidates get drag state 0 and a candidate up; a track gets a plain up; a drag goes
        // through GestureInput so the drop is resolved; a scroll gets nothing before the end.
        switch (m_nGestureMode) {
        case IXGM_CANDIDATE:
        case IXGM_LONGPRESS:
        case IXGM_SWIPE:
            element->OnEvent(IXEV_DRAGSTATE, 0);
            if (watch.Alive())
                element->OnInput(IXIN_CANDIDATEUP, reinterpret_cast<LPARAM>(&local));
            break;
        case IXGM_TRACK:
            element->OnInput(IXIN_UP, reinterpret_cast<LPARAM>(&local));
            break;
        case IXGM_DRAG:
            GestureInput(IXIN_UP, m_ptPointer);
            break;
        default:
            break;
        }
    }
    EndPointerGesture();
}

// ---------------------------------------------------------------------------
// Gesture engine

void IxGestureEngine::ReleasePointerCapture()
{
    if (!(m_dwState & IXFS_CAPTURE))
        return;
    m_dwState &= ~IXFS_CAPTURE;
    HWND held = GetCapture();
    // The capture is released only when the frame window or its capture window holds it, so
    // another window's capture is left alone.
    if (held && (held == m_frame.GetWindowHandle() || held == m_frame.m_hCaptureWnd)) {
        m_bReleasingCapture = TRUE;
        ReleaseCapture();
        m_bReleasingCapture = FALSE;
    }
}

void IxGestureEngine::EndPointerGesture()
{
    // The topmost drag-priority layer is removed; RemoveLayerAt ignores the -1 returned when there
    // is none.
    if (m_nGestureMode == IXGM_DRAG || (m_dwState & IXFS_DRAGLAYER)) {
        m_frame.RemoveLayerAt(m_frame.m_layers.LastWithPriority(IXLAYER_DRAG));
    }
    m_dwState &= ~(IXFS_DRAGLAYER | IXFS_DELAYEDRELEASE);
    if (m_frame.m_pKernel) {
        m_frame.m_pKernel->KillTimer(&m_frame, kDelayedReleaseTimer);
        m_frame.m_pKernel->KillTimer(&m_frame, IxTimerId(&m_gc.nLongPressDelay));
        // The kernel's capture target returns to the frame itself.
        m_frame.m_pKernel->SetCaptureTarget(&m_frame);
    }
    ReleasePointerCapture();
    m_nGestureMode = IXGM_NONE;
    m_pGestureElement = nullptr;
    m_pDropTarget = nullptr;
    m_pHover = nullptr;
    m_sampler.Forget();
}

void IxGestureEngine::ClearGesture()
{
    // Timers, capture and state bits are left untouched.
    m_pGestureElement = nullptr;
    m_nGestureMode = IXGM_NONE;
}

BOOL IxGestureEngine::CancelDrag()
{
    // Clearing the mode and the drag bit before EndPointerGesture keeps it from removing the drag
    // layer, which the layer's owner removes. The dragged element is told only after the gesture
    // has ended.
    if (m_nGestureMode != IXGM_DRAG || !m_pGestureElement)
        return FALSE;
    IxElement* dragged = m_pGestureElement;
    // The gesture ends as every other one does (drag bit, timers, capture),
    // except that the drag layer is left to the owner that removes it.
    m_nGestureMode = IXGM_NONE;
    m_dwState &= ~IXFS_DRAGLAYER;
    EndPointerGesture();
    dragged->OnInput(IXIN_DROPCANCELLED, 0);
    return TRUE;
}

BOOL IxGestureEngine::IsDragOnSource() const
{
    return m_nGestureMode == IXGM_DRAG && m_pGestureElement && m_pDropTarget == m_pGestureElement;
}

BOOL IxGestureEngine::IsDragSource(const IxElement* element) const
{
    return m_nGestureMode == IXGM_DRAG && m_pGestureElement && m_pGestureElement == element;
}

void IxGestureEngine::Tap(IxElement* element, POINT point)
{
    POINT local = Local(element, point);
    // Unsigned subtraction keeps tick wraparound correct. With a press at 1000, a release at 1150
    // and a limit of 200 the element gets IXIN_TAP; a release at 1300 gives IXIN_UP.
    DWORD held = GetTickCount() - m_dwPressTime;
    element->OnInput(held <= m_gc.dwTapLimit ? IXIN_TAP : IXIN_UP, reinterpret_cast<LPARAM>(&local));
}

// A long-press or swipe candidate becomes a scroll when the pointer moves,
// else a plain candidate.
void IxGestureEngine::SettleCandidateMode(IxElement* element, POINT point, bool move)
{
    // Either way the long-press timer is killed. A move turns the gesture into a scroll; any other
    // input leaves a plain candidate whose scroll record is removed.
    if (m_nGestureMode == IXGM_LONGPRESS) {
        m_frame.m_pKernel->KillTimer(&m_frame, IxTimerId(&m_gc.nLongPressDelay));
        if (move) {
            m_nGestureMode = IXGM_SCROLL;
        } else {
            m_scrolls.Remove(element);
            m_nGestureMode = IXGM_CANDIDATE;
        }
    } else if (m_nGestureMode == IXGM_SWIPE) {
        int dirX = 0;
        int dirY = 0;
        // A move is classed without thresholds; any nonzero direction makes the swipe a scroll.
        if (move)
            SwipeClass(point, FALSE, &dirX, &dirY);
        m_nGestureMode = (dirX || dirY) ? IXGM_SCROLL : IXGM_CANDIDATE;
    }
}

// The first move of a candidate: the element may start a drag of itself,
// else the gesture tracks it.
void IxGestureEngine::CandidateMove(IxElement* element, POINT point, POINT local)
{
    IxElementWatch watch(element);
    // A gesture is gone when the element was deleted or when the gesture moved to another element
    // or ended.
    auto gone = [&] { return !watch.Alive() || m_pGestureElement != element; };
    int answer = element->OnInput(IXIN_DRAGSTART, reinterpret_cast<LPARAM>(&local));
    if (gone())
        return;
    if (answer == IXGM_DRAG) {
        // The dragged view jumps to where the pointer went since the
        // press; DragMove adds the last step.
        if (IxElement* view = m_frame.DragView()) {
            RECT rc;
            view->GetRect(&rc);
            // The catch-up is the offset from the dispatch point to the last recorded pointer
            // position.
            view->MoveTo(rc.left + m_ptPointer.x - m_ptDispatch.x, rc.top + m_ptPointer.y - m_ptDispatch.y, TRUE);
        }
        element->OnEvent(IXEV_DRAGSTATE, 1);
        if (gone())
            return;
        m_nGestureMode = IXGM_DRAG;
        m_dwState |= IXFS_DRAGLAYER;
        m_pDropTarget = element->OnInput(IXIN_HOVERQUERY, reinterpret_cast<LPARAM>(&local)) ? element : nullptr;
        if (gone())
            return;
        DragMove(point);
    } else {
        // An element that refuses the drag is tracked instead.
        element->OnEvent(IXEV_DRAGSTATE, 0);
        if (!gone())
            m_nGestureMode = IXGM_TRACK;
    }
}

void IxGestureEngine::GestureInput(int code, POINT point)
{
    IxElement* element = m_pGestureElement;
    if (!element || !m_frame.m_pKernel)
        return;
    IxElementWatch watch(element);
    const bool move = IsMove(code);
    auto gone = [&] { return !watch.Alive() || m_pGestureElement != element; };

    // The candidates decide what they become, then the input goes on in the
    // new mode.
    SettleCandidateMode(element, point, move);

    POINT local = Local(element, point);
    switch (m_nGestureMode) {
    case IXGM_CANDIDATE:
        if (move) {
            CandidateMove(element, point, local);
            return;
        }
        if (code == IXIN_UP) {
            element->OnEvent(IXEV_DRAGSTATE, 0);
            if (watch.Alive())
                element->OnInput(IXIN_CANDIDATEUP, reinterpret_cast<LPARAM>(&local));
            // A candidate released without moving is also a tap.
            if (watch.Alive() && !m_bMoved)
                Tap(element, point);
            EndPointerGesture();
            return;
        }
        break;
    case IXGM_TRACK:
        if (code == IXIN_UP) {
            if (!m_bMoved)
                Tap(element, point);
            else
                element->OnInput(IXIN_UP, reinterpret_cast<LPARAM>(&local));
            EndPointerGesture();
            return;
        }
        break;
    case IXGM_DRAG:
        if (move) {
            DragMove(point);
            return;
        }
        if (code == IXIN_UP) {
            DragRelease(point);
            EndPointerGesture();
            return;
        }
        break;
    case IXGM_SCROLL:
        if (move) {
            ScrollMove(point);
            return;
        }
        if (code == IXIN_UP) {
            // The fling uses the velocity the sampler gathered during the scroll.
            m_scrolls.Fling(element, &m_sampler);
            EndPointerGesture();
            return;
        }
        break;
    default:
        break;
    }
    // Other inputs, such as a press during the gesture or a double press, pass through raw. A zero
    // answer ends the gesture unless the handler already removed it.
    if (element->OnInput(code, reinterpret_cast<LPARAM>(&local)) == 0 && !gone())
        EndPointerGesture();
}

void IxGestureEngine::DragMove(POINT point)
{
    IxElement* view = m_frame.DragView();
    if (view) {
        RECT rc;
        view->GetRect(&rc);
        // The view moves by the step since the last recorded position: from (50,50) to (53,48)
        // moves it by +3 and -2.
        view->MoveTo(rc.left + point.x - m_ptPointer.x, rc.top + point.y - m_ptPointer.y, TRUE);
    }
    IxElement* hover = m_frame.TargetAt(IXIN_DRAGOVER, point, FALSE);
    // On a change of hover, a nonzero answer to the leave drops the drop target. The new hover
    // becomes the target only if it answers both the hover and the drop queries nonzero.
    if (hover != m_pHover) {
        // The leave handler may delete the element now under the pointer.
        IxElementWatch watch(hover);
        if (m_pDropTarget) {
            POINT local = Local(m_pDropTarget, point);
            if (m_pDropTarget->OnInput(IXIN_DRAGLEAVE, reinterpret_cast<LPARAM>(&local)))
                m_pDropTarget = nullptr;
        }
        if (!watch.Alive())
            hover = nullptr;
        m_pHover = hover;
        if (hover) {
            POINT local = Local(hover, point);
            if (hover->OnInput(IXIN_HOVERQUERY, reinterpret_cast<LPARAM>(&local)) && watch.Alive()
                && hover->OnInput(IXIN_DROPQUERY, reinterpret_cast<LPARAM>(&local)) && watch.Alive())
                m_pDropTarget = hover;
        }
    }
    if (m_pDropTarget) {
        POINT local = Local(m_pDropTarget, point);
        m_pDropTarget->OnInput(IXIN_DRAGOVER, reinterpret_cast<LPARAM>(&local));
    }
    // The view is fetched again because handlers may have removed the layer; enabling it signals
    // whether a drop target exists.
    if ((view = m_frame.DragView()) != nullptr) {
        view->Show(TRUE, TRUE);
        view->Enable(m_pDropTarget != nullptr, TRUE);
    }
}

void IxGestureEngine::DragRelease(POINT point)
{
    IxElement* source = m_pGestureElement;
    if (!source)
        return;
    IxElementWatch watch(source);
    IxElement* view = m_frame.DragView();
    IxElement* target = m_pDropTarget;
    POINT local = Local(source, point);
    // The drop is cancelled without a view, without a target, with a disabled view, or without any
    // move; a release without any move is also a tap.
    if (!view || !target || view->HasFlag(IXF_DISABLED) || !m_bMoved) {
        source->OnInput(IXIN_DROPCANCELLED, reinterpret_cast<LPARAM>(&local));
        if (watch.Alive() && !m_bMoved)
            Tap(source, point);
        return;
    }
    POINT targetLocal = Local(target, point);
    int answer = target->OnInput(IXIN_DROP, reinterpret_cast<LPARAM>(&targetLocal));
    // The target's answer maps 0 to cancelled, 1 to accepted and anything else to refused.
    if (watch.Alive())
        source->OnInput(answer == 0 ? IXIN_DROPCANCELLED : (answer == 1 ? IXIN_DROPACCEPTED : IXIN_DROPREFUSED),
                        reinterpret_cast<LPARAM>(&local));
}

// ---------------------------------------------------------------------------
// Velocity, swipes, scrolling and flings

void IxGestureEngine::StartSampling(POINT point)
{
    m_sampler.Start(point);
    m_scrolls.AnchorSteps(m_pGestureElement, point);
}

void IxGestureEngine::SwipeClass(POINT point, BOOL useThreshold, int* dirX, int* dirY) const
{
    const DWORD t = GetTickCount() - m_dwPressTime;
    const int thresholds[2] = {m_gc.nSampleThresholdX, m_gc.nSampleThresholdY};
    const int moves[2] = {point.x - m_ptPress.x, point.y - m_ptPress.y};
    int out[2] = {0, 0};
    for (int axis = 0; axis < 2; ++axis) {
        int d = moves[axis];
        if (useThreshold && std::abs(d) < thresholds[axis])
            d = 0;
        // The speed is in pixels per 100 ms and the unit is threshold divided by window. With
        // threshold 30 and window 10 the unit is 3, and 120 px in 200 ms gives 60, which becomes
        // class 20. Speeds below the unit give 0, and t = 0 gives 0.
        double a = t ? 100.0 * d / static_cast<double>(t) : 0.0;
        double thr = m_gc.nSampleWindow > 0 ? static_cast<double>(thresholds[axis]) / m_gc.nSampleWindow : 0.0;
        if (std::fabs(a) < thr)
            out[axis] = 0;
        else
            out[axis] = static_cast<int>(std::floor(thr > 0 ? a / thr + 0.5 : a + 0.5));
    }
    if (dirX)
        *dirX = out[0];
    if (dirY)
        *dirY = out[1];
}

void IxGestureEngine::ScrollMove(POINT point)
{
    IxElement* element = m_pGestureElement;
    if (!element)
        return;
    // Sampling comes before the hit test, so velocity also counts moves made outside the element.
    m_sampler.Sample(point, m_gc);
    IxElement* under = m_frame.TargetAt(IXIN_SCROLLBY, point, FALSE);
    if (!under || !element->IsAncestorOf(under))
        return;
    // A scroll the engine refuses ends the gesture with a gesture-ended event.
    if (!m_scrolls.ScrollBy(element, point, m_ptPointer)) {
        element->OnEvent(IXEV_GESTUREENDED, 0);
        EndPointerGesture();
    }
}

// ---------------------------------------------------------------------------
// Scroll records

LRESULT IxGestureEngine::ScrollService(int code, void* record, LPARAM value)
{
    switch (code) {
    case IXSVC_BEGINGESTURE:
        m_scrolls.Register(static_cast<IxGestureRecord*>(record), static_cast<int>(value));
        return 1;
    case IXSVC_SCROLLLIMITS:
        m_scrolls.SetLimits(static_cast<IxGestureRecord*>(record));
        return 1;
    case IXSVC_ENDGESTURE: {
        auto* element = static_cast<IxElement*>(record);
        m_scrolls.Remove(element);
        // Ending the gesture element's record ends a running long-press, swipe or scroll gesture.
        if (element && element == m_pGestureElement && m_nGestureMode >= IXGM_LONGPRESS)
            EndPointerGesture();
        return 1;
    }
    case IXSVC_SCROLLRUNNING: {
        auto* element = static_cast<IxElement*>(record);
        if (m_scrolls.Find(element) < 0)
            return 0;
        // An unregistered element reports 0; otherwise a running fling or the live scroll gesture
        // counts as running.
        return m_scrolls.IsFlingRunning(element) || (element == m_pGestureElement && m_nGestureMode == IXGM_SCROLL);
    }
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Timers and deleted elements

void IxGestureEngine::OnTimer(UINT_PTR id)
{
    if (!m_frame.m_pKernel)
        return;
    if (id == kDelayedReleaseTimer) {
        // Both engine timers are one-shot: each is killed before it is handled.
        m_frame.m_pKernel->KillTimer(&m_frame, kDelayedReleaseTimer);
        if (m_dwState & IXFS_DELAYEDRELEASE) {
            m_dwState &= ~IXFS_DELAYEDRELEASE;
            GestureInput(IXIN_UP, m_ptPointer);
        }
        return;
    }
    if (id == IxTimerId(&m_gc.nLongPressDelay)) {
        m_frame.m_pKernel->KillTimer(&m_frame, id);
        IxElement* element = m_pGestureElement;
        if (m_nGestureMode == IXGM_LONGPRESS && element) {
            IxElementWatch watch(element);
            element->OnEvent(IXEV_LONGPRESS, 0);
            if (watch.Alive()) {
                m_scrolls.Remove(element);
                // Falling back to candidate means a later move offers a drag through CandidateMove
                // instead of becoming a scroll.
                if (m_pGestureElement == element && m_nGestureMode == IXGM_LONGPRESS)
                    m_nGestureMode = IXGM_CANDIDATE;
            }
        }
        return;
    }
    // Every other id goes to the scroll engine's fling timers.
    m_scrolls.OnTimer(id);
}

void IxGestureEngine::ForgetElement(IxElement* element)
{
    if (!element)
        return;
    if (m_pDropTarget == element)
        m_pDropTarget = nullptr;
    if (m_pHover == element)
        m_pHover = nullptr;
    m_scrolls.Remove(element);
    if (m_pGestureElement == element) {
        // The element is being deleted: its gesture ends without telling it;
        // the drag layer goes at the end of the bracket (its owner decides).
        m_pGestureElement = nullptr;
        m_nGestureMode = IXGM_NONE;
        m_dwState &= ~(IXFS_DRAGLAYER | IXFS_DELAYEDRELEASE);
        m_sampler.Forget();
        if (m_frame.m_pKernel) {
            m_frame.m_pKernel->KillTimer(&m_frame, kDelayedReleaseTimer);
            m_frame.m_pKernel->KillTimer(&m_frame, IxTimerId(&m_gc.nLongPressDelay));
        }
        // Capture is released without EndPointerGesture, so the drag layer and the capture target
        // stay as they are.
        ReleasePointerCapture();
    }
}
