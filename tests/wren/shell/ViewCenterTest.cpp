// ViewCenter on the simulated board: the MODE cycle, the history across
// back and across a restart (kept in the micom's status block), the view
// groups, AV off and on beside the navigation map, the navigation map and
// the main screen with a fake navigation model, and the fixed filter: every
// code of it reaches its handler.
#include "Source/shell/ViewCenter.h"

#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/CodeRanges.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/shell/KernelObj.h"
#include "Source/shell/NaviModelLink.h"
#include "Source/shell/ViewGroups.h"
#include "Source/ui/OverlaySheet.h"
#include "platform/base/Debug.h"
#include "platform/io/RawDisk.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace modeltest;

// A screen: announces itself (310) when it comes up, as the unit's screens do.
class CenterScreen : public IxView {
public:
    explicit CenterScreen(int id) { m_nId = id; }
    LRESULT OnEvent(int code, LPARAM param) override
    {
        if (code == IXEV_ATTACHED)
            PushGlobalAction(IXA_VIEWENTERED, AEV_DEFAULT, m_nId);
        return IxView::OnEvent(code, param);
    }
};

// The OSD layer: a page per view asked for.
class TestOverlay : public COverlaySheet {
public:
    explicit TestOverlay(Log* log) : COverlaySheet(0), log(log)
    {
        SetRectNow(RECT{0, 0, 800, 90});
        SetEnabled(FALSE);
    }
    void SetPage(int at, int view, int) override
    {
        log->push_back(Say("osd page ", view) + Say(" at ", at));
        if (view && !SetActivePageById(view, 0, 0)) {
            AddPage(new CenterScreen(view));
            SetActivePageById(view, 0, 0);
        }
        if (!view)
            SetActivePage(nullptr, 0, 0);
    }
    void ShowLayer(BOOL on) override { log->push_back(Say("ShowOverlay ", on)); }
    void Disable() override { SetEnabled(FALSE); }
    Log* log;
};

class CenterNavi : public CNaviModelLink {
public:
    explicit CenterNavi(Log* log) : log(log) {}
    int GetModelId() const override { return MODELID_NAVI; }
    void AddRef() override { ++refs; }
    int Release() override { return --refs; }
    BOOL Launch() override { return TRUE; }
    void Stop(BOOL closing) override { log->push_back(Say("navi stop ", closing)); }
    void SetLayout(int layout) override { log->push_back(Say("navi layout ", layout)); }
    // The program confirms every show.
    void Show(ViewId view) override
    {
        log->push_back(Say("navi show ", view));
        PushGlobalAction(MODELID_NAVI, NAVIN_SHOWN, 0);
    }
    BOOL Hide() override
    {
        log->push_back("navi hide");
        return TRUE;
    }
    void SyncView() override {}
    int GetLayout() override { return 0; }
    void PrepareLayout(int, int) override {}
    void SetPlacing(BOOL) override {}
    Log* log;
    int refs = 1;
};

// ViewCenter with the life-cycle steps and the dispatch targets logged.
class TestViewCenter : public ViewCenter {
public:
    explicit TestViewCenter(Log* log) : ViewCenter(FID_FM, 5), log(log) {}
    int ActionIsInvoked(int code, int kind, LPARAM param) override
    {
        heard.push_back(code);
        return ViewCenter::ActionIsInvoked(code, kind, param);
    }
    void EndIntro() override { log->push_back("EndIntro"); }
    void DeviceStateIsChanged(int, int) override { log->push_back("DeviceStateIsChanged"); }
    void DeactivateCamera(ViewId) override { log->push_back("DeactivateCamera"); }
    int SetActivity(int activity, int where, ViewId fid) override
    {
        log->push_back("SetActivity");
        return ViewCenter::SetActivity(activity, where, fid);
    }
    int ExtKeyIsInvoked(int code, int kind) override
    {
        log->push_back("ExtKeyIsInvoked");
        return ViewCenter::ExtKeyIsInvoked(code, kind);
    }
    COverlaySheet* MakeOsdLayer(int) override { return new TestOverlay(log); }
    IxElement* MakeVolumePopup(int) override
    {
        log->push_back("MakeVolumePopup");
        return nullptr;
    }

