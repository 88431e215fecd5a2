// One frame of the 3D menu as its frame timer draws it, headless, by the
// software renderer on the calling thread alone: the scene rendered
// (background, sparkle, shadows, the flipping main button, labels, title, the
// row of sub-buttons flying in), copied into the screen's gate layer, and the
// screen composed as shown. The mode changes every 20 frames, so the flip and
// the rows' show animation run throughout. Two references are timed
// alternately in every iteration: the same frame without the scene
// (clearing, copying and composing only; "ref_ms", and "x_ref" the ratio, so
// the drawing's share shows), and a memcpy of one 800x480 RGB565 frame
// ("copy_ms", "x_copy"). The timer asks for 20 frames per second; the goal is
// under 8 ms per frame on one core.
#include "MenuUnit.h"
#include "Source/gate/GateImageTable.h"
#include "Source/gate/GateScene.h"
#include "platform/gfx/Screen.h"

#include "platform/gl/Gl.h"
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A unit root holding the menu's pictures and the menu's images loaded,
// for the whole run.
class MenuFrame {
public:
    MenuFrame()
    {
        if (!m_unit.Ready())
            return;
        scene = std::make_unique<gate::CGateScene>();
        gate::GateImageTable table(scene->Images());
        table.Prepare();
        for (const auto& entry : table.Entries())
            entry.load();
        scene->SetMode(gate::GateMode::Broadcasting, gate::GateButtonId::Fm);
    }
    ~MenuFrame() { scene.reset(); }
    bool Ready() const { return m_unit.Ready(); }

private:
    MenuUnit m_unit{"wren-gate-frame"};

public:
    std::unique_ptr<gate::CGateScene> scene;
};

MenuFrame& Menu()
{
    static MenuFrame menu;
    return menu;
}

// The screen as a backend that shows it would take it.
void Compose(std::vector<std::uint16_t>& shown)
{
    const RECT all{0, 0, platform::kScreenWidth, platform::kScreenHeight};
    platform::Screen::Get().CopyShown(all, shown.data(), platform::kScreenWidth);
    benchmark::DoNotOptimize(shown.data());
}

void BM_MenuFrame(benchmark::State& state)
{
    MenuFrame& menu = Menu();
    if (!menu.Ready()) {
        state.SkipWithError("no unit or no EGL");
        return;
    }
    // The windows show the colour key everywhere: the menu's layer is seen.
    platform::Screen::Get().Fill(platform::kColorKey565);
    std::vector<std::uint16_t> shown(static_cast<std::size_t>(platform::kScreenWidth) * platform::kScreenHeight);
    const gate::GateButtonId modes[] = {gate::GateButtonId::Multimedia, gate::GateButtonId::Devices,
                                        gate::GateButtonId::Settings, gate::GateButtonId::Broadcasting};
    std::vector<std::uint16_t> copy(shown.size());
    double referenceSeconds = 0, copySeconds = 0, frameSeconds = 0;
    long frames = 0;
    for (auto _ : state) {
        // Reference: one frame's pixels copied.
        auto copyStart = Clock::now();
        std::memcpy(copy.data(), shown.data(), shown.size() * sizeof(std::uint16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        copySeconds += std::chrono::duration<double>(Clock::now() - copyStart).count();

        // Reference: an empty frame read back and composed.
        auto start = Clock::now();
        {
            auto lock = gate::GateGL::Lock();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gate::GateEgl::Swap();
        }
        Compose(shown);
        referenceSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        // The menu's frame, as a touch on a main button left it.
        if (frames % 20 == 0)
            menu.scene->Press(modes[(frames / 20) % 4], TRUE);
        ++frames;
        start = Clock::now();
        {
            auto lock = gate::GateGL::Lock();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glLoadIdentity();
            menu.scene->Render();
            gate::GateEgl::Swap();
        }
        Compose(shown);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        frameSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    platform::Screen::Get().RemoveVideoPlane(platform::kGateLayerPlane);
    state.counters["ref_ms"] = referenceSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_ref"] = referenceSeconds > 0 ? frameSeconds / referenceSeconds : 0;
    state.counters["copy_ms"] = copySeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_copy"] = copySeconds > 0 ? frameSeconds / copySeconds : 0;
}

} // namespace

BENCHMARK(BM_MenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
