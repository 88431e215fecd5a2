// A phonebook download of 5,000 contacts (Korean and Latin names, several
// numbers, quoted-printable lines): the bytes read from "COM3:" through the
// Bluetooth link and parsed into a sorted phonebook branch, pass by pass as
// the bridge does, against its reference, the same bytes read from the port
// alone. The module's side sends the stream in pieces of 32 KiB, one per
// pass; reads take what is there (no waiting on the port's time-outs), so
// the difference is the parsing. Goal: parsing adds at most 50 ms.
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/devices/bluetooth/ExDeviceBluetooth.h"
#include "Source/devices/bluetooth/PhonebookStream.h"
#include "platform/io/Serial.h"
#include "tests/common/VCardStream.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = 32 * 1024;

class StreamPeer : public platform::SerialPeer {};

const std::string& Stream()
{
    static const std::string stream = [] {
        vcardgen::Generator generator(2026);
        std::vector<vcardgen::Card> cards;
        return "\r\n" + generator.Stream(5000, &cards);
    }();
    return stream;
}

class Sink : public devices::IxPhonebookSink {
public:
    explicit Sink(devices::XxBluetoothTree& tree) : m_tree(tree) {}
    void OnContact(const devices::BtContact& contact) override { m_tree.AddContact(contact); }
    void OnFrame(const devices::BtReplyRecord&) override {}

private:
    devices::XxBluetoothTree& m_tree;
};

// One download: every piece sent, read and (when parsing) parsed.
void Download(StreamPeer& peer, devices::XxExDeviceBluetooth& link, devices::XxBluetoothTree& tree, bool parse,
              benchmark::State& state)
{
    const std::string& stream = Stream();
    tree.ClearPhonebook();
    devices::XxPhonebookStream parser;
    std::vector<BYTE> readOnly;
    Sink sink(tree);
    for (std::size_t at = 0; at < stream.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, stream.size() - at);
        peer.Send(reinterpret_cast<const BYTE*>(stream.data() + at), n);
        link.Receive();
        if (parse) {
            link.TakeReceived(parser.Buffer());
            parser.Parse(sink);
        } else {
            readOnly.clear();
            link.TakeReceived(&readOnly);
        }
    }
    if (parse && tree.Phonebook()->GetChildCount() != 5000)
        state.SkipWithError("the phonebook did not fill");
    benchmark::DoNotOptimize(readOnly.data());
}

void Run(benchmark::State& state, bool parse)
{
    auto peer = std::make_shared<StreamPeer>();
    platform::RegisterSerialPeer(u"COM3:", peer);
    {
        devices::XxExDeviceBluetooth link;
        if (!link.Open(u"COM3:") || !link.SetTimeouts(-2, 0)) {
            state.SkipWithError("COM3: did not open");
        } else {
            devices::XxBluetoothTree tree;
            tree.DoLoadDatas();
            for (auto _ : state)
                Download(*peer, link, tree, parse, state);
        }
    }
    platform::RegisterSerialPeer(u"COM3:", nullptr);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Stream().size()));
}

void BM_PhonebookReadAndParse(benchmark::State& state)
{
    Run(state, true);
}

// Reference: the same bytes read from the port, not parsed.
void BM_PhonebookReadOnly(benchmark::State& state)
{
    Run(state, false);
}

} // namespace

BENCHMARK(BM_PhonebookReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhonebookReadAndParse)->Unit(benchmark::kMillisecond);