    // The navigation program launched and initialised, its model held.
    void HoldNavi(CenterNavi* navi)
    {
        m_navi.pModel = IxRef<CNaviModelLink>::Adopt(navi); // the test's reference passes
        m_navi.nMode = NAVI_READY;
        IxGetKernel()->Subscribe(navi->GetModelId(), this);
    }
    void SetMode(ViewMode mode) { m_screen.nMode = mode; }
    void SetInitMode(int initMode) { m_power.nInitMode = initMode; }
    void SetFidNavi(int fid) { m_screen.fidNavi = fid; }
    void SetColorKeyCover(BOOL up) { m_power.bColorKeyCover = up; }

    Log* log;
    std::vector<int> heard;
};

constexpr int kScreens[] = {FID_GATE, FID_FILES, FID_MOVIE, FID_MUSIC, FID_PHOTO, FID_FM,        FID_AM,
                            FID_DMB,  FID_DAB,   FID_AUX,   FID_IPOD,  FID_DVD,   FID_BLUETOOTH, 9000};

class ViewCenterTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        stateFile = unit.Host("NEC1.state");
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        for (int id : kScreens)
            frame->AddPage(new CenterScreen(id));
        Boot();
    }
    void TearDown() override
    {
        Shutdown();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        ModelFixture::TearDown();
    }
    // As the unit starts: the micom (its blocks kept in a file), the model
    // center, ViewCenter as the frame's hook, attached and started.
    void Boot()
    {
        micom = sim::CMicom::Install(stateFile);
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
        vc = new TestViewCenter(&log);
        frame->SetHook(vc);
        vc->OnEvent(IXEV_ATTACHED, 0);
        vc->OnFrameStarted();
        Drain();
    }
    void Shutdown()
    {
        if (vc) {
            frame->SetHook(nullptr);
            vc->OnEvent(IXEV_DETACHED, 0);
            delete vc;
            vc = nullptr;
        }
        frame->SetActivePage(nullptr, 0, 0);
        if (center) {
            center->Destroy();
            center.reset();
        }
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CMicom::Uninstall();
    }
    void Drain()
    {
        {
            IxBusyScope busy(frame);
            frame->DrainEventQueue();
        }
        Pump();
    }
    void Send(int code, int kind = AEV_DEFAULT, LPARAM value = 0)
    {
        PushGlobalAction(code, kind, value);
        Drain();
    }
    void SetDevice(int device, int state) { center->Devices().GetDeviceManager()->FindDevice(device)->nState = state; }
    int Active() const { return vc->GetActiveView(); }
    // Runs the last screen (the default FM screen when there is none).
    void Run()
    {
        vc->StartToRun(FID_NONE);
        Drain();
    }

    std::string stateFile;
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    TestViewCenter* vc = nullptr;
    Log log;
    CenterNavi navi{&log};
};

TEST_F(ViewCenterTest, ModeCycleFollowsItsOrderSkippingSourcesWithoutScreenOrDevice)
{
    // Storage mounted; AUX and iPod absent; of the radio only FM and AM have
    // screens.
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    Run();
    ASSERT_EQ(Active(), FID_FM);
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        Send(ACMD_MODE);
        shown.push_back(Active());
    }
    EXPECT_EQ(shown, (std::vector<int>{FID_AM, FID_DMB, FID_DAB, FID_FILES, FID_FM}));

    // With the iPod there it comes after the files (AUX still absent).
    SetDevice(DEVNO_IPOD, IXDS_MOUNTED);
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_MOVIE);
    ASSERT_EQ(Active(), FID_MOVIE);
    Send(ACMD_MODE);
    EXPECT_EQ(Active(), FID_IPOD);
    // Outside the cycle (DVD) the key does nothing.
    SetDevice(DEVNO_DVD, IXDS_MOUNTED);
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_DVD);
    ASSERT_EQ(Active(), FID_DVD);
    Send(ACMD_MODE);
    EXPECT_EQ(Active(), FID_DVD);
}

