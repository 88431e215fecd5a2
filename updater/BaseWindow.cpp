/*
 * Turns window-system messages into calls on an object. RegisterClass must run first: it keeps the
 * instance, the class name and a background brush, which Create and CreateEx then use. CreateEx
 * hands `this` to the window, and the static WindowProc stores it at WM_CREATE and uses it to
 * route each later message to OnMessage. OnMessage offers the message to OnInputMessage first,
 * then dispatches it to a virtual handler whose base version does nothing; messages at or above
 * WM_USER go to OnUserMessage, and any others go to DefWindowProcW. Destruction detaches the
 * object from the window before destroying the window.
 */
#include "updater/BaseWindow.h"

#include "platform/base/Error.h"

CBaseWindow::~CBaseWindow()
{
    if (m_hWnd && IsWindow(m_hWnd)) {
        // The window outlives no object: it would reach a dead one.
        SetWindowLongW(m_hWnd, GWL_USERDATA, 0);
        DestroyWindow(m_hWnd);
    }
    // The brush is the registered class's background, so it is released only after the window is
    // gone.
    if (m_hbrBackground)
        DeleteObject(m_hbrBackground);
}

BOOL CBaseWindow::RegisterClass(HINSTANCE instance, LPCWSTR className, COLORREF background)
{
    // Registering again replaces the brush from an earlier call; without this, the earlier brush
    // would stay allocated.
    if (m_hbrBackground)
        DeleteObject(m_hbrBackground);
    m_hbrBackground = CreateSolidBrush(background);
    m_hInstance = instance;
    // A null name becomes an empty one. The name is kept in a member because wc.lpszClassName, and
    // later CreateWindowExW, point into its buffer.
    m_className = className ? className : u"";
    WNDCLASSW wc{};
    wc.style = 11; // vertical and horizontal redraw, double clicks
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hbrBackground = m_hbrBackground;
    wc.lpszClassName = m_className.c_str();
    // A class that is already registered counts as success, so several objects can share one class
    // name; the class keeps the procedure and brush of its first registration.
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

BOOL CBaseWindow::Create(LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent)
{
    return CreateEx(0, title, style, x, y, width, height, parent);
}

BOOL CBaseWindow::CreateEx(DWORD exStyle, LPCWSTR title, DWORD style, int x, int y, int width, int height, HWND parent)
{
    // `this` travels as the creation parameter, and WindowProc picks it up at WM_CREATE. m_hWnd is
    // only set here on success, but WindowProc may already have set it during creation.
    HWND hwnd = CreateWindowExW(exStyle, m_className.c_str(), title, style, x, y, width, height, parent, nullptr,
                                m_hInstance, this);
    if (hwnd)
        m_hWnd = hwnd;
    return hwnd != nullptr;
}

void CBaseWindow::Invalidate()
{
    // TRUE asks for the background to be erased as well, so the next paint also passes through
    // OnEraseBkgnd.
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CBaseWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until WM_CREATE stores the pointer, the lookup below finds none and the message goes to
    // DefWindowProcW.
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongW(hwnd, GWL_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<CBaseWindow*>(GetWindowLongW(hwnd, GWL_USERDATA));
    // No object: the message came before WM_CREATE, or after the destructor cleared the user data.
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Fills in the handle while CreateWindowExW has not yet returned, so OnCreate and other early
    // handlers can use m_hWnd.
    if (!self->m_hWnd)
        self->m_hWnd = hwnd;
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CBaseWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled input returns 1 at once and never reaches the switch.
    if (OnInputMessage(message, wParam, lParam))
        return 1;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_hWnd, &paint);
        OnPaint(dc);
        EndPaint(m_hWnd, &paint);
        break;
    }
    case WM_ERASEBKGND:
        // The handler's result is returned as is; the base version returns 0.
        return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_CREATE:
        OnCreate();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_WINDOWPOSCHANGED: {
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Hide is tested first, so a change carrying both flags counts as a hide. Moves and
        // resizes carrying neither flag call no handler.
        if (position && (position->flags & SWP_HIDEWINDOW))
            OnHide();
        else if (position && (position->flags & SWP_SHOWWINDOW))
            OnShow();
        break;
    }
    case WM_MOVE:
        OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_NOTIFY:
        OnNotify(wParam, lParam);
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_VSCROLL:
        OnVScroll(wParam, lParam);
        break;
    case WM_HSCROLL:
        OnHScroll(wParam, lParam);
        break;
    case WM_IME_STARTCOMPOSITION:
        // Returns 0 without default handling and without any virtual call.
        return 0;
    case WM_IME_COMPOSITION:
        OnImeComposition(wParam, lParam);
        if (lParam & 0x8)
            DefWindowProcW(m_hWnd, message, wParam, lParam);
        break;
    case WM_ACTIVATE:
        OnActivate(LOWORD(wParam), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam));
        break;
    default:
        // From WM_USER up, OnUserMessage decides the result; its base version returns 0.
        if (message >= WM_USER)
            return OnUserMessage(message, wParam, lParam);
        return DefWindowProcW(m_hWnd, message, wParam, lParam);
    }
    // Every case that breaks out of the switch returns 1, whatever its handler did.
    return 1;
}

BOOL CBaseWindow::OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Decoded for every message, but only the mouse cases use these coordinates.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_KEYDOWN:
        OnKeyDown(wParam, lParam);
        return TRUE;
    case WM_KEYUP:
        OnKeyUp(wParam, lParam);
        return TRUE;
    case WM_CHAR:
        OnChar(wParam, lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), x, y);
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(static_cast<UINT>(wParam), x, y);
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), x, y);
        return TRUE;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(static_cast<UINT>(wParam), x, y);
        return TRUE;
    // FALSE makes OnMessage go on to its own switch.
    default:
        return FALSE;
    }
}

void CBaseWindow::OnPaint(HDC) {}
LRESULT CBaseWindow::OnEraseBkgnd(HDC)
{
    return 0;
}
void CBaseWindow::OnKeyDown(WPARAM, LPARAM) {}
void CBaseWindow::OnKeyUp(WPARAM, LPARAM) {}
void CBaseWindow::OnLButtonDown(UINT, int, int) {}
void CBaseWindow::OnLButtonUp(UINT, int, int) {}
void CBaseWindow::OnMouseMove(UINT, int, int) {}
void CBaseWindow::OnLButtonDblClk(UINT, int, int) {}
void CBaseWindow::OnCreate() {}
void CBaseWindow::OnClose() {}
void CBaseWindow::OnDestroy() {}
void CBaseWindow::OnCommand(WORD, WORD) {}
void CBaseWindow::OnShow() {}
void CBaseWindow::OnHide() {}
void CBaseWindow::OnMove(int, int) {}
LRESULT CBaseWindow::OnUserMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}
void CBaseWindow::OnKillFocus(HWND) {}
// The window system here has no keyboard focus to hand to a child window;
// the unit's base gives it to its first enabled child.
void CBaseWindow::OnSetFocus(HWND) {}
void CBaseWindow::OnNotify(WPARAM, LPARAM) {}
void CBaseWindow::OnTimer(UINT_PTR) {}
void CBaseWindow::OnVScroll(WPARAM, LPARAM) {}
void CBaseWindow::OnHScroll(WPARAM, LPARAM) {}
void CBaseWindow::OnChar(WPARAM, LPARAM) {}
void CBaseWindow::OnImeComposition(WPARAM, LPARAM) {}
void CBaseWindow::OnActivate(UINT, BOOL, HWND) {}
