// The Bluetooth phonebook page over 5,000 contacts: the page made, shown and
// painted for the first time (its list built from the model's phonebook and
// the position counted), against its reference, a full repaint of the same
// page in the same run. Goal: opening takes under one frame (16 ms).
#include "BenchFrame.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothPhonebook.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using devices::BtNode;

constexpr int kViewId = 12190;
constexpr int kContacts = 5000;

// A bridge that gives the tree and answers a connected phone.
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
    auto* node = new CDataNode(static_cast<int>(kind), name.c_str());
    parent->AddChild(node);
    return node;
}

struct Phonebook {
    BenchFrame bench;
    std::unique_ptr<CDataNode> root;
    CBluetoothModel* model = nullptr;
    Phonebook()
    {
        if (!bench.Ready())
            return;
        root = std::make_unique<CDataNode>(static_cast<int>(BtNode::Root), u"BTRoot");
        Add(root.get(), BtNode::CallList, u"BTCallList");
        CDataNode* contacts = Add(root.get(), BtNode::Phonebook, u"BTPhonebook");
        for (int i = 0; i < kContacts; ++i) {
            CDataNode* contact = Add(contacts, BtNode::Contact, u"연락처 " + std::u16string(1, u'가' + i % 400));
            Add(contact, BtNode::Mobile, u"010-" + std::u16string(1, u'0' + i % 10) + u"555-1234");
        }
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        model = new CBluetoothModel(new IxFinalThread<TreeBridge>(target, root.get()), DEVNO_BLUETOOTH);
        target->Release();
    }
    ~Phonebook()
    {
        if (model)
            model->Release();
    }
    void Open()
    {
        auto* page = new CBluetoothPBMain(model);
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        page->Create(&params);
        bench.frame->PushLayer(page, nullptr, IXLAYER_SCREEN);
        IxGetKernel()->DrainQueue();
        UpdateWindow(bench.hwnd);
    }
    void Close() { bench.frame->PopLayer(kViewId); }
};

void BM_PhonebookPageOpen(benchmark::State& state)
{
    Phonebook book;
    if (!book.model) {
        state.SkipWithError("no frame window");
        return;
    }
    for (auto _ : state) {
        book.Open();
        state.PauseTiming();
        book.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PhonebookPageOpen)->Unit(benchmark::kMillisecond);

// Reference: the same page painted whole.
void BM_PhonebookPageRepaint(benchmark::State& state)
{
    Phonebook book;
    if (!book.model) {
        state.SkipWithError("no frame window");
        return;
    }
    book.Open();
    for (auto _ : state)
        book.bench.Repaint();
    book.Close();
}
BENCHMARK(BM_PhonebookPageRepaint)->Unit(benchmark::kMillisecond);

} // namespace
