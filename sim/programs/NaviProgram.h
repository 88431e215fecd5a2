// The navigation program, simulated: "Lumo_DMU.exe" on the card that holds
// the navigation data. At its start it reports init (its window exists),
// start and the close of its start-up warning to the unit;
// it takes the layout, show and close commands, answers a layout command
// with its new layout, paints a plain map into its full-screen window, and
// sends its map position when asked and as its answer to the unit's photo
// notice. It keeps the photo notices it got. Closing reports "destroy",
// ends, and reports "destroy end".
#pragma once

#include "platform/io/ProgramLinks.h"
#include "sim/kit/BoardCommand.h"
#include "sim/programs/SimProgram.h"

namespace sim {

class CNaviProgram : public CSimProgram {
public:
    CNaviProgram();
    ~CNaviProgram() override;

    // Posts a notification to the unit, as the program does; false when
    // the program does not run or the unit has no main window.
    bool Notify(NaviNotice notice, LPARAM value = 0);
    // Sends the map position report from the program's thread (the unit
    // answers it with an acknowledgement, seen in Commands()).
    bool ReportPosition(long x, long y);

    // The photo notices the program got (kNaviPhotoTaken, kNaviPhotoStamped),
    // oldest first; the last kMaxNotices are kept.
    static constexpr std::size_t kMaxNotices = 32;
    std::vector<ULONG_PTR> PhotoNotices() const;

    // The program's layout: 0 full screen, 1 picture-in-picture.
    int Layout() const;
    // Whether the map was asked to show since the start.
    bool Shown() const;

    // The text of a position report (fields separated by ", ", the seventh
    // and eighth the position).
    static std::string PositionText(long x, long y);

    // The console verbs and status lines this peer answers; they stay while
    // the entries live (the peer must outlive them).
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    void OnStart() override;
    LRESULT OnCommand(ULONG_PTR data, const std::vector<std::uint8_t>& bytes) override;
    void OnClose() override;
    void OnPaint(HDC dc, const RECT& client) override;

private:
    bool Report(NaviNotice notice, LPARAM value = 0);
    void Close();

    mutable std::mutex m_stateLock;
    int m_layout = 0;
    bool m_shown = false;
    LONG m_x = 400, m_y = 240; // the car on the map: its last reported position
    std::vector<ULONG_PTR> m_notices;
};

} // namespace sim
