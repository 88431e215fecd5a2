// The memory one device-source model costs with a browse tree of 1,000
// entries (one list of 1,000 named entries under a root, the target set in
// it), against the same trees alone in the same run. Many are made at once
// so that the resident size measures them, not the page the allocator had
// free. Counters: "rss_kb" the resident memory one model with its tree
// adds, "tree_kb" the reference (one tree alone), "model_kb" the difference:
// what the model adds over the tree its bridge holds anyway; "model_bytes"
// the model object itself.
#include "Lib_cpp/core/String.h"
#include "Source/devices/BrowseTree.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/models/AuxModel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 1000;
constexpr int kCopies = 200;

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A node as a bridge keeps it: a name and its children.
struct BenchNode {
    IxString name;
    std::vector<BenchNode*> children;
    ~BenchNode()
    {
        for (BenchNode* child : children)
            delete child;
    }
};

CDataNode* AsNode(BenchNode* node)
{
    return reinterpret_cast<CDataNode*>(node);
}
BenchNode* AsBench(CDataNode* node)
{
    return reinterpret_cast<BenchNode*>(node);
}

BenchNode* MakeTree()
{
    auto* root = new BenchNode;
    root->name.Assign(u"Root");
    auto* list = new BenchNode;
    list->name.Assign(u"All songs");
    root->children.push_back(list);
    for (int i = 0; i < kEntries; ++i) {
        auto* entry = new BenchNode;
        const std::string text = "Track number " + std::to_string(i);
        std::u16string wide(text.begin(), text.end());
        entry->name.Assign(reinterpret_cast<LPCWSTR>(wide.c_str()));
        list->children.push_back(entry);
    }
    return root;
}

class BenchTree : public devices::IxBrowseTree {
public:
    int EntryCount(CDataNode* node) const override { return static_cast<int>(AsBench(node)->children.size()); }
    BOOL IsComplete(CDataNode*) const override { return TRUE; }
    // The list of songs: the node whose children are entries.
    BOOL IsPlayableList(CDataNode* node) const override
    {
        const BenchNode* n = AsBench(node);
        return !n->children.empty() && n->children[0]->children.empty();
    }
    BOOL NodeName(CDataNode* node, IxString& name) const override
    {
        name = AsBench(node)->name;
        return TRUE;
    }
    BOOL EntryName(CDataNode* node, int index, IxString& name) const override
    {
        name = AsBench(node)->children[static_cast<size_t>(index)]->name;
        return TRUE;
    }
    int Children(CDataNode* node, IxArray<CDataNode*>* out) const override
    {
        for (BenchNode* child : AsBench(node)->children)
            out->Add(AsNode(child));
        return static_cast<int>(AsBench(node)->children.size());
    }
    void DeleteRoot(CDataNode* root) override { delete AsBench(root); }
};

class BenchBridge : public devices::IxDeviceBridge {
public:
    BenchBridge() : IxDeviceBridge(nullptr) {}
    CDataNode* GetRoot() override { return AsNode(MakeTree()); }
};

class BenchModel : public AuxModel {
public:
    BenchModel() : AuxModel(8052, new IxFinalThread<BenchBridge>(), 30, new BenchTree) {}
};

void BM_AuxModelWithThousandEntryTree(benchmark::State& state)
{
    long treeKb = 0, modelKb = 0;
    for (auto _ : state) {
        // Both sets stay alive until both are measured: memory freed by one
        // would be taken again by the other and not show.
        long before = ResidentKb();
        std::vector<std::unique_ptr<BenchNode>> trees;
        for (int i = 0; i < kCopies; ++i)
            trees.emplace_back(MakeTree());
        benchmark::ClobberMemory();
        treeKb = (ResidentKb() - before) / kCopies;
        before = ResidentKb();
        std::vector<BenchModel*> models;
        for (int i = 0; i < kCopies; ++i) {
            auto* model = new BenchModel;
            CDataNode* list = AsNode(AsBench(model->GetRoot())->children[0]);
            model->SelectTarget(list, kEntries - 1, FALSE);
            models.push_back(model);
        }
        benchmark::ClobberMemory();
        modelKb = (ResidentKb() - before) / kCopies;
        for (BenchModel* model : models)
            model->Release();
    }
    state.counters["rss_kb"] = static_cast<double>(modelKb);
    state.counters["tree_kb"] = static_cast<double>(treeKb);
    state.counters["model_kb"] = static_cast<double>(modelKb - treeKb);
    state.counters["model_bytes"] = static_cast<double>(sizeof(BenchModel));
}
// One pass: a second would reuse the memory the first gave back.
BENCHMARK(BM_AuxModelWithThousandEntryTree)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
