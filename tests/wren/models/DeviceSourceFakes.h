// What the device-source model tests share: a scripted device bridge that
// logs every call the model makes and posts the reports a test tells it to
// (through its notify target, as a real bridge's worker does), a browse
// tree of test nodes, and a device-source model that opens its settings and
// logs its saves.
#pragma once

#include "Lib_cpp/core/Notify.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/models/AuxModel.h"
#include "tests/wren/models/ModelFixture.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace modeltest {

// A node of the test tree. CDataNode stays an opaque type to the model; the
// tree below hands these out under that name.
struct TestNode {
    std::u16string name;
    bool playable = false; // a list of playable entries
    // IsComplete reads this: a node left at -1 never counts as complete, however many children it
    // holds.
    int expected = -1;     // entries the device has; -1 not known yet
    // Owns the subtree; AsNode hands out raw pointers into it, which stay valid only while the
    // owning node lives.
    std::vector<std::unique_ptr<TestNode>> children;

    // Appends a child and returns a raw pointer to it; the pointer survives later appends because
    // only the unique_ptr moves when the vector grows, not the node.
    TestNode* Add(const std::u16string& childName, bool list = false)
    {
        children.push_back(std::make_unique<TestNode>());
        children.back()->name = childName;
        children.back()->playable = list;
        return children.back().get();
    }
    // Adds n entries named "<prefix><i>".
    void Fill(int n, const std::u16string& prefix)
    {
        for (int i = 0; i < n; ++i) {
            std::u16string entry = prefix;
            // Each entry is numbered by the child count at the moment it is added, not by i: a
            // node already holding 2 children given Fill(3, u"t") gains t2, t3 and t4. Each ASCII
            // digit is widened to one char16_t.
            for (char c : std::to_string(children.size()))
                entry += static_cast<char16_t>(c);
            Add(entry);
        }
    }
};

inline CDataNode* AsNode(TestNode* node)
{
    // Only a pointer cast: the model never reads through CDataNode, and AsTest applied to the
    // result gives back the same TestNode.
    return reinterpret_cast<CDataNode*>(node);
}
inline TestNode* AsTest(CDataNode* node)
{
    return reinterpret_cast<TestNode*>(node);
}

// Answers every browse query from the TestNode fields; deleted, when given, counts the roots
// passed to DeleteRoot.
class TestTree : public devices::IxBrowseTree {
public:
    explicit TestTree(int* deleted = nullptr) : deleted(deleted) {}
    // EntryCount, IsComplete, EntryName and Children read through node without a null check, so
    // they need a real node; IsPlayableList and NodeName answer FALSE for null.
    int EntryCount(CDataNode* node) const override { return static_cast<int>(AsTest(node)->children.size()); }
    BOOL IsComplete(CDataNode* node) const override
    {
        const TestNode* n = AsTest(node);
        // Example: expected 3 with 2 children is FALSE and with 3 or more TRUE; expected 0 is TRUE
        // even for an empty node.
        return n->expected >= 0 && static_cast<int>(n->children.size()) >= n->expected;
    }
    BOOL IsPlayableList(CDataNode* node) const override { return node && AsTest(node)->playable; }
    BOOL NodeName(CDataNode* node, IxString& name) const override
    {
        return node && name.Assign(reinterpret_cast<LPCWSTR>(AsTest(node)->name.c_str()));
    }
    BOOL EntryName(CDataNode* node, int index, IxString& name) const override
    {
        const TestNode* n = AsTest(node);
        // Indexes outside 0 to size-1 answer FALSE and leave name untouched.
        if (index < 0 || index >= static_cast<int>(n->children.size()))
            return FALSE;
        return name.Assign(reinterpret_cast<LPCWSTR>(n->children[static_cast<size_t>(index)]->name.c_str()));
    }
    int Children(CDataNode* node, IxArray<CDataNode*>* out) const override
    {
        // Appends to out without clearing it first; the return is the node's own child count, not
        // out's size.
        for (auto& child : AsTest(node)->children)
            out->Add(AsNode(child.get()));
        return static_cast<int>(AsTest(node)->children.size());
    }
    void DeleteRoot(CDataNode* root) override
    {
        // Counts before deleting, so a test can see that a root was freed. The root must be a
        // TestNode released from ownership, as FakeBridge::GetRoot does; deleting it frees its
        // whole subtree through the children's unique_ptrs.
        if (deleted)
            ++*deleted;
        delete AsTest(root);
    }