TEST_F(ViewCenterTest, HistoryKeepsFiveDistinctViewsAndBackWalksIt)
{
    Run();
    for (int fid : {FID_AM, FID_AM, FID_DMB, FID_DAB})
        Send(ACMD_EXECVIEW, AEV_DEFAULT, fid);
    // The same view twice is one entry.
    std::vector<int> history;
    for (int i = 0; i < vc->Views().History().Count(); ++i)
        history.push_back(vc->Views().History().Entry(i));
    EXPECT_EQ(history, (std::vector<int>{FID_DAB, FID_DMB, FID_AM, FID_FM}));

    // A screen that goes back announces that it left, then asks for back.
    Send(IXA_VIEWLEFT, AEV_DEFAULT, FID_DAB);
    Send(IXA_BACK, AEV_DEFAULT, FID_DAB);
    EXPECT_EQ(Active(), FID_DMB);
    // Without the announcement the screen being left is still no target.
    Send(IXA_BACK, AEV_DEFAULT, FID_DMB);
    EXPECT_EQ(Active(), FID_AM);
    // Dropping an id that is not the newest changes nothing.
    Send(IXA_VIEWLEFT, AEV_DEFAULT, FID_DAB);
    EXPECT_EQ(vc->Views().History().Entry(0), FID_AM);

    // A sixth distinct view drops the oldest.
    for (ViewId fid : {FID_FILES, FID_AUX, FID_IPOD, FID_BLUETOOTH, FID_GATE})
        vc->Views().RecordView(fid);
    history.clear();
    for (int i = 0; i < vc->Views().History().Count(); ++i)
        history.push_back(vc->Views().History().Entry(i));
    EXPECT_EQ(history, (std::vector<int>{FID_GATE, FID_BLUETOOTH, FID_IPOD, FID_AUX, FID_FILES}));
    // Back skips the menu views (and views whose device is gone).
    SetDevice(DEVNO_BLUETOOTH, IXDS_MOUNTED);
    Send(IXA_BACK, AEV_DEFAULT, FID_GATE);
    EXPECT_EQ(Active(), FID_BLUETOOTH);
}

TEST_F(ViewCenterTest, BackWithAnEmptyHistoryRunsTheDefaultView)
{
    Run();
    ASSERT_EQ(Active(), FID_FM);
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    while (vc->Views().History().Count() > 0)
        vc->Views().DropView(vc->Views().History().Entry(0));
    Send(IXA_BACK, AEV_DEFAULT, FID_AM);
    EXPECT_EQ(Active(), FID_FM);
}

