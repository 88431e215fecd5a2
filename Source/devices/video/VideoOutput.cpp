/*
 * Owns at most one XxFilter graph through m_graph and runs the show/hide sequence on it, calling a
 * bridge's optional steps at fixed points. Show either moves a standing graph or builds one
 * through BringUp, then may switch the plane off. Hide may set the plane, then takes the graph
 * down. A failed bring-up and a successful take-down both reset m_graph, so its presence alone
 * tells whether a graph stands.
 */
#include "Source/devices/video/VideoOutput.h"

#include "Lib_cpp/core/Diag.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/video/XxFilter.h"

#include <new>
#include <type_traits>

namespace devices {

namespace {

constexpr DWORD kVideoOutputDone = static_cast<DWORD>(BridgeResult::Done);

// The layers a show names: the plane on, or off once placed (below and
// above the screen's other layers).
constexpr int kLayerBelow = -1;
constexpr int kLayerPlane = 0;
constexpr int kLayerAbove = 1;

// type_identity_t keeps the call's arguments out of deduction. Args then come from the
// std::function alone, so a literal such as false or a DWORD converts to the parameter type. An
// empty function is skipped.
template <typename... Args> void Step(const std::function<void(Args...)>& step, std::type_identity_t<Args>... args)
{
    if (step)
        step(args...);
}

} // namespace

XxVideoOutput::XxVideoOutput() = default;

XxVideoOutput::~XxVideoOutput() = default;

DWORD XxVideoOutput::Make()
{
    if (m_graph)
        return kVideoOutputDone;
    // nothrow new turns an allocation failure into a null pointer, which is answered as
    // OutOfMemory.
    m_graph.reset(new (std::nothrow) XxFilter());
    if (!m_graph) {
        IxRecordError(IXERR_NOMEMORY);
        return static_cast<DWORD>(BridgeResult::OutOfMemory);
    }
    return kVideoOutputDone;
}

DWORD XxVideoOutput::BringUp(BOOL planeOn, const XxVideoPlacement& where, const std::function<void()>& beforePlane)
{
    if (const DWORD made = Make(); made != kVideoOutputDone)
        return made;
    // A bring-up that fails lets go of all it made, so the next show builds
    // the graph again rather than moving a picture nobody shows.
    if (const DWORD result = m_graph->BringUp(planeOn, where.x, where.y, where.width, where.height, beforePlane);
        result != kVideoOutputDone) {
        m_graph.reset();
        return result;
    }
    return kVideoOutputDone;
}

void XxVideoOutput::SetPlane(BOOL on)
{
    if (m_graph)
        m_graph->SetPlane(on);
}

DWORD XxVideoOutput::TakeDown()
{
    if (!m_graph)
        return kVideoOutputDone;
    // A failed stop keeps the graph, so a later TakeDown or Release can still reach it.
    if (const DWORD result = m_graph->TakeDown(); result != kVideoOutputDone)
        return result;
    m_graph.reset();
    return kVideoOutputDone;
}

void XxVideoOutput::Release(bool stop)
{
    if (!m_graph)
        return;
    // The stop's result is ignored; the graph is destroyed and dropped either way.
    if (stop)
        m_graph->StopGraph();
    m_graph->Destroy();
    m_graph.reset();
}

DWORD XxVideoOutput::Capture(LPCWSTR file, DWORD width, DWORD height, DWORD extraWaitMs)
{
    if (!m_graph)
        return static_cast<DWORD>(BridgeResult::NotAvailable);
    return m_graph->Capture(file, width, height, extraWaitMs);
}

DWORD XxVideoOutput::Show(const XxVideoShow& show, const XxVideoSteps& steps)
{
    if (!show.on)
        return Hide(show, steps);
    const BOOL planeOn = show.layer == kLayerPlane && show.planeSwitch ? TRUE : FALSE;
    const XxVideoPlacement& where = show.where;
    if (m_graph) {
        if (planeOn) {
            Step(steps.planeOn, false);
            m_graph->SetPlane(TRUE);
        }
        m_graph->SetVideoRegion(FALSE, where.x, where.y, where.width, where.height);
        Step(steps.moved);
    } else {
        // The lambda holds steps by reference, which is enough because it runs inside BringUp
        // before this call returns; it reports planeOn with first set to true.
        const DWORD result = BringUp(planeOn, where, [&steps] { Step(steps.planeOn, true); });
        if (result != kVideoOutputDone) {
            Step(steps.bringUpFailed, result);
            return result;
        }
        Step(steps.broughtUp, planeOn);
    }
    // This runs after either branch, so a freshly brought-up graph for layer -1 or 1 also gets its
    // plane switched off once placed.
    if ((show.layer == kLayerBelow || show.layer == kLayerAbove) && show.planeSwitch) {
        Step(steps.planeOff);
        m_graph->SetPlane(FALSE);
    }
    return kVideoOutputDone;
}

DWORD XxVideoOutput::Hide(const XxVideoShow& show, const XxVideoSteps& steps)
{
    if (!m_graph)
        return kVideoOutputDone;
    // Any layer of -1 or more sets the plane, so a layer of 2 or higher also switches it off.
    if (show.layer >= kLayerBelow && show.planeSwitch) {
        const BOOL on = show.layer == kLayerPlane ? TRUE : FALSE;
        m_graph->SetPlane(on);
        Step(steps.hidePlaneSet, on);
    }
    Step(steps.stopping);
    // On a failed stop neither the reset nor takenDown happens, and the graph stays for the next
    // request.
    if (const DWORD result = m_graph->TakeDown(); result != kVideoOutputDone)
        return result;
    m_graph.reset();
    Step(steps.takenDown);
    return kVideoOutputDone;
}

} // namespace devices
