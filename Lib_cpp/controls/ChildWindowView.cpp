/*
 * Keeps a pop-up window in step with a frame view. The view creates the window when attached,
 * hides and shows it with itself, moves and resizes it in Move, and destroys it when detached or
 * deleted. The window draws nothing itself. Its paint calls the main window's object with the
 * paint rectangle moved into main-window coordinates, and its pointer messages are resent to the
 * main window with the point moved the same way. Invalidations of the view become InvalidateRect
 * calls on the pop-up, and the view's Paint runs only for a drawing context that belongs to that
 * pop-up.
 */
#include "Lib_cpp/controls/ChildWindowView.h"

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/core/Draw.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "platform/gfx/Gdi.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <new>

namespace {

// Buffer length in characters for the main window's class name read in CreateOwnWindow; a longer
// name is cut short by GetClassNameW.
constexpr int kClassNameLength = 260;

// A pointer message's point (signed 16-bit halves) moved by (dx, dy).
LPARAM MovePoint(LPARAM lParam, int dx, int dy)
{
    // Example: lParam holding (10, 20) with dx 100 and dy 50 yields (110, 70); a sum outside the
    // signed 16-bit range wraps when cast back to SHORT.
    int x = GET_X_LPARAM(lParam) + dx;
    int y = GET_Y_LPARAM(lParam) + dy;
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

} // namespace

// Asks the application object on every call and returns null when there is no application object.
HWND IxMainWindow()
{
    IxApp* app = IxGetApp();
    return app ? app->GetMainWindow() : nullptr;
}

// ---------------------------------------------------------------------------
// IxChildWindow

IX_BEGIN_MESSAGE_MAP(IxChildWindow, IxWindow)
IX_ON_MESSAGE(WM_PAINT, IxSig_WL, OnPaintMessage)
IX_ON_MESSAGE(WM_MOUSEMOVE, IxSig_WL, OnMouseMove)
IX_ON_MESSAGE(WM_LBUTTONDOWN, IxSig_WL, OnLButtonDown)
IX_ON_MESSAGE(WM_LBUTTONUP, IxSig_WL, OnLButtonUp)
IX_ON_MESSAGE(WM_KEYDOWN, IxSig_WL, OnKeyDown)
IX_ON_MESSAGE(WM_KEYUP, IxSig_WL, OnKeyUp)
IX_ON_MESSAGE(WM_DEVICECHANGE, IxSig_WL, OnDeviceChange)
IX_ON_MESSAGE(WM_ACTIVATE, IxSig_WL, OnActivate)
IX_END_MESSAGE_MAP()

LRESULT IxChildWindow::OnPaintMessage(WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    HWND main = IxMainWindow();
    // Window word 0 of the main window is read as its IxWindow object. Without that object, a DC
    // or a view nothing is drawn, but EndPaint still runs.
    auto* object = main ? reinterpret_cast<IxWindow*>(GetWindowLongW(main, 0)) : nullptr;
    if (dc && object && m_pView) {
        // The view is laid out here as well: a top layer is no child of the
        // frame, so the main window's paint is what lays it out otherwise,
        // and that never comes while the main window is hidden (the map).
        if (m_pView->HasFlag(IXF_PENDING))
            m_pView->ValidateNow(0);
        // The main window paints in its own coordinates: the paint
        // rectangle moves there, and the DC's origin maps them back onto
        // this window. Mode 1 paints only the layers that own such windows.
        POINT origin = m_pView->WindowOrigin();
        // Example: a view whose origin is (100, 40) turns a paint rectangle (0,0,50,20) into
        // (100,40,150,60), and the viewport origin (-100,-40) draws that back at (0,0) in this
        // window.
        RECT rc{ps.rcPaint.left + origin.x, ps.rcPaint.top + origin.y, ps.rcPaint.right + origin.x,
                ps.rcPaint.bottom + origin.y};
        SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        object->Paint(1, dc, &rc);
    }
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT IxChildWindow::SendPointer(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sends synchronously, so the main window handles the pointer before this handler returns, and
    // its answer becomes this window's result. Without a main window, or after ForgetView, the
    // message is dropped with 0.
    HWND main = IxMainWindow();
    if (!main || !m_pView)
        return 0;
    POINT origin = m_pView->WindowOrigin();
    return SendMessageW(main, message, wParam, MovePoint(lParam, origin.x, origin.y));
}

LRESULT IxChildWindow::PostToMain(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Unlike SendPointer, this queues the message for the main window and returns 0 at once;
    // lParam goes unchanged because it carries no point.
    if (HWND main = IxMainWindow())
        PostMessageW(main, message, wParam, lParam);
    return 0;
}

LRESULT IxChildWindow::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    return SendPointer(WM_MOUSEMOVE, wParam, lParam);
}

LRESULT IxChildWindow::OnLButtonDown(WPARAM wParam, LPARAM lParam)
{
    return SendPointer(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT IxChildWindow::OnLButtonUp(WPARAM wParam, LPARAM lParam)
{
    return SendPointer(WM_LBUTTONUP, wParam, lParam);
}

LRESULT IxChildWindow::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    return PostToMain(WM_KEYDOWN, wParam, lParam);
}

LRESULT IxChildWindow::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    return PostToMain(WM_KEYUP, wParam, lParam);
}

LRESULT IxChildWindow::OnDeviceChange(WPARAM wParam, LPARAM lParam)
{
    return PostToMain(WM_DEVICECHANGE, wParam, lParam);
}

LRESULT IxChildWindow::OnActivate(WPARAM wParam, LPARAM)
{
    // Only an activation by mouse click asks the kernel to restack; any other activation returns 0
    // and does nothing.
    if (LOWORD(wParam) != WA_CLICKACTIVE)
        return 0;
    IxKernel* kernel = IxGetKernel();
    return kernel ? kernel->Service(IXSVC_RESTACK, nullptr, 0) : 0;
}

// ---------------------------------------------------------------------------
// IxChildWindowView

IxChildWindowView::~IxChildWindowView()
{
    DestroyOwnWindow();
}

POINT IxChildWindowView::WindowOrigin() const
{
    // Maps the view's (0,0) through the offset of each ancestor below the root, which stands for
    // the main window's client area.
    POINT origin{0, 0};
    LocalToScreen(&origin);
    return origin;
}

POINT IxChildWindowView::ScreenOrigin() const
{
    POINT at = WindowOrigin();
    // Without a main window the client-coordinate origin is returned unchanged.
    if (HWND main = IxMainWindow())
        ClientToScreen(main, &at);
    return at;
}

HWND IxChildWindowView::GetChildWindow() const
{
    return m_pWindow ? m_pWindow->GetHandle() : nullptr;
}

void IxChildWindowView::CreateOwnWindow()
{
    HWND main = IxMainWindow();
    // An attach while a window already exists, or before the main window exists, creates nothing.
    if (m_pWindow || !main)
        return;
    auto* window = new (std::nothrow) IxChildWindow(this);
    if (!window) {
        IxRecordError(IXERR_NOMEMORY);
        return;
    }
    const POINT at = ScreenOrigin();
    WCHAR className[kClassNameLength] = {};
    // The pop-up is created with the main window's class name, so it uses the class that window
    // was registered with.
    GetClassNameW(main, className, kClassNameLength);
    // The top-most, non-activating pop-up starts visible unless the view is already hidden. It is
    // placed at ScreenOrigin with the view's size and is owned by the main window.
    DWORD style = WS_POPUP | (HasFlag(IXF_HIDDEN) ? 0 : WS_VISIBLE);
    IxApp* app = IxGetApp();
    // The window exists once Create returns: from here on its messages
    // find the view through m_pWindow.
    m_pWindow = window;
    if (!window->Create(WS_EX_NOACTIVATE | WS_EX_TOPMOST, className, nullptr, style, at.x, at.y, Width(), Height(),
                        main, app ? app->GetInstance() : nullptr)) {
        // On failure the pointer is cleared before the delete, so GetChildWindow returns null and
        // never a deleted object.
        m_pWindow = nullptr;
        delete window;
    }
}

void IxChildWindowView::DestroyOwnWindow()
{
    IxChildWindow* window = m_pWindow;
    if (!window)
        return;
    // Cleared first so that GetChildWindow yields null while Destroy runs and its messages arrive.
    m_pWindow = nullptr;
    // The view may go from inside a handler of its own window (a press that
    // hides it): the object outlives that handler.
    window->ForgetView();
    window->Destroy();
    window->DeleteWhenIdle();
}

LRESULT IxChildWindowView::OnEvent(int code, LPARAM param)
{
    switch (code) {
    // Each case acts on the pop-up first; every code then reaches IxView::OnEvent, whose result is
    // returned.
    case IXEV_ATTACHED:
        CreateOwnWindow();
        break;
    case IXEV_HIDDEN:
        // Hiding leaves the position, size and z-order alone and activates nothing.
        if (HWND hwnd = GetChildWindow())
            SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_HIDEWINDOW | SWP_NOOWNERZORDER);
        break;
    case IXEV_DETACHED:
        DestroyOwnWindow();
        break;
    case IXEV_SHOWN:
        if (HWND hwnd = GetChildWindow()) {
            // Shown again even when the kernel's restack leaves it out (a
            // view that is not a top layer).
            ShowWindow(hwnd, SW_SHOWNA);
            if (IxKernel* kernel = IxGetKernel())
                kernel->Service(IXSVC_CHILDWINDOWSHOWN, this, 0);
        }
        break;
    default:
        break;
    }
    return IxView::OnEvent(code, param);
}