TEST_F(ViewCenterTest, GroupsResolveToTheirNewestViewElseTheirDefaultAsTheirDevicesAllow)
{
    for (int device : {DEVNO_SD0, DEVNO_AUX, DEVNO_IPOD, DEVNO_DVD, DEVNO_BLUETOOTH})
        SetDevice(device, IXDS_MOUNTED);
    struct Case {
        ViewId group, view;
    } defaults[] = {{FID_GROUP_RADIO, FID_FM},           {FID_GROUP_TV, FID_DMB},  {FID_GROUP_FILES, FID_FILES},
                    {FID_GROUP_IPOD, FID_IPOD},          {FID_GROUP_AUX, FID_AUX}, {FID_GROUP_DVD, FID_DVD},
                    {FID_GROUP_BLUETOOTH, FID_BLUETOOTH}};
    for (const Case& c : defaults) {
        int sel = -1;
        EXPECT_EQ(vc->Views().ResolveView(c.group, &sel, FALSE), c.view) << c.group;
        EXPECT_EQ(sel, 0);
    }
    // The newest view of the group wins over its default.
    vc->Views().RecordView(FID_AM);
    vc->Views().RecordView(FID_MOVIE);
    EXPECT_EQ(vc->Views().ResolveView(FID_GROUP_RADIO, nullptr, FALSE), FID_AM);
    EXPECT_EQ(vc->Views().ResolveView(FID_GROUP_FILES, nullptr, FALSE), FID_MOVIE);

    // Storage only present: the main view, with the asked view as selection.
    SetDevice(DEVNO_SD0, IXDS_PRESENT);
    int sel = 0;
    EXPECT_EQ(vc->Views().ResolveView(FID_GROUP_FILES, &sel, FALSE), FID_FILES);
    EXPECT_EQ(sel, FID_MOVIE);
    EXPECT_EQ(vc->Views().ResolveView(FID_FILES, &sel, FALSE), FID_FILES);
    EXPECT_EQ(sel, 0);
    // No device: nothing; no-menu refuses the files' main view.
    SetDevice(DEVNO_SD0, IXDS_ABSENT);
    EXPECT_EQ(vc->Views().ResolveView(FID_GROUP_FILES, nullptr, FALSE), 0);
    SetDevice(DEVNO_SD0, IXDS_MOUNTED);
    EXPECT_EQ(vc->Views().ResolveView(FID_FILES, nullptr, TRUE), 0);

    // The view tests of the groups.
    EXPECT_TRUE(vc->Views().IsViewInGroup(FID_RADIO_LAST, FID_GROUP_RADIO));
    EXPECT_FALSE(vc->Views().IsViewInGroup(AsViewId(5213), FID_GROUP_RADIO));
    EXPECT_TRUE(vc->Views().IsViewInGroup(FID_AUX_LAST, FID_GROUP_AUX));
    EXPECT_FALSE(vc->Views().IsViewInGroup(AsViewId(5311), FID_GROUP_AUX));
    EXPECT_TRUE(vc->Views().IsViewInGroup(FID_PHOTO, FID_GROUP_FILES));
    EXPECT_FALSE(vc->Views().IsViewInGroup(AsViewId(5105), FID_GROUP_FILES));
    EXPECT_EQ(vc->Views().GetNextSourceView(FID_AM_LAST), 5210);
    EXPECT_EQ(vc->Views().GetNextSourceView(FID_DVD), 0);
    EXPECT_EQ(vc->Views().GetDefaultView(2, FID_GATE), FID_GATE);
    EXPECT_EQ(vc->Views().GetCommandGroup(47), FID_GROUP_DVD);
}

TEST_F(ViewCenterTest, NavigationMapAndMainScreenWithTheNavigationModel)
{
    Run();
    vc->HoldNavi(&navi);
    log.clear();
    // The map is asked for and shown once the program confirms; the FM
    // screen goes into the OSD layer.
    Send(ACMD_TONAVI);
    EXPECT_EQ(vc->Screen().fidNavi, FID_NAVI);
    EXPECT_EQ(vc->Screen().fidPermanent, FID_NAVI);
    EXPECT_EQ(Active(), FID_COLORKEY);
    ASSERT_NE(vc->Osd().GetOsdLayer(), nullptr);
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_FM);
    EXPECT_NE(std::find(log.begin(), log.end(), "navi show 3001"), log.end());

    // A media view asked for goes into the OSD layer beside the map.
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    EXPECT_EQ(vc->Screen().fidNavi, FID_NAVI);
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AM);

    // Back to the main screen: the map is hidden, AM runs full screen.
    log.clear();
    Send(ACMD_NAVITOGGLE);
    EXPECT_EQ(vc->Screen().fidNavi, 0);
    EXPECT_EQ(vc->Screen().fidPermanent, 0);
    EXPECT_EQ(Active(), FID_AM);
    EXPECT_NE(std::find(log.begin(), log.end(), "navi hide"), log.end());
}

TEST_F(ViewCenterTest, AvOffBesideTheMapAndBackRestoresTheScreen)
{
    Run();
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    vc->HoldNavi(&navi);
    Send(ACMD_TONAVI);
    ASSERT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AM);

    Send(ACMD_AVTOGGLE);
    EXPECT_TRUE(vc->Views().IsAvOff());
    EXPECT_FALSE(IsAvOn());
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AVOFF);

    Send(ACMD_AVTOGGLE);
    EXPECT_FALSE(vc->Views().IsAvOff());
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AM);
    EXPECT_EQ(vc->Screen().nMode, ViewMode::Run);
    // 3054 acts only while AV is off; 3055 brings it back.
    Send(ACMD_AVOFF);
    EXPECT_FALSE(vc->Views().IsAvOff());
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AM);
    Send(ACMD_AVTOGGLE);
    Send(ACMD_AVON);
    EXPECT_EQ(vc->Osd().GetOsdLayer()->GetPage(), FID_AM);
}

