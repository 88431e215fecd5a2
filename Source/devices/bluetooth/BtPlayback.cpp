/*
 * Plays a recording through a player graph built over a media engine that the unit makes. Start
 * renders and runs a new graph and keeps it only once both have worked. Stop ends the graph and
 * drops it, and a held graph is what IsPlaying reports.
 */
#include "Source/devices/bluetooth/BtPlayback.h"

#include "Source/devices/bluetooth/BluetoothBridge.h"
#include "Source/devices/media/IxDSObject.h"

namespace devices {

namespace {

class PlaybackGraph : public IxDSObject {
public:
    explicit PlaybackGraph(std::unique_ptr<platform::media::MediaEngine> engine) : IxDSObject(nullptr)
    {
        SetEngine(std::move(engine));
    }
};

} // namespace

XxBtPlayback::XxBtPlayback(IxBluetoothUnit& unit) : m_unit(unit) {}

XxBtPlayback::~XxBtPlayback() = default;

bool XxBtPlayback::Start(const IxString& file)
{
    if (m_graph && !Stop())
        return false;
    if (file.IsEmpty())
        return false;
    // Until the move below, the graph lives in this local pointer, so any early return destroys it
    // and leaves m_graph null.
    auto graph = std::make_unique<PlaybackGraph>(m_unit.MakeMediaEngine());
    if (graph->RenderFile(file.Text(), nullptr, 0, 0) != IXDS_OK)
        return false;
    graph->Engine()->MuteEvents();
    const int length = graph->GetDuration();
    if (graph->Play(0) != IXDS_OK)
        return false;
    m_graph = std::move(graph);
    m_nLength = length;
    return true;
}

bool XxBtPlayback::Stop()
{
    if (!m_graph)
        return true;
    // A graph that fails to stop is kept, so a later Start refuses to replace it too.
    if (m_graph->Stop() != IXDS_OK)
        return false;
    m_graph.reset();
    m_nLength = 0;
    return true;
}

} // namespace devices
