#include "sim/programs/NaviProgram.h"

#include "platform/gfx/Gdi.h"
#include "sim/kit/UnitWindow.h"

#include <string>

namespace sim {

namespace {

// Draws a line of the given width and colour through the points.
void Road(HDC dc, const POINT* points, int count, int width, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, width, color);
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, points, count);
    SelectObject(dc, old);
    DeleteObject(pen);
}

constexpr UINT kReportTimeoutMs = 5000;

void Fill(HDC dc, RECT rect, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

CNaviProgram::CNaviProgram() : CSimProgram(kNaviProgramPath, kNaviWindowTitle, true) {}

CNaviProgram::~CNaviProgram()
{
    Stop();
}

bool CNaviProgram::Notify(NaviNotice notice, LPARAM value)
{
    return IsRunning() && Report(notice, value);
}

bool CNaviProgram::Report(NaviNotice notice, LPARAM value)
{
    return PostToUnit(kNaviNoticeMessageName, static_cast<WPARAM>(notice), value);
}

std::string CNaviProgram::PositionText(long x, long y)
{
    std::string text = "$LUMO, POS, 1, 0, 0, 0, ";
    text += std::to_string(x);
    text += ", ";
    text += std::to_string(y);
    return text;
}

bool CNaviProgram::ReportPosition(long x, long y)
{
    return RunOnProgramThread([this, x, y] {
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_x = static_cast<LONG>(x);
            m_y = static_cast<LONG>(y);
        }
        InvalidateRect(Window(), nullptr, FALSE);
        // The text travels without a terminating zero, as the program sends it.
        std::string text = PositionText(x, y);
        COPYDATASTRUCT copy{kNaviPositionReport, static_cast<DWORD>(text.size()), text.data()};
        // A unit that does not answer in time is given up on, as the program
        // does: a run that waits forever could never be ended.
        DWORD_PTR answer = 0;
        if (HWND unit = FindUnitWindow())
            SendMessageTimeoutW(unit, WM_COPYDATA, reinterpret_cast<WPARAM>(Window()), reinterpret_cast<LPARAM>(&copy),
                                SMTO_NORMAL, kReportTimeoutMs, &answer);
    });
}

int CNaviProgram::Layout() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_layout;
}

bool CNaviProgram::Shown() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_shown;
}

void CNaviProgram::OnStart()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_layout = 0;
        m_shown = false;
    }
    // As the program reports its start: its window first (the unit looks it
    // up on "init"), then the start, then the close of its start-up
    // warning, after which the map is usable.
    Report(NaviNotice::Init);
    Report(NaviNotice::Start);
    Report(NaviNotice::WarningClosed);
}

std::vector<ULONG_PTR> CNaviProgram::PhotoNotices() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_notices;
}

LRESULT CNaviProgram::OnCommand(ULONG_PTR data, const std::vector<std::uint8_t>&)
{
    if (data == kNaviPhotoTaken || data == kNaviPhotoStamped) {
        LONG x = 0, y = 0;
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            if (m_notices.size() == kMaxNotices)
                m_notices.erase(m_notices.begin());
            m_notices.push_back(data);
            x = m_x, y = m_y;
        }
        // A photo was taken: where the car is goes back once this notice is
        // answered (the unit waits for the answer to its notice).
        if (data == kNaviPhotoTaken)
            ReportPosition(x, y);
        return 1;
    }
    switch (static_cast<NaviCommand>(data)) {
    case NaviCommand::Close:
        if (Fault() != ProgramFault::RefuseClose)
            Close();
        return 1;
    case NaviCommand::LayoutPip:
    case NaviCommand::LayoutFull: {
        bool pip = static_cast<NaviCommand>(data) == NaviCommand::LayoutPip;
        {
            std::lock_guard<std::mutex> lock(m_stateLock);
            m_layout = pip ? 1 : 0;
        }
        // The new layout goes back as a resize: 0 picture-in-picture, 2 full.
        Report(NaviNotice::Resize, pip ? 0 : 2);
        return 1;
    }
    case NaviCommand::UpdateScreen: {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_shown = true;
    }
        ShowWindow(Window(), SW_SHOW);
        InvalidateRect(Window(), nullptr, FALSE);
        Report(NaviNotice::Topmost);
        return 1;
    case NaviCommand::KeyA:
    case NaviCommand::KeyB:
    case NaviCommand::WarningValue:
    case NaviCommand::KeyState:
        return 1;
    }
    return 0;
}

void CNaviProgram::OnClose()
{
    Close();
}

void CNaviProgram::Close()
{
    Report(NaviNotice::Destroy);
    End(0);
    Report(NaviNotice::DestroyEnd);
}

void CNaviProgram::OnPaint(HDC dc, const RECT& client)
{
    LONG x = 0, y = 0;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        x = m_x;
        y = m_y;
    }
    Fill(dc, client, RGB(236, 231, 218));                  // land
    Fill(dc, RECT{520, 40, 700, 180}, RGB(184, 219, 170)); // a park
    Fill(dc, RECT{60, 300, 230, 420}, RGB(184, 219, 170));
    const POINT river[] = {{0, 120}, {180, 160}, {330, 110}, {520, 230}, {800, 200}};
    Road(dc, river, 5, 26, RGB(160, 196, 232));
    const POINT roads[][4] = {
        {{0, 240}, {260, 250}, {560, 230}, {800, 260}},
        {{300, 0}, {320, 160}, {330, 330}, {310, 480}},
        {{600, 0}, {580, 200}, {620, 360}, {640, 480}},
        {{0, 420}, {200, 380}, {420, 400}, {800, 380}},
    };
    for (const auto& road : roads)
        Road(dc, road, 4, 16, RGB(196, 188, 170));
    for (const auto& road : roads)
        Road(dc, road, 4, 10, RGB(255, 255, 255));
    const POINT route[] = {{320, 480}, {330, 330}, {320, 160}, {400, 240}, {560, 230}};
    Road(dc, route, 5, 6, RGB(66, 133, 244));
    // The car: a chevron pointing up.
    const POINT car[] = {{x - 12, y + 12}, {x, y - 14}, {x + 12, y + 12}, {x, y + 4}, {x - 12, y + 12}};
    Road(dc, car, 5, 5, RGB(220, 40, 40));
}

} // namespace sim

namespace sim {

std::vector<CConsoleRegistry::CEntry> CNaviProgram::AddConsole(CConsoleRegistry& console)
{
    std::vector<CConsoleRegistry::CEntry> entries;
    entries.push_back(console.AddVerb(BoardVerb("navi", [this](const BoardCommand& command) {
        if (command.kind == BoardCommand::Kind::Fault) {
            SetFault(command.fault);
            return std::string("OK");
        }
        if (command.kind == BoardCommand::Kind::NaviNotices) {
            std::string reply = "OK";
            for (ULONG_PTR notice : PhotoNotices())
                reply += " " + std::to_string(notice);
            return reply;
        }
        return ReportPosition(command.value, command.y) ? std::string("OK")
                                                        : std::string("ERR the navigation program does not run");
    })));
    entries.push_back(
        console.AddStatus([this] { return std::string("navi ") + (IsRunning() ? "running" : "off") + "\n"; }));
    return entries;
}

} // namespace sim