    int* deleted;
};

// Each override logs its call into log and answers either a fixed value or the next scripted
// answer of its operation; the public fields below let a test set what the queries return.
class FakeBridge : public devices::IxDeviceBridge {
public:
    FakeBridge(IxNotifyTarget* target, Log* log) : IxDeviceBridge(target), log(log) {}

    int Connect(LPARAM first, LPARAM) override
    {
        log->push_back(first ? "Connect window" : "Connect 0");
        return Answer("Connect", 1);
    }
    int Initialize(DWORD first, DWORD) override
    {
        log->push_back(first ? "Initialize window" : "Initialize 0");
        return Answer("Initialize", 1);
    }
    void Cleanup(DWORD, DWORD) override { log->push_back("Cleanup"); }
    int GetInfo(int id, LPARAM first, LPARAM) override
    {
        log->push_back(Say("GetInfo ", id) + " " + N(first));
        // An odd id stores its first argument as the answer for the even id below it: GetInfo(5,
        // 42) sets info[4] to 42, so a later GetInfo(4, 0) returns 42. An id with nothing stored
        // answers 0; a negative odd id stores nothing, since its remainder is -1.
        if (id % 2 == 1)
            info[id - 1] = static_cast<int>(first);
        return info.count(id) ? info[id] : 0;
    }
    void Activate(BOOL on) override { log->push_back(Say("Activate ", on)); }
    CDataNode* GetRoot() override
    {
        // Roots are handed out in the order they were queued, each only once, and ownership passes
        // to the caller; an empty queue answers null.
        if (roots.empty())
            return nullptr;
        CDataNode* root = AsNode(roots.front().release());
        roots.pop_front();
        return root;
    }
    int Request(CDataNode* node, int flags) override
    {
        log->push_back("Request " + Name(node) + " " + N(flags));
        return 1;
    }
    // Ignores its argument and answers whatever taken points to, null included.
    CDataNode* TakeRequest(CDataNode*) override { return AsNode(taken); }
    void CancelScan() override { log->push_back("CancelScan"); }
    int Play(CDataNode* node, int index, int start) override
    {
        log->push_back("Play " + Name(node) + " " + N(index) + " " + N(start));
        return Answer("Play", 1);
    }
    int Pause() override
    {
        log->push_back("Pause");
        return Answer("Pause", 1);
    }
    int Stop() override
    {
        log->push_back("Stop");
        return Answer("Stop", 1);
    }
    int HideVideo(int flag) override
    {
        log->push_back(Say("HideVideo ", flag));
        return 0;
    }
    int SetOperation(int operation, LPARAM parameter) override
    {
        // The log line carries the current time from platform::NowMs, so a test can check when an
        // operation was sent; scripted answers are keyed by the operation number, as in
        // "SetOperation 3".
        log->push_back(Say("SetOperation ", operation) + " " + N(parameter) + " at " + N(platform::NowMs()));
        return Answer("SetOperation " + N(operation), 1);
    }
    // Answers length without logging.
    int QueryLength(int, LPARAM) override { return length; }
    int Seek(int seconds) override
    {
        log->push_back(Say("Seek ", seconds));
        return 1;
    }
    int SetLevel(int level) override
    {
        log->push_back(Say("SetLevel ", level));
        return 1;
    }
    int GetPlayingTarget(CDataNode*, CDataNode** node, int* index) override
    {
        // With nothing playing it answers 0 and leaves both outputs as they were.
        if (!playing)
            return 0;
        *node = AsNode(playing);
        *index = playingIndex;
        return 1;
    }
    int GetTargetInfo(int code, devices::XxTargetInfo* out) override
    {
        // Answers 0 without logging unless hasInfo is set.
        if (!hasInfo)
            return 0;
        log->push_back(Say("GetTargetInfo ", code));
        // An empty title leaves out->name as the caller had it; the four numbers are always
        // copied.
        if (!title.empty())
            out->name.Assign(reinterpret_cast<LPCWSTR>(title.c_str()));
        out->total = target.total;
        out->elapsed = target.elapsed;
        out->trackCount = target.trackCount;
        out->trackNumber = target.trackNumber;
        return 1;
    }
    int SetVideo(const devices::XxVideoPlacement& p) override
    {
        log->push_back(Say("SetVideo ", p.mode) + " " + N(p.hideA) + " " + N(p.hideB) + " " + N(p.planeState) + " "
                       + N(p.layout) + " " + N(p.x) + " " + N(p.y) + " " + N(p.width) + " " + N(p.height));
        return 1;
    }