TEST_F(ViewCenterTest, HistorySurvivesARestartThroughTheMicomsStatusBlock)
{
    Run();
    for (int fid : {FID_AM, FID_DMB, FID_DAB, FID_DMB})
        Send(ACMD_EXECVIEW, AEV_DEFAULT, fid);
    const sim::CMicom::Block0 stored = micom->StoredBlock0();
    EXPECT_EQ(platform::GetRawWord(stored.data() + B0_VIEWHISTORY + 16), 5218u);

    Shutdown();
    Boot();
    std::vector<int> history;
    for (int i = 0; i < vc->Views().History().Count(); ++i)
        history.push_back(vc->Views().History().Entry(i));
    EXPECT_EQ(history, (std::vector<int>{FID_DMB, FID_DAB, FID_DMB, FID_AM, FID_FM}));
    // The first start runs the newest screen.
    frame->SetActivePage(nullptr, 0, 0);
    Run();
    EXPECT_EQ(Active(), FID_DMB);
}

TEST_F(ViewCenterTest, RefusedStatusBlockGivesNoHistory)
{
    Run();
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    Shutdown();
    // The kept block no longer matches its checksum.
    sim::CMicom::Block0 block;
    {
        auto kept = sim::CMicom(stateFile).StoredBlock0();
        block = kept;
    }
    block[kMicomBlock0SumOffset] ^= 0x5A;
    sim::CMicom(stateFile).PutBlock0(block);
    Boot();
    EXPECT_EQ(vc->Views().History().Count(), 0);
}

TEST_F(ViewCenterTest, StartToRunLandsByTheInitModeAndAViewKeyBeforeRunningWaits)
{
    // Powered off when ACC went off: the next start lands in power-off.
    vc->SetInitMode(0);
    Run();
    EXPECT_EQ(vc->Screen().nMode, ViewMode::PowerOff);
    EXPECT_TRUE(IsPoweredOff());
    EXPECT_EQ(Active(), 0);
    // Volume and mute codes are ignored there; the hold list is not.
    Heard();
    Send(ACMD_STEPVOLUME, AEV_DEFAULT, 1);
    Send(ACMD_MASTERMUTE);
    EXPECT_EQ(Heard(), Log{});
    Send(ACMD_HOLD, AEV_ATTACH, 9);
    EXPECT_EQ(Heard(), Log{"109 9"});

    // A view key before running is remembered; the start runs it.
    Send(ACMD_VIEWKEY, AEV_DEFAULT, FID_AM);
    EXPECT_EQ(vc->Screen().fidWaitKey, FID_AM);
    EXPECT_EQ(Active(), 0);
    vc->StartToRun(vc->Screen().fidWaitKey);
    Drain();
    EXPECT_EQ(vc->Screen().nMode, ViewMode::Run);
    EXPECT_EQ(vc->Power().GetInitMode(), 1);
    EXPECT_EQ(Active(), FID_AM);
}

TEST_F(ViewCenterTest, AViewSwitchWritesTheStatusBlockOnce)
{
    Run();
    micom->ClearRecord();
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    const auto calls = micom->Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const auto& call) { return call.code == static_cast<DWORD>(MicomIoctl::WriteBlock0); }),
              1);
    // The same screen again changes nothing and writes nothing.
    micom->ClearRecord();
    Send(ACMD_EXECVIEW, AEV_DEFAULT, FID_AM);
    EXPECT_TRUE(micom->Calls().empty());
}

