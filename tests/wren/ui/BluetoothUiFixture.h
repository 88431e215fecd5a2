// What the Bluetooth popup and list tests share: a frame window that is the
// application's main window (the call popup stands on a window of its own),
// the manual clock, the unit's pictures and fonts, and a Bluetooth model
// over a scripted bridge that answers status words from a table, logs the
// operations asked of it and gives a data tree the test builds: a phone
// registered, the call list and a phonebook.
#pragma once

#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ModelCodes.h"
#include "Source/devices/DataNode.h"
#include "Source/devices/DeviceBridge.h"
#include "Source/devices/bluetooth/BtDataTree.h"
#include "Source/models/BluetoothModel.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/FrameScreenshot.h"
#include "tests/common/TempUnit.h"
#include "tests/wren/ui/PopupFixture.h"

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace bttest {

using devices::BtNode;

class ScriptedBridge : public devices::IxDeviceBridge {
public:
    ScriptedBridge(IxNotifyTarget* target, std::map<int, int>* info, std::vector<int>* operations, CDataNode* root)
        : IxDeviceBridge(target), m_info(info), m_operations(operations), m_root(root)
    {
    }
    int GetInfo(int id, LPARAM, LPARAM) override
    {
        const auto it = m_info->find(id);
        return it == m_info->end() ? 0 : it->second;
    }
    CDataNode* GetRoot() override { return m_root; }
    int SetOperation(int operation, LPARAM) override
    {
        m_operations->push_back(operation);
        return -1; // taken; the outcome comes as an event
    }

private:
    std::map<int, int>* m_info;
    std::vector<int>* m_operations;
    CDataNode* m_root;
};
using ScriptedBridgeObject = IxFinalThread<ScriptedBridge>;

// A node of the Bluetooth tree added under the parent.
inline CDataNode* AddNode(CDataNode* parent, BtNode kind, const char16_t* name)
{
    auto* node = new CDataNode(static_cast<int>(kind), name);
    parent->AddChild(node);
    return node;
}

// Makes the frame window the application's main window.
class BtApp : public IxApp {
public:
    BtApp() : IxApp(kFrameClass) {}
    HWND InitInstance() override { return nullptr; }
    static constexpr LPCWSTR kFrameClass = u"FrameWindowTestClass";
};

class BluetoothUiTest : public popuptest::PopupFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(unit.IsOpen());
        CopyPictures();
        PopupFrameTest::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        BuildTree();
        heard = std::make_unique<frametest::ActionListener>(popuptest::kPopupId);
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        auto* bridge = new ScriptedBridgeObject(target, &info, &operations, root.get());
        target->Release();
        model = new CBluetoothModel(bridge, DEVNO_BLUETOOTH);
        Repaint();
    }
    void TearDown() override
    {
        while (frame->IsLayerShown(popuptest::kPopupId))
            frame->PopLayer(popuptest::kPopupId);
        Pump();
        heard.reset();
        if (model)
            model->Release();
        model = nullptr;
        ReleaseCapture();
        frametest::CloseFrameWindow(hwnd, BtApp::kFrameClass);
        root.reset();
    }
    // The pictures of the Bluetooth folder and the list rows, as the build
    // drew them.
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* folder : {"Bluetooth", "Multi media"}) {
            fs::create_directories(to / folder);
            for (const auto& file : fs::directory_iterator(from / folder))
                fs::copy_file(file.path(), to / folder / file.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    static CDataNode* Add(CDataNode* parent, BtNode kind, const char16_t* name) { return AddNode(parent, kind, name); }
    void BuildTree()
    {
        root = std::make_unique<CDataNode>(static_cast<int>(BtNode::Root), u"BTRoot");
        devicesNode = Add(root.get(), BtNode::Devices, u"BTDevice");
        Add(Add(devicesNode, BtNode::Device, u"Galaxy S"), BtNode::Address, u"00:11:22:33:44:55");
        phone = Add(devicesNode, BtNode::Device, u"운전자 폰");
        Add(phone, BtNode::Address, u"66:77:88:99:AA:BB");
        calls = Add(root.get(), BtNode::CallList, u"BTCallList");
        phonebook = Add(root.get(), BtNode::Phonebook, u"BTPhonebook");
        AddContact(u"김철수", u"", u"02-555-0100", u"");
        AddContact(u"이영희", u"", u"", u"031-700-1234");
        AddContact(u"이름만", u"", u"", u"");
        AddContact(u"홍길동", u"010-1234-5678", u"02-777-8888", u"");
        Add(root.get(), BtNode::Search, u"BTSearch");
    }
    void AddContact(const char16_t* name, const char16_t* mobile, const char16_t* home, const char16_t* work)
    {
        CDataNode* contact = Add(phonebook, BtNode::Contact, name);
        Add(contact, BtNode::Mobile, mobile);
        Add(contact, BtNode::Home, home);
        Add(contact, BtNode::Work, work);
    }
    // A call from the number is the newest of the call list.
    void IncomingCall(const char16_t* number)
    {
        calls->AddChildFront(new CDataNode(static_cast<int>(BtNode::Received), number));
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
    }
    static IxElement* Child(IxElement* view, int id)
    {
        return view->FindElement(IXFIND_ID, id, nullptr, nullptr, nullptr);
    }
    static bool Shown(IxElement* view, int id)
    {
        IxElement* child = Child(view, id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }

    BtApp app;
    TempUnit unit{"wren-bluetooth-ui"};
    std::unique_ptr<CDataNode> root;
    CDataNode* devicesNode = nullptr;
    CDataNode* phone = nullptr;
    CDataNode* calls = nullptr;
    CDataNode* phonebook = nullptr;
    std::map<int, int> info;
    std::vector<int> operations;
    CBluetoothModel* model = nullptr;
};

} // namespace bttest
