// What the tests of the DVD screen's disc pages share: the DVD model over a
// scripted bridge (status words from a table, the operations it is asked
// logged, its captures named), a listener of the clicks the pages queue,
// and the DVD screen shown on the page of a disc kind.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "platform/io/Device.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dvdtest {

using devices::DvdInfo;
using devices::DvdOperation;
using Command = std::pair<int, LPARAM>;

inline constexpr const char* kDvdFolders[] = {"DVD", "Basic", "Multi media", "etc"};

// Answers status words from a table and logs the operations it is asked.
class ScriptedDvdBridge : public devices::IxDVDBridge {
public:
    ScriptedDvdBridge(IxNotifyTarget* target, std::map<std::pair<int, int>, int>* status, std::vector<Command>* sent,
                      std::vector<std::u16string>* captures)
        : IxDVDBridge(target), m_status(status), m_sent(sent), m_captures(captures)
    {
    }
    int GetInfo(int id, LPARAM index, LPARAM) override
    {
        const auto it = m_status->find({id, static_cast<int>(index)});
        return it == m_status->end() ? 0 : it->second;
    }
    int SetOperation(int operation, LPARAM value) override
    {
        m_sent->push_back({operation, value});
        return -1; // taken; the outcome comes as a report
    }
    int Capture(LPCWSTR file, int) override
    {
        m_captures->push_back(file);
        return 1;
    }

private:
    std::map<std::pair<int, int>, int>* m_status;
    std::vector<Command>* m_sent;
    std::vector<std::u16string>* m_captures;
};
using ScriptedDvdBridgeObject = IxFinalThread<ScriptedDvdBridge>;

// Hears the clicks the page queues.
class Clicks : public IxReceiver {
public:
    explicit Clicks(std::initializer_list<int> codes)
    {
        int i = 0;
        for (int code : codes)
            m_filter[i++] = IxActionWord(code, 0);
        IxGetKernel()->AddListener(m_filter, this);
    }
    ~Clicks() { IxGetKernel()->RemoveListener(m_filter, this); }
    int ActionIsInvoked(int code, int, LPARAM) override
    {
        log.push_back(code);
        return 0;
    }
    LRESULT OnEvent(int, LPARAM) override { return 0; }
    std::vector<int> Take() { return std::exchange(log, {}); }

    std::vector<int> log;

private:
    DWORD m_filter[8] = {};
};

inline int Op(DvdOperation operation)
{
    return static_cast<int>(operation);
}

inline int St(DvdInfo info)
{
    return static_cast<int>(info);
}

class DVDFixture : public settingstest::SettingsFixture {
protected:
    DVDFixture() : SettingsFixture(kDvdFolders) {}
    void SetUp() override
    {
        SettingsFixture::SetUp();
        platform::RegisterDevice(u"DVD1:", driver);
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        auto* bridge = new ScriptedDvdBridgeObject(target, &status, &sent, &captures);
        target->Release();
        bridge->RunRoundsByCaller();
        model = Hold(new CDVDModel(bridge, nullptr));
        Settle();
    }
    void TearDown() override
    {
        SettingsFixture::TearDown();
        platform::UnregisterDevice(u"DVD1:");
    }
    CDVDMainSheet* ShowDvd()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_DVD, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_DVD)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        Show(page);
        return dynamic_cast<CDVDMainSheet*>(page);
    }
    // The DVD screen on the page of a disc kind (the deck's commands so
    // far forgotten).
    template <class Page> Page* ShowDisc(int kind, int pageId)
    {
        main = ShowDvd();
        if (!main)
            return nullptr;
        Act(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(kind));
        EXPECT_EQ(pageId, main->GetActivePageId());
        sent.clear();
        return dynamic_cast<Page*>(main->GetActivePage());
    }
    std::u16string Text(IxElement* view, int id)
    {
        IxString text;
        QueryChild(view, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return text.Text() ? std::u16string(text.Text()) : std::u16string();
    }
    bool Shown(IxElement* view, int id) { return ChildLacksFlags(view, id, IXF_HIDDEN) != FALSE; }
    std::vector<Command> Sent() { return std::exchange(sent, {}); }

    std::shared_ptr<platform::RecordingDevice> driver = std::make_shared<platform::RecordingDevice>();
    std::map<std::pair<int, int>, int> status;
    std::vector<Command> sent;
    std::vector<std::u16string> captures;
    CDVDModel* model = nullptr;
    CDVDMainSheet* main = nullptr;
};

} // namespace dvdtest