TEST_F(ViewCenterTest, FixedFilterAvoidsTheOwnFilterAndTheSubscriptions)
{
    // The CKernelObj filter of its own (the other filter of the same
    // listener): the fixed filter may hold none of its codes.
    int own = 0;
    for (const DWORD* row = CKernelObj::ListenerFilter(); *row; ++row, ++own)
        EXPECT_FALSE(CListenedCodes::IsInFixedFilter(static_cast<int>(*row & 0xFFFF))) << (*row & 0xFFFF);
    EXPECT_EQ(own, CKernelObj::kFilterRows);
    for (int code : {static_cast<int>(ACMD_APPPREPARE), static_cast<int>(ACMD_APPCLEANUP),
                     static_cast<int>(IXA_DEVICEEVENT), static_cast<int>(MODELID_NAVI)})
        EXPECT_FALSE(CListenedCodes::IsInFixedFilter(code)) << code;
    // A listened code the fixed filter holds is not added twice.
    EXPECT_FALSE(vc->Listened().AddListenedCode(ACMD_VOLUMEUP));
    EXPECT_TRUE(vc->Listened().AddListenedCode(FID_EXT_MODENEXT));
    EXPECT_FALSE(vc->Listened().AddListenedCode(FID_EXT_MODENEXT));
}

