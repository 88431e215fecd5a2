// The voice controller, simulated: "VoiceControllerU.exe" on the card that
// holds the navigation data. At its start it reports that it is ready; it
// keeps the mode the unit reports for the screen shown, listens between the
// start and stop commands (reporting its screen and the microphone), ends
// on WM_CLOSE, and speaks commands to the unit when a test or the console
// asks. It keeps the DMB channel pages the unit sends it (WM_COPYDATA 1055:
// two flags, the slot size and the count as two 16-bit halves each, then
// the names, 80 UTF-16 characters each) and tells their names.
#pragma once

#include "platform/io/ProgramLinks.h"
#include "sim/kit/BoardCommand.h"
#include "sim/programs/SimProgram.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// "before B after A: NAME, NAME..." of a DMB channel page as the unit sends
// it; empty when it is cut short or holds more than five names.
std::string DescribeVoiceChannelPage(const std::vector<std::uint8_t>& bytes);

class CVoiceController : public CSimProgram {
public:
    CVoiceController();
    ~CVoiceController() override;

    // Posts a code (a spoken five-digit command or a notice) with its value
    // to the unit; false when the controller does not run or the unit has
    // no main window.
    bool Speak(DWORD code, LPARAM value = 0);

    // The last mode value the unit reported (0 before any).
    int Mode() const;
    bool Listening() const;
    // The DMB channel pages the unit sent, oldest first: "before B after A:
    // NAME, NAME..." each.
    std::vector<std::string> ChannelPages() const;

    // The console verbs and status lines this peer answers; they stay while
    // the entries live (the peer must outlive them).
    [[nodiscard]] std::vector<CConsoleRegistry::CEntry> AddConsole(CConsoleRegistry& console);

protected:
    void OnStart() override;
    LRESULT OnCommand(ULONG_PTR data, const std::vector<std::uint8_t>& bytes) override;
    // While it listens its window shows over the screen, saying so.
    void OnPaint(HDC dc, const RECT& client) override;

private:
    void Report(VoiceNotice notice);
    // On the program's thread: the listening ends, its screen goes.
    void StopListening();

    mutable std::mutex m_stateLock;
    int m_mode = 0;
    bool m_listening = false;
    std::vector<std::string> m_pages;
};

} // namespace sim
