// A keystroke of the Bluetooth name search over 5,000 contacts: the search
// text of the field searched in the phonebook, the result rows made and the
// list and position brought up to date, for the first keystroke of a name
// (one initial consonant: many results) and a later one (a syllable and an
// initial: few). References in the same run: a plain linear scan of the
// same names for the syllable, and one full repaint of the page.
// Goal: a keystroke takes at most 5 ms to the result list.
#include "BenchFrame.h"
#include "Lib_cpp/controls/TextEdit.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothNameSearch.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using devices::BtNode;

constexpr int kViewId = 12250;
constexpr int kContacts = 5000;
constexpr char16_t kSurnames[] = u"김이박최정강조윤장임한오서신권황안송류홍";
constexpr int kSurnameCount = 20;

class TreeBridge : public devices::IxDeviceBridge {
public:
    TreeBridge(IxNotifyTarget* target, CDataNode* root) : IxDeviceBridge(target), m_root(root) {}
    CDataNode* GetRoot() override { return m_root; }
    int GetInfo(int id, LPARAM, LPARAM) override { return id == 2 ? 4 : 0; }

private:
    CDataNode* m_root;
};

CDataNode* Add(CDataNode* parent, BtNode kind, const std::u16string& name)
{
    auto* node = new CDataNode(static_cast<int>(kind), name.c_str(), static_cast<DWORD>(name.size()));
    parent->AddChild(node);
    return node;
}

// A Korean name of three syllables: a surname and two syllables that vary.
std::u16string Name(int i)
{
    std::u16string name(1, kSurnames[i % kSurnameCount]);
    name += static_cast<char16_t>(u'가' + (i * 37) % 11172);
    name += static_cast<char16_t>(u'가' + (i * 101 + 7) % 11172);
    return name;
}

struct NameSearch {
    BenchFrame bench;
    std::unique_ptr<CDataNode> root;
    std::vector<std::u16string> names;
    CBluetoothModel* model = nullptr;
    CBluetoothNameSearch* page = nullptr;
    NameSearch()
    {
        if (!bench.Ready())
            return;
        root = std::make_unique<CDataNode>(static_cast<int>(BtNode::Root), u"BTRoot");
        CDataNode* contacts = Add(root.get(), BtNode::Phonebook, u"BTPhonebook");
        Add(root.get(), BtNode::Search, u"BTSearch");
        for (int i = 0; i < kContacts; ++i) {
            names.push_back(Name(i));
            CDataNode* contact = Add(contacts, BtNode::Contact, names.back());
            Add(contact, BtNode::Mobile, u"010-555-" + std::u16string(1, u'0' + i % 10));
            Add(contact, BtNode::Home, u"");
            Add(contact, BtNode::Work, u"");
        }
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        model = new CBluetoothModel(new IxFinalThread<TreeBridge>(target, root.get()), DEVNO_BLUETOOTH);
        target->Release();
        page = new CBluetoothNameSearch(model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        page->Create(&params);
        bench.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
        IxGetKernel()->DrainQueue();
        UpdateWindow(bench.hwnd);
    }
    ~NameSearch()
    {
        if (page)
            bench.frame->PopLayer(kViewId);
        if (model)
            model->Release();
    }
    void Type(std::u16string_view text)
    {
        if (auto* field = dynamic_cast<IxTextEdit*>(page->FindChildDeep(BTSR_NAMEFIELD)))
            field->SetText(text.data(), static_cast<int>(text.size()));
    }
};

void Keystroke(benchmark::State& state, std::u16string_view text)
{
    NameSearch search;
    if (!search.page) {
        state.SkipWithError("no frame window");
        return;
    }
    search.Type(text);
    for (auto _ : state)
        search.page->Search();
    state.counters["results"] = static_cast<double>(search.page->GetListNode()->GetChildCount());
}

void BM_NameSearchFirstKeystroke(benchmark::State& state)
{
    Keystroke(state, u"ㄱ");
}
BENCHMARK(BM_NameSearchFirstKeystroke)->Unit(benchmark::kMillisecond);

void BM_NameSearchLaterKeystroke(benchmark::State& state)
{
    Keystroke(state, u"김ㄱ");
}
BENCHMARK(BM_NameSearchLaterKeystroke)->Unit(benchmark::kMillisecond);

// Reference: the same names scanned for a syllable, nothing made.
void BM_NameScanReference(benchmark::State& state)
{
    NameSearch search;
    for (auto _ : state) {
        int found = 0;
        for (const std::u16string& name : search.names)
            found += name.find(u'김') != std::u16string::npos;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NameScanReference)->Unit(benchmark::kMillisecond);

// Reference: the page painted whole.
void BM_NameSearchPageRepaint(benchmark::State& state)
{
    NameSearch search;
    if (!search.page) {
        state.SkipWithError("no frame window");
        return;
    }
    search.Type(u"ㄱ");
    search.page->Search();
    for (auto _ : state)
        search.bench.Repaint();
}
BENCHMARK(BM_NameSearchPageRepaint)->Unit(benchmark::kMillisecond);

} // namespace