TEST_F(ViewCenterTest, EveryCodeOfTheFixedFilterReachesItsHandler)
{
    Run();
    struct Case {
        int code;
        int kind;
        int value;
        // "" running; "off" power-off mode; "null" before the start; "avoff";
        // "navi" the map shown; "fm" the FM screen shown; "cover" the
        // colour-key cover up ("navicover" beside the map).
        const char* setup;
        // A step the test's object logs, or what the unit did: "=am" the AM
        // screen shows, "=am left" AM is no longer the newest view, "=cover
        // up", "=cover down", "=av on" (the mark gone, running), "=running"
        // and "=stopped" (the mode), "=window
        // over the osd" (the main window fitted to the OSD layer), "=window
        // hidden", "=window whole" (shown over the whole screen), "=am newest" AM is the newest view, "~TEXT" the debug
        // output holds TEXT (a power-off's stop).
        const char* handler;
    } cases[] = {
        {ACMD_DAEMONLAUNCHED, AEV_DEFAULT, 0, "null", "~[ViewCenter] DaemonIsLaunched()"},
        {IXA_BACK, AEV_DEFAULT, 0, "", "~[ViewCenter] ViewIsBack()"},
        {IXA_VIEWENTERED, AEV_DEFAULT, FID_AM, "fm", "=am newest"},
        {IXA_VIEWLEFT, AEV_DEFAULT, FID_AM, "", "=am left"},
        {IXA_PIPVIEWENTERED, AEV_DEFAULT, FID_AM, "fm", "=am newest"},
        {IXA_VIEWLEFT, AEV_DEFAULT, FID_AM, "", "=am left"},
        {ACMD_VIEWKEY, AEV_DEFAULT, FID_AM, "fm", "=am"},
        {ACMD_RUNPERMANENT, AEV_DEFAULT, FID_AM, "fm", "=am"},
        {ACMD_EXECVIEW, AEV_DEFAULT, FID_AM, "fm", "=am"},
        {ACMD_MODE, AEV_DEFAULT, 0, "fm", "=am"},
        {ACMD_OSDSHOW, AEV_DEFAULT, 1, "", "ShowOverlay 1"},
        // Without the map the main screen stays whole and in front.
        {ACMD_OSDSHOWN, AEV_DEFAULT, 0, "", "=window whole"},
        {ACMD_OSDHIDDEN, AEV_DEFAULT, 0, "", "=window whole"},
        {ACMD_OSDSHOWN, AEV_DEFAULT, 0, "navi", "=window over the osd"},
        {ACMD_OSDHIDDEN, AEV_DEFAULT, 0, "navi", "=window hidden"},
        {ACMD_NAVICLOSED, AEV_DEFAULT, 0, "", "~[IxKernelAppPlayer] NaviIsClosed()"},
        {ACMD_NAVITERMINATED, AEV_DEFAULT, 0, "", "~[IxKernelAppPlayer] NaviIsTerminated()"},
        {ACMD_MASTERMUTE, AEV_DEFAULT, 0, "", "center 106"},
        {ACMD_BRIDGEMUTE, AEV_ATTACH, 0, "", "center 107"},
        {ACMD_ATTENUATE, AEV_ATTACH, 1, "", "center 111"},
        {ACMD_SETVOLUME, AEV_DEFAULT, 4000, "", "center 102"},
        {ACMD_STEPVOLUME, AEV_DEFAULT, 1, "", "center 102"},
        {ACMD_SETSECONDVOLUME, AEV_DEFAULT, 1000, "", "center 103"},
        {ACMD_STEPSECONDVOLUME, AEV_DEFAULT, -1, "", "center 103"},
        {ACMD_VOLUMEUP, AEV_SHORTPRESS, 0, "", "center 102"},
        {ACMD_VOLUMEDOWN, AEV_HOLDREPEAT, 0, "", "center 102"},
        {ACMD_COVERSHOW, AEV_DEFAULT, 0, "", "=cover up"},
        {ACMD_COVERREMOVE, AEV_DEFAULT, 0, "cover", "=cover down"},
        {ACMD_KEY_POWER, AEV_DEFAULT, 0, "", "~=> StopFromRun(Mode=[4])"},
        {ACMD_KEY_MODE, AEV_DEFAULT, 0, "cover", "=cover down"},
        {ACMD_POWER, AEV_DEFAULT, 0, "", "~=> StopFromRun(Mode=[4])"},
        {ACMD_POWER, AEV_DEFAULT, 0, "off", "=running"},
        {ACMD_POWEROFF, AEV_DEFAULT, 0, "", "~=> StopFromRun(Mode=[4])"},
        {ACMD_POWEROFF_OUTSIDERUN, AEV_DEFAULT, 0, "off", "~=> StopFromRun(Mode=[4])"},
        {ACMD_AVTOGGLE, AEV_DEFAULT, 0, "", "~=> StopFromRun(Mode=[4])"},
        {ACMD_AVOFF, AEV_DEFAULT, 0, "avoff", "~=> StopFromRun(Mode=[4])"},
        {ACMD_AVON, AEV_DEFAULT, 0, "avoff", "=av on"},
        {ACMD_ACTIVITY0, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 1, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_NAVIMAP, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 3, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 4, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 5, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 6, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITY0 + 7, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_ACTIVITYLAST, AEV_DEFAULT, 0, "", "SetActivity"},
        {ACMD_NAVITOGGLE, AEV_DEFAULT, 0, "cover", "=cover down"},
        {ACMD_TOMAIN, AEV_DEFAULT, 0, "navicover", "=cover down"},
        {ACMD_TONAVI, AEV_DEFAULT, 0, "cover", "=cover down"},
        {MODELID_CENTER, MCN_VOLUME, 5, "", "MakeVolumePopup"},
        {FID_INTRO, AEV_DEFAULT, 0, "", "EndIntro"},
        // Last: holders refuse volume changes, and the close drops the OSD layer.
        {ACMD_HOLD, AEV_ATTACH, 7, "off", "center 109"},
        {ACMD_HOLDVIDEO, AEV_ATTACH, 8, "off", "center 109"},
        {IXA_ASKCLOSE, AEV_DEFAULT, 0, "", "=stopped"},
    };
    const auto done = [&](const std::string& handler, const platform::DebugCapture& output) {
        RECT window{};
        GetWindowRect(hwnd, &window);
        RECT osd{};
        if (vc->Osd().GetOsdLayer())
            vc->Osd().GetOsdLayer()->GetRect(&osd);
        if (handler == "=am")
            return Active() == FID_AM;
        if (handler == "=am newest")
            return vc->Views().History().Entry(0) == FID_AM;
        if (handler == "=am left")
            return vc->Views().History().Entry(0) != FID_AM;
        if (handler == "=cover down")
            return !vc->Osd().IsColorKeyCoverUp();
        if (handler == "=cover up")
            return vc->Osd().IsColorKeyCoverUp() != FALSE;
        if (handler == "=av on")
            return !vc->Views().IsAvOff() && vc->Screen().nMode == ViewMode::Run;
        if (handler == "=running")
            return vc->Screen().nMode == ViewMode::Run;
        if (handler == "=stopped")
            return vc->Screen().nMode == ViewMode::Stopped;
        if (handler == "=window over the osd")
            return IsWindowVisible(hwnd) && window.bottom - window.top == osd.bottom - osd.top
                && window.right - window.left == osd.right - osd.left
                && window.bottom - window.top < frame->GetRect().bottom - frame->GetRect().top;
        if (handler == "=window hidden")
            return !IsWindowVisible(hwnd);
        if (handler == "=window whole")
            return IsWindowVisible(hwnd) && window.bottom - window.top == frame->GetRect().bottom - frame->GetRect().top
                && window.right - window.left == frame->GetRect().right - frame->GetRect().left;
        if (handler[0] == '~')
            return output.Contains(handler.substr(1));
        return std::find(log.begin(), log.end(), handler) != log.end();
    };
    std::vector<int> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string setup = c.setup;
        vc->SetMode(setup == "off" ? ViewMode::PowerOff : setup == "null" ? ViewMode::Null : ViewMode::Run);
        vc->SetFidNavi(setup == "navi" || setup == "navicover" ? FID_NAVI : 0);
        if (setup == "avoff")
            vc->Views().RecordView(FID_AVOFF);
        if (setup == "cover" || setup == "navicover")
            vc->SetColorKeyCover(TRUE);
        if (setup == "fm") {
            vc->ViewIsExeced(FID_FM);
            Drain();
            ASSERT_EQ(Active(), FID_FM);
        }
        Heard();
        log.clear();
        vc->heard.clear();
        platform::DebugCapture output;
        Send(c.code, c.kind, c.value);
        for (const std::string& h : Heard()) {
            std::string line("center ");
            line += h.substr(0, h.find(' '));
            log.push_back(line);
        }
        EXPECT_EQ(std::count(vc->heard.begin(), vc->heard.end(), c.code), 1);
        EXPECT_TRUE(done(c.handler, output)) << c.handler << " " << ::testing::PrintToString(log);
        if (setup == "avoff")
            vc->Views().DropView(FID_AVOFF);
        covered.push_back(c.code);
    }
    // The view codes run the view; the object's own codes reach its handler
    // (here the key hook after the dispatcher's table).
    vc->SetMode(ViewMode::Run);
    vc->SetFidNavi(0);
    for (const DWORD* row = CListenedCodes::FixedFilter(); *row; ++row) {
        const int code = static_cast<int>(*row & 0xFFFF);
        if (std::find(covered.begin(), covered.end(), code) != covered.end())
            continue;
        SCOPED_TRACE(code);
        log.clear();
        vc->heard.clear();
        platform::DebugCapture output;
        Send(code, AEV_DEFAULT, 0);
        EXPECT_EQ(std::count(vc->heard.begin(), vc->heard.end(), code), 1);
        const bool view = code >= FID_FILES && code <= FID_BLUETOOTH && !(code >= 5342 && code <= FID_DVD_LAST);
        const bool keyHook = std::find(log.begin(), log.end(), "ExtKeyIsInvoked") != log.end();
        EXPECT_EQ(keyHook, !view) << ::testing::PrintToString(log);
        if (view) {
            EXPECT_TRUE(output.Contains("[ViewCenter] InvokeView(")
                        || output.Contains("[ViewCenter] ViewIsExeced() : no screen for fid=[" + std::to_string(code)))
                << output.Text();
        }
    }
}

} // namespace

// The source views an action may name: source ids, each in the fixed
// filter, and nothing else is one (the DVD's sub-screens run as the DVD).
TEST(ViewGroups, SourceViewActionsAreSourceViewsInTheFixedFilter)
{
    for (int view : SourceViewActions()) {
        EXPECT_TRUE(IsSourceView(AsViewId(view))) << view;
        EXPECT_TRUE(IsSourceViewAction(view)) << view;
        EXPECT_TRUE(CListenedCodes::IsInFixedFilter(view)) << view;
    }
    for (int view : std::initializer_list<int>{FID_SOURCE_BASE, FID_DVD + 1, FID_DVD_LAST, FID_IPOD + 4, FID_NAVI})
        EXPECT_FALSE(IsSourceViewAction(view)) << view;
}