    // Posts a report as the bridge's worker would.
    void Send(int event) { Report(static_cast<WORD>(event)); }
    void SendFailure(DWORD error)
    {
        // The error is stored before the report is posted, so a handler of the failure report
        // finds it set.
        m_dwError = error;
        Report(static_cast<WORD>(devices::BridgeReport::Failure));
    }
    void SetDeviceInfo(int value) { m_nDeviceInfo = value; }
    // The next answers of an operation, oldest first (then its default).
    void Script(const std::string& operation, std::vector<int> next)
    {
        // Appends to what is already queued, so two Script calls for one operation answer in call
        // order.
        for (int a : next)
            answers[operation].push_back(a);
    }

    Log* log;
    std::map<std::string, std::deque<int>> answers;
    std::map<int, int> info; // GetInfo's answers by id
    // Owned here until GetRoot hands each one out.
    std::deque<std::unique_ptr<TestNode>> roots;
    // Not owned: points into a tree held elsewhere.
    TestNode* taken = nullptr;
    TestNode* playing = nullptr;
    int playingIndex = 0;
    int length = 0;
    bool hasInfo = false;
    std::u16string title;
    struct {
        // elapsed, trackCount and trackNumber start at -1; total starts at 0.
        int total = 0, elapsed = -1, trackCount = -1, trackNumber = -1;
    } target;

private:
    static std::string Name(CDataNode* node)
    {
        // Null logs as "-"; each char16_t is narrowed to one char, so only ASCII names log as
        // written.
        if (!node)
            return "-";
        std::string out;
        for (char16_t c : AsTest(node)->name)
            out += static_cast<char>(c);
        return out;
    }
    int Answer(const std::string& operation, int fallback)
    {
        auto it = answers.find(operation);
        // An operation with no queue, or an empty one, answers fallback: after Script("Play", {0})
        // the first Play answers 0 and every later one 1.
        if (it == answers.end() || it->second.empty())
            return fallback;
        const int a = it->second.front();
        it->second.pop_front();
        return a;
    }
};

using FakeBridgeObject = IxFinalThread<FakeBridge>;

// Makes a fake bridge over a notify target of the device family, as the
// get-or-create functions do.
inline FakeBridgeObject* MakeFakeBridge(Log* log)
{
    auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
    auto* bridge = new FakeBridgeObject(target, log);
    // The function drops its own reference once the bridge is built over the target and keeps none
    // itself.
    target->Release();
    return bridge;
}

// A device-source model whose settings the test sets, and whose saves and
// level calls are logged.
class TestAuxModel : public AuxModel {
public:
    // Every such model takes MODELID_DVD, whatever device number it is given.
    TestAuxModel(FakeBridgeObject* bridge, int device, devices::IxBrowseTree* tree, Log* log)
        : AuxModel(MODELID_DVD, bridge, device, tree), log(log)
    {
    }
    using AuxModel::SetIntervals;
    using AuxModel::SetOptions;
    // Logs in place of saving, as "save <reason> <resumeState>"; loading logs "load" and sets
    // nothing.
    void SaveLastStatus(int reason, int resumeState) override
    {
        log->push_back(Say("save ", reason) + " " + N(resumeState));
    }
    void LoadLastStatus() override { log->push_back("load"); }

    Log* log;
};

} // namespace modeltest
