// What the DVD screen tests share: the DVD model on a scripted bridge
// (status words from a table, the commands it is sent logged, the six
// names of the file that plays, the target the deck plays and its numbers
// from the test), the DVD screen made through the media screens' table and
// a listener of the clicks a page queues.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/devices/dvd/DvdBridge.h"
#include "Source/models/DVDModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/dvd/DVDMainSheet.h"
#include "Source/screens/media/dvd/DVDParts.h"
#include "Source/screens/media/dvd/DVDScreenCodes.h"
#include "platform/base/Clock.h"
#include "platform/io/Device.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dvdtest {

using devices::DvdInfo;
using devices::DvdOperation;
using Command = std::pair<int, LPARAM>;

inline constexpr const char* kDvdFolders[] = {"DVD", "Basic", "Multi media", "etc"};
// The data discs' pages show the long page keys and the level meter too.
inline constexpr const char* kDataDiscFolders[] = {"DVD", "Basic", "Multi media", "etc", "Bluetooth", "Radio"};

// What the scripted deck plays: the folder, the file's index among its
// files and the deck's numbers (its number in the folder, the folder's
// count).
struct ScriptedTarget {
    CDataNode* node = nullptr;
    int index = -1;
    int number = -1;
    int count = -1;
    IxString name;
    std::vector<std::u16string> names; // the deck's six names
    int total = 0;                     // the length in seconds (0: none told)
    int elapsed = -1;                  // the time played (-1: none told)
};

// Answers status words from a table and logs the operations it is asked.
class ScriptedDvdBridge : public devices::IxDVDBridge {
public:
    ScriptedDvdBridge(IxNotifyTarget* target, std::map<std::pair<int, int>, int>* status, std::vector<Command>* sent,
                      std::vector<std::u16string>* captures, ScriptedTarget* playing, std::vector<DWORD>* sentAt)
        : IxDVDBridge(target), m_status(status), m_sent(sent), m_captures(captures), m_playing(playing),
          m_sentAt(sentAt)
    {
    }
    IxString Name(int index) const override
    {
        return index >= 0 && index < static_cast<int>(m_playing->names.size())
            ? IxString(m_playing->names[static_cast<std::size_t>(index)].c_str())
            : IxString();
    }
    int GetInfo(int id, LPARAM index, LPARAM) override
    {
        const auto it = m_status->find({id, static_cast<int>(index)});
        return it == m_status->end() ? 0 : it->second;
    }
    int SetOperation(int operation, LPARAM value) override
    {
        m_sent->push_back({operation, value});
        m_sentAt->push_back(GetTickCount());
        return -1; // taken; the outcome comes as a report
    }
    int Capture(LPCWSTR file, int) override
    {
        m_captures->push_back(file);
        return 1;
    }
    int GetPlayingTarget(CDataNode*, CDataNode** node, int* index) override
    {
        *node = m_playing->node;
        *index = m_playing->index;
        return m_playing->node != nullptr;
    }
    int GetTargetInfo(int, XxTargetInfo* info) override
    {
        if (!info)
            return 0;
        info->name = m_playing->name;
        info->trackNumber = m_playing->number;
        info->trackCount = m_playing->count;
        info->total = m_playing->total;
        info->elapsed = m_playing->elapsed;
        return 1;
    }
    // The deck's report, as the bridge posts it.
    void Tell(devices::DvdReport report) { Send(static_cast<int>(report)); }
    // Any report a bridge posts (the shared bridge reports too).
    void Send(int event) { Report(static_cast<WORD>(event)); }

private:
    std::map<std::pair<int, int>, int>* m_status;
    std::vector<Command>* m_sent;
    std::vector<std::u16string>* m_captures;
    ScriptedTarget* m_playing;
    std::vector<DWORD>* m_sentAt;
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
    explicit DVDFixture(std::span<const char* const> folders = kDvdFolders) : SettingsFixture(folders) {}
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The pages' waits between two deck requests move the test's clock.
        clock.SetSleepAdvances(true);
        platform::RegisterDevice(u"DVD1:", driver);
        auto* target = new IxNotifyTarget(MLA_DEVICEREPORT);
        bridge = new ScriptedDvdBridgeObject(target, &status, &sent, &captures, &playing, &sentAt);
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
    // The DVD screen on the page of a disc kind (as the deck reports it).
    template <class T> T* ShowKind(int discKind)
    {
        main = ShowDvd();
        if (!main)
            return nullptr;
        Act(DVDA_SHOWPAGE, AEV_DEFAULT, DvdPageOffset(discKind));
        sent.clear();
        return dynamic_cast<T*>(main->GetActivePage());
    }
    // As ShowKind, checking that the kind's page is the one shown.
    template <class Page> Page* ShowDisc(int kind, int pageId)
    {
        Page* page = ShowKind<Page>(kind);
        EXPECT_EQ(pageId, main ? main->GetActivePageId() : 0);
        return page;
    }
    // The deck asked for, opened, then connected and initialised, as the
    // bridge tells it (the deck's attach connects: the shell passes it on).
    void OpenAndConnectTheDeck()
    {
        for (auto report : {devices::BridgeReport::Opened, devices::BridgeReport::Initialized}) {
            model->Connection().ConnectDevice();
            bridge->Send(static_cast<int>(report));
            Pump();
            Settle();
        }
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
    std::vector<DWORD> sentAt; // the clock when each was sent
    std::vector<std::u16string> captures;
    ScriptedTarget playing;
    ScriptedDvdBridgeObject* bridge = nullptr;
    CDVDModel* model = nullptr;
    CDVDMainSheet* main = nullptr;
};

} // namespace dvdtest
