// What the Bluetooth screen tests share: a frame window that is the
// application's main window, the manual clock, the unit's pictures and
// fonts, and a Bluetooth model over a fake bridge that answers status words
// from a table, takes or refuses entries and operations, and logs them
// ("play 010", "op 99", "op 103:65551"); the data tree holds a registered
// phone, the call list and a phonebook.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/ElementCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/screens/bluetooth/BluetoothScreenCodes.h"
#include "Source/ui/BluetoothCodes.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/BluetoothUiFixture.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace btscreentest {

using devices::BtNode;

inline std::string Narrow(const IxString& text)
{
    std::string out;
    for (const char16_t* p = text.Text(); p && *p; ++p)
        out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    return out;
}

class FakeBridge : public devices::IxDeviceBridge {
public:
    FakeBridge(IxNotifyTarget* target, std::map<int, int>* info, std::vector<std::string>* log, std::set<int>* refused,
               CDataNode* root)
        : IxDeviceBridge(target), m_info(info), m_log(log), m_refused(refused), m_root(root)
    {
    }
    int GetInfo(int id, LPARAM, LPARAM) override
    {
        const auto it = m_info->find(id);
        return it == m_info->end() ? 0 : it->second;
    }
    CDataNode* GetRoot() override { return m_root; }
    int Play(CDataNode* node, int, int) override
    {
        m_log->push_back("play " + Narrow(node ? node->GetName() : IxString()));
        return m_refused->count(0) ? 0 : -1;
    }
    int SetOperation(int operation, LPARAM value) override
    {
        std::string line = "op " + std::to_string(operation);
        if (value != 0)
            line += ":" + std::to_string(value);
        m_log->push_back(line);
        return m_refused->count(operation) ? 0 : -1;
    }

private:
    std::map<int, int>* m_info;
    std::vector<std::string>* m_log;
    std::set<int>* m_refused;
    CDataNode* m_root;
};
using FakeBridgeObject = IxFinalThread<FakeBridge>;

class BluetoothScreenTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        CopyPictures();
        PopupFrameTest::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        BuildTree();
        info[BTV_SUMMARY] = BTSUM_HANDSFREE;
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        auto* bridge = new FakeBridgeObject(target, &info, &log, &refused, root.get());
        target->Release();
        model = new CBluetoothModel(bridge, DEVNO_BLUETOOTH);
        Repaint();
    }
    void TearDown() override
    {
        for (int layer : {kScreenId, int(BTL_NOMODEINCALL), int(BTL_NOAUDIOINCALL)}) {
            while (frame->IsLayerShown(layer))
                frame->PopLayer(layer);
        }
        Pump();
        if (model)
            model->Release();
        model = nullptr;
        ReleaseCapture();
        frametest::CloseFrameWindow(hwnd, bttest::BtApp::kFrameClass);
        root.reset();
    }
    void CopyPictures() { unitpictures::Put(unit.Root(), {"Bluetooth", "Multi media", "Basic"}); }
    static CDataNode* Add(CDataNode* parent, BtNode kind, const char16_t* name)
    {
        return bttest::AddNode(parent, kind, name);
    }
    void BuildTree()
    {
        root = std::make_unique<CDataNode>(static_cast<int>(BtNode::Root), u"BTRoot");
        CDataNode* devices = Add(root.get(), BtNode::Devices, u"BTDevice");
        Add(Add(devices, BtNode::Device, u"Galaxy"), BtNode::Address, u"00:11:22:33:44:55");
        calls = Add(root.get(), BtNode::CallList, u"BTCallList");
        phonebook = Add(root.get(), BtNode::Phonebook, u"BTPhonebook");
        AddContact(u"김철수", u"010-1234-5678", u"02-555-0100");
        AddContact(u"이영희", u"010-9876", u"");
        Add(root.get(), BtNode::Search, u"BTSearch");
    }
    void AddContact(const char16_t* name, const char16_t* mobile, const char16_t* home)
    {
        CDataNode* contact = Add(phonebook, BtNode::Contact, name);
        Add(contact, BtNode::Mobile, mobile);
        Add(contact, BtNode::Home, home);
        Add(contact, BtNode::Work, u"");
    }
    // A call from (or to) the number is the newest of the call list.
    void NewestCall(const char16_t* number)
    {
        calls->AddChildFront(new CDataNode(static_cast<int>(BtNode::Received), number));
    }
    // Shows the element as the screen layer, painted once; what the bridge
    // was sent by then is forgotten unless keepSent.
    void ShowScreen(IxElement* element, bool keepSent = false)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kScreenId, 0);
        element->Create(&params);
        ASSERT_TRUE(frame->PushLayer(element, nullptr, IXLAYER_SCREEN));
        Settle();
        Repaint();
        Settle();
        if (!keepSent)
            log.clear();
    }
    // The model tells its views about a bridge event.
    void ModelNotice(int code)
    {
        PushGlobalAction(MODELID_BLUETOOTH, code, 0);
        Settle();
    }
    void Tap(int x, int y)
    {
        Down(x, y);
        Up(x, y);
        Settle();
        Pump();
        Settle();
    }
    // A key as the shell delivers it.
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }
    std::vector<std::string> Sent()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    static std::u16string Text(IxElement* view, int id)
    {
        IxString text;
        QueryChild(view, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    static bool Shown(IxElement* view, int id) { return ChildLacksFlags(view, id, IXF_HIDDEN) != FALSE; }

    static constexpr int kScreenId = FID_BLUETOOTH;
    bttest::BtApp app;
    TempUnit unit{"wren-bluetooth-screens"};
    std::unique_ptr<CDataNode> root;
    CDataNode* calls = nullptr;
    CDataNode* phonebook = nullptr;
    std::map<int, int> info;
    std::vector<std::string> log;
    std::set<int> refused; // operations refused (0: an entry to dial)
    CBluetoothModel* model = nullptr;
};

} // namespace btscreentest
