// One frame of the 3D menu as its frame timer draws it, headless, by the
// software renderer on the calling thread alone: the scene rendered
// (background, sparkle, shadows, the flipping main button, labels, title, the
// row of sub-buttons flying in), copied into the screen's gate layer (what
// changed), and the part of the screen presented composed as shown, as a
// display backend takes it. The mode changes every 20 frames, so the flip and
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

#include <algorithm>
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

// What the screen presented since the last composition: a backend that
// shows the screen takes only that part.
class DirtyBackend final : public platform::ScreenBackend {
public:
    void Present(const std::uint16_t*, int, int, const RECT& dirty) override
    {
        if (dirty.left >= dirty.right || dirty.top >= dirty.bottom)
            return;
        if (m_dirty.left >= m_dirty.right) {
            m_dirty = dirty;
            return;
        }
        m_dirty = RECT{std::min(m_dirty.left, dirty.left), std::min(m_dirty.top, dirty.top),
                       std::max(m_dirty.right, dirty.right), std::max(m_dirty.bottom, dirty.bottom)};
    }
    bool PollInput(platform::InputEvent&) override { return false; }
    RECT Take()
    {
        const RECT dirty = m_dirty;
        m_dirty = RECT{0, 0, 0, 0};
        return dirty;
    }

private:
    RECT m_dirty{0, 0, 0, 0};
};

// The screen as a backend that shows it would take it: the presented part.
void Compose(DirtyBackend& backend, std::vector<std::uint16_t>& shown)
{
    const RECT dirty = backend.Take();
    if (dirty.left >= dirty.right)
        return;
    platform::Screen::Get().CopyShown(dirty, shown.data() + dirty.top * platform::kScreenWidth + dirty.left,
                                      platform::kScreenWidth);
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
    auto owned = std::make_unique<DirtyBackend>();
    DirtyBackend& backend = *owned;
    platform::Screen::Get().SetBackend(std::move(owned));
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
        Compose(backend, shown);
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
        Compose(backend, shown);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        frameSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    platform::Screen::Get().RemoveVideoPlane(platform::kGateLayerPlane);
    platform::Screen::Get().SetBackend(nullptr);
    state.counters["ref_ms"] = referenceSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_ref"] = referenceSeconds > 0 ? frameSeconds / referenceSeconds : 0;
    state.counters["copy_ms"] = copySeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["x_copy"] = copySeconds > 0 ? frameSeconds / copySeconds : 0;
}

} // namespace

BENCHMARK(BM_MenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