IxElement* IxChildWindowView::FindTarget(int inputCode, POINT point)
{
    // Edges count as inside: for a 100x50 view, (100, 50) goes on to the children, while (101, 0)
    // or (-1, 0) returns null.
    if (point.x < 0 || point.y < 0 || point.x > Width() || point.y > Height())
        return nullptr;
    return IxFrameView::FindTarget(inputCode, point);
}

void IxChildWindowView::Move(int left, int top, int nearZ, int right, int bottom, int farZ, BOOL redraw)
{
    // The base moves the view first, so ScreenOrigin below already sees the new rectangle; the
    // pop-up keeps its z-order.
    IxFrameView::Move(left, top, nearZ, right, bottom, farZ, redraw);
    HWND hwnd = GetChildWindow();
    HWND main = IxMainWindow();
    if (!hwnd || !main)
        return;
    const POINT at = ScreenOrigin();
    SetWindowPos(hwnd, nullptr, at.x, at.y, Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void IxChildWindowView::Invalidate(int mode, RECT* rect, IxElement*)
{
    // A hidden or laid-out view drops repaints outright and passes other marks on without a
    // rectangle.
    if (IsHiddenOrLaidOut()) {
        if (mode == IXINV_REPAINT)
            return;
        rect = nullptr;
    }
    HWND hwnd = GetChildWindow();
    // Repaints never reach the parent: only the pop-up shows this view's pixels.
    if (mode == IXINV_REPAINT) {
        if (hwnd)
            InvalidateRect(hwnd, rect, FALSE);
        return;
    }
    // A layout mark widens the caller's rectangle in place to cover at least the whole view, e.g.
    // (10,10,20,20) in a 100x50 view becomes (0,0,100,50). Without a rectangle the whole view is
    // used unless it is hidden or laid out.
    RECT whole{0, 0, Width(), Height()};
    if (mode == IXINV_UPDATE) {
        if (!HasFlag(IXF_PENDING))
            m_dwFlags |= IXF_UPDATEPENDING;
    } else {
        // A new layout repaints the whole view.
        if (rect)
            *rect = RECT{std::min(rect->left, whole.left), std::min(rect->top, whole.top),
                         std::max(rect->right, whole.right), std::max(rect->bottom, whole.bottom)};
        else if (!IsHiddenOrLaidOut())
            rect = &whole;
        if (!HasFlag(IXF_LAYOUTPENDING))
            m_dwFlags |= IXF_LAYOUTPENDING;
    }
    // Only the mode travels up to the parent; the area is invalidated on the pop-up below.
    if (m_pParent)
        m_pParent->Invalidate(mode, nullptr, this);
    if (rect && hwnd)
        InvalidateRect(hwnd, rect, FALSE);
}

void IxChildWindowView::Paint(IxPaintRecord* record)
{
    HWND hwnd = GetChildWindow();
    // Needs a record, a drawing context and an existing pop-up.
    if (!record || !record->dc || !hwnd)
        return;
    IxDC* dc = record->dc;
    // An offscreen context is judged by the DC it will be copied to. Painting goes on only when
    // that DC belongs to the pop-up, so a paint of the main window skips this view.
    HDC target = dc->IsOffscreen() ? dc->GetTargetDC() : dc->GetDC();
    if (WindowFromDC(target) != hwnd)
        return;
    IxFrameView::Paint(record);
}

int IxChildWindowView::Query(int code, LPARAM* out)
{
    if (code != IXQ_WINDOW)
        return IxFrameView::Query(code, out);
    HWND hwnd = GetChildWindow();
    if (out)
        *out = reinterpret_cast<LPARAM>(hwnd);
    // Returns 1 and the handle when a pop-up exists, else 0 with null stored.
    return static_cast<int>(hwnd != nullptr);
}

void IxChildWindowView::UpdateWindow()
{
    if (HWND hwnd = GetChildWindow())
        ::UpdateWindow(hwnd);
}

void IxChildWindowView::ShowAtBottom()
{
    if (HWND hwnd = GetChildWindow())
        SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
}
