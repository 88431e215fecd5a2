// The DVD bridge's browse tree fed the deck's entry replies (folder walk,
// file entries, content, names: any parameters, whole frames) between the
// model's requests, takes and plays and the worker's rounds, on a manual
// clock: the parsers read only inside the frame, every node the bridge
// names is in the tree, and a folder never holds more entries than it
// expects.
#include "Source/devices/dvd/DvdBridge.h"
#include "fuzz/FuzzTarget.h"

#include "platform/base/Clock.h"
#include "platform/io/Device.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace devices;

namespace {

// Builds one deck frame: the deck's start byte, then LEN, which counts the group byte 0x0C, the
// command, the parameters and the trailing sum (two parameters give LEN 5 and a seven-byte frame).
std::vector<BYTE> BrowseFrame(BYTE command, const BYTE* parameters, std::size_t count)
{
    std::vector<BYTE> frame{kDvdFromDeck, static_cast<BYTE>(count + 3), 0x0C, command};
    frame.insert(frame.end(), parameters, parameters + count);
    BYTE sum = 0;
    // The sum starts at the group byte, skipping the start byte and LEN, and wraps modulo 256
    // through the BYTE cast.
    for (std::size_t i = 2; i < frame.size(); ++i)
        sum = static_cast<BYTE>(sum + frame[i]);
    frame.push_back(sum);
    return frame;
}

// The nodes of the tree, depth first.
void Collect(CDataNode* node, std::vector<DVDFolderNode*>& nodes)
{
    // Every node is taken as a folder node, so that the checks after each step can read Expected
    // and Received from all of them.
    nodes.push_back(static_cast<DVDFolderNode*>(node));
    for (CDataNode* child = node->FirstChild(); child; child = child->Next())
        Collect(child, nodes);
}

} // namespace

WREN_FUZZ_TARGET(DvdBrowseReplies)
{
    // Inputs over 8192 bytes are dropped, which bounds the length of each run.
    if (size > (1u << 13))
        return 0;
    // The parsers alone, over the input as one frame.
    if (size > 4) {
        DvdEntry entry;
        IxString name;
        ParseDvdFolderEntry(data, size, entry);
        ParseDvdFileEntry(data, size, entry);
        ParseDvdContent(data, size, entry);
        ParseDvdName(data, size, name);
        DvdFileKind(entry.name);
    }

    platform::ManualClock clock;
    auto driver = std::make_shared<platform::RecordingDevice>();
    platform::RegisterDevice(u"DVD9:", driver);
    {
        IxFinalThread<IxDVDBridge> bridge(nullptr, u"DVD9:");
        bridge.RunRoundsByCaller();
        std::unique_ptr<CDataNode> root(bridge.GetRoot());
        std::size_t at = 0;
        // Once the input runs out, next yields zeros instead of reading past the end, so a step
        // that draws several bytes still finishes.
        auto next = [&]() -> BYTE { return at < size ? data[at++] : 0; };
        std::vector<DVDFolderNode*> nodes;
        // The tree is collected again on every pick because any bridge call may change it; the
        // root is always in the list, so the modulo never divides by zero.
        auto pick = [&]() -> DVDFolderNode* {
            nodes.clear();
            Collect(root.get(), nodes);
            return nodes[next() % nodes.size()];
        };
        // Each round takes at least its tag byte, so the loop always ends.
        while (at < size) {
            const BYTE tag = next();
            switch (tag % 6) {
            case 0: { // an entry reply
                static constexpr BYTE kCommands[] = {0x50, 0x51, 0x59, 0x5A, 0x01, 0x23};
                const BYTE command = kCommands[next() % 6];
                // The parameter count is at most 39 and never more than the bytes left: a draw of
                // 45 gives 5, or 3 when only 3 bytes remain.
                const std::size_t count = std::min<std::size_t>(next() % 40, size - at);
                driver->AddReadData(BrowseFrame(command, data + at, count));
                at += count;
                const int read = bridge.ReceiveOnce();
                FUZZ_CHECK(read == command || read == -1);
                break;
            }
            case 1:
                bridge.Request(pick(), 0);
                break;
            case 2: {
                CDataNode* taken = bridge.TakeRequest(nullptr);
                nodes.clear();
                Collect(root.get(), nodes);
                FUZZ_CHECK(!taken || std::find(nodes.begin(), nodes.end(), taken) != nodes.end());
                break;
            }
            case 3:
                // A draw divisible by four plays with a null node; the signed byte is passed as
                // the second argument.
                bridge.Play(next() % 4 ? pick() : nullptr, static_cast<signed char>(next()), 0);
                break;
            case 4:
                // The clock moves forward 20 ticks per unit, so 0 to 5100 ticks, before the worker
                // runs once.
                clock.Advance(static_cast<std::uint64_t>(next()) * 20);
                bridge.Execute();
                break;
            default:
                switch (next() % 4) {
                case 0:
                    bridge.Initialize(0, 0);
                    break;
                case 1:
                    bridge.CancelScan();
                    break;
                case 2:
                    bridge.SetOperation(static_cast<int>(DvdOperation::Names), 0);
                    break;
                default:
                    bridge.SetCurrentNode(pick());
                    break;
                }
                break;
            }
            // After every step, any current node must still be in the tree, and no folder may hold
            // more entries than it expects.
            nodes.clear();
            Collect(root.get(), nodes);
            DVDFolderNode* current = bridge.Browse().CurrentNode();
            FUZZ_CHECK(!current || std::find(nodes.begin(), nodes.end(), current) != nodes.end());
            for (DVDFolderNode* node : nodes)
                FUZZ_CHECK(node->Expected() < 0 || node->Received() <= node->Expected());
            for (int index = 0; index < 8; ++index)
                FUZZ_CHECK(bridge.Name(index).Length() >= 0);
        }
        bridge.Cleanup(0, 0);
    }
    // Removing the device lets the next run register it again.
    platform::UnregisterDevice(u"DVD9:");
    return 0;
}
