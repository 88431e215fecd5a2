// The steps the board's micom and audio processor took, as a test reads
// them, and the first frame a screen put on the display.
#pragma once

#include "Source/shell/KernelObj.h"
#include "platform/base/Clock.h"
#include "platform/gfx/Screen.h"
#include "platform/io/AudioDriver.h"
#include "platform/io/MicomDriver.h"
#include "sim/Board.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The steps toward the micom and the audio processor: the tuner's power
// and the amplifier's mute, the main source, the mute and the volume; each
// with its byte.
struct Step {
    std::string what;
    int value;

    bool operator==(const Step&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Step& s)
{
    return out << "{" << s.what << " " << s.value << "}";
}

inline const char* StepName(DWORD code)
{
    switch (code) {
    case static_cast<DWORD>(MicomIoctl::TunerPower):
        return "tuner power";
    case static_cast<DWORD>(MicomIoctl::AmpMute):
        return "amp mute";
    case static_cast<DWORD>(AudioIoctl::MainSource):
        return "main source";
    case static_cast<DWORD>(AudioIoctl::Mute):
        return "mute";
    case static_cast<DWORD>(AudioIoctl::MainVolume):
        return "volume";
    default:
        return nullptr;
    }
}

inline std::vector<Step> Steps(const sim::CBoardDevice& device)
{
    std::vector<Step> out;
    for (const sim::CBoardDevice::Call& call : device.Calls())
        if (const char* name = StepName(call.code))
            out.push_back(Step{name, call.input.empty() ? -1 : call.input[0]});
    return out;
}

// The first frame the display was handed while a screen was up: the clock
// then and at the next frame, and the steps each device had taken before it.
class FirstScreenFrame : public platform::ScreenBackend {
public:
    FirstScreenFrame(sim::CBoard& board, int view) : m_board(board), m_view(view) {}
    void Present(const std::uint16_t*, int, int, const RECT&) override
    {
        CKernelObj* core = CKernelObj::GetInstance();
        if (!core || core->GetActiveView() != m_view)
            return;
        if (!seen)
            seen = Seen{GetTickCount(), 0, Steps(m_board.Micom()).size(), Steps(m_board.Audio()).size()};
        else if (seen->nextTick == 0)
            seen->nextTick = GetTickCount();
    }
    bool PollInput(platform::InputEvent&) override { return false; }

    struct Seen {
        DWORD tick;
        DWORD nextTick;
        std::size_t micomSteps;
        std::size_t audioSteps;
    };
    std::optional<Seen> seen;

private:
    sim::CBoard& m_board;
    int m_view;
};

// The steps a device took after the first count of them.
inline std::vector<Step> After(const sim::CBoardDevice& device, std::size_t count)
{
    std::vector<Step> steps = Steps(device);
    steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(std::min(count, steps.size())));
    return steps;
}
