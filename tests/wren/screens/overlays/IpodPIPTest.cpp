// The iPod PIP beside the map over the iPod models and the board's iPod, in
// the PIP layer, on the manual clock, driven through the kernel and
// compared pixel for pixel with its references: no iPod, reading, the
// music page playing, a stepped name in yellow and in red as it plays, the
// video page with its window in the colour key, its panel and after the
// idle time, the failures 8 (both texts) and 10. Stepping through the
// list: three quick steps play only the third, 500 ms after the last;
// previous at the first entry chooses the last; steps are ignored while
// the name stays; shuffle follows the shuffle order and gives up past it;
// an empty list does nothing. The iPod's attach and the no-file timers
// choose the pages.
#include "Source/screens/overlays/IpodPIP.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/controls/MarqueeText.h"
#include "Lib_cpp/fs/DeviceManager.h"
#include "Source/base/IpodFlags.h"
#include "Source/screens/overlays/DevicePipPages.h"
#include "Source/screens/overlays/IpodPIPPages.h"
#include "Source/screens/overlays/OverlayCodes.h"
#include "Source/screens/overlays/PIPMain.h"
#include "Source/ui/PIPCodes.h"
#include "Source/ui/PopupParts.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/IpodFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace ipodtest;

constexpr int kSongs = 4; // the root's songs list

class IpodPIPTest : public IpodFixture {
protected:
    void SetUp() override
    {
        IpodFixture::SetUp();
        ResetIpodFlags();
        CopyPictures();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
        devices = std::make_unique<IxDeviceManager>(FALSE);
        ASSERT_NE(devices->AddDevice(DEVNO_IPOD, nullptr, 0, 0, 0, 0), nullptr);
        center->Devices().SetDeviceManager(devices.get());
    }
    void TearDown() override
    {
        if (frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Pump();
        center->Devices().SetDeviceManager(nullptr);
        devices.reset();
        IpodFixture::TearDown();
        ResetIpodFlags();
    }
    void CopyPictures()
    {
        namespace fs = std::filesystem;
        const fs::path from = fs::path(WREN_ASSETS_UNIT) / "NAND" / "Wren" / "Images";
        const fs::path to = fs::path(unit.Root()) / "NAND" / "Wren" / "Images";
        for (const char* folder : {"PIP", "Basic", "etc"}) {
            fs::create_directories(to / folder);
            for (const auto& file : fs::directory_iterator(from / folder))
                fs::copy_file(file.path(), to / folder / file.path().filename(), fs::copy_options::overwrite_existing);
        }
    }
    // The music model plays the library's songs list from its first song.
    void PlaySongs(const sim::IpodLibrary& library = Library())
    {
        MakeMusic();
        MakeMovie();
        Attach(library);
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
        CDataNode* songs = music->GetRoot()->ChildAt(kSongs);
        ASSERT_NE(songs, nullptr);
        music->SetCurrentNode(songs);
        music->Browse().LoadNode(songs);
        Run();
        ASSERT_EQ(music->IPodSelectAndReshuffle(songs, 0, TRUE), 1);
        Run();
        ASSERT_EQ(Playing(), 0);
    }
    void ShowPip()
    {
        static const CScreenTable tables[] = {DevicePipPages()};
        layer = new CPIPMain(tables);
        IxElementParams params{};
        params.Clear();
        params.Set(PIP_X, 0, PIP_WIDTH, PIP_HEIGHT, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        Settle();
        layer->SetPage(2, FID_IPOD, 0);
        Settle();
        pip = dynamic_cast<CiPodPIP*>(layer->GetActivePage());
        ASSERT_NE(pip, nullptr);
        ASSERT_TRUE(layer->IsShown());
    }
    void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            Pump();
            kernel->DrainQueue();
        }
        Pump();
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // The clock moves on by ms; the timers due fire (the board's iPod is
    // not run).
    void Wait(int ms)
    {
        clock.Advance(static_cast<std::uint64_t>(ms));
        frame->SyncTimers();
        Settle();
    }
    // A key or a button as the key layer passes it on.
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Settle();
    }
    void Next() { Key(PIP_NEXT, AEV_DEFAULT); }
    void Previous() { Key(PIP_PREVIOUS, AEV_DEFAULT); }
    CiPodPIPPage* Page() const { return dynamic_cast<CiPodPIPPage*>(pip->GetActivePage()); }
    int PageId() const { return pip->GetActivePageId(); }
    std::u16string Text(IxElement* scope, int id) const
    {
        IxString text;
        QueryChild(scope, id, IXQ_SHARETEXT, reinterpret_cast<LPARAM*>(&text));
        return std::u16string(text.Text());
    }
    std::u16string Message() const { return Text(pip, IPODPIP_MESSAGE); }
    IxMarqueeText* NameLine() const
    {
        return dynamic_cast<IxMarqueeText*>(Page()->FindElement(IXFIND_ID, MSC_INFO2, nullptr, Page(), Page()));
    }
    int NameFont() const { return NameLine() ? NameLine()->GetFont() : -1; }
    bool NameWritten() const { return NameLine() && NameLine()->GetTextWidth() > 0; }
    // A notice of the page's model, as the model sends it.
    void Notice(CiPodModel* model, int kind, LPARAM value)
    {
        kernel->Broadcast(model->GetModelId(), kind, value);
        Settle();
    }
    void IpodDevice(int kind)
    {
        frame->Notify(IXA_DEVICEEVENT, kind, DEVNO_IPOD);
        Settle();
    }

    std::unique_ptr<IxDeviceManager> devices;
    CPIPMain* layer = nullptr;
    CiPodPIP* pip = nullptr;
};

TEST(DevicePipPagesIpod, TheIpodPageIsTheIpodPIP)
{
    const CScreenEntry* row = nullptr;
    for (const CScreenEntry& entry : DevicePipPages())
        if (entry.nView == FID_IPOD)
            row = &entry;
    ASSERT_NE(row, nullptr);
    IxElementParams params{};
    params.Clear();
    params.Set(0, 0, PIP_WIDTH, PIP_HEIGHT, FID_IPOD, 0);
    IxElement* page = row->pfnNew(params);
    EXPECT_NE(dynamic_cast<CiPodPIP*>(page), nullptr);
    delete page;
}

TEST_F(IpodPIPTest, TheMusicPagePlaying)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    EXPECT_EQ(PageId(), FID_IPOD_MUSIC);
    Run();
    Wait(2500);
    EXPECT_TRUE(NameWritten());
    // The shown play position made that of a known clock: the bridges'
    // waits move the clock on by what the host's threads take.
    Page()->ShowPosition(4);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference());
}

TEST_F(IpodPIPTest, ThreeQuickStepsPlayOnlyTheThird)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Wait(IPODPIP_MUSICNAMEMS);
    ASSERT_FALSE(Page()->IsNameRunning());
    for (int step = 1; step <= 3; ++step) {
        Next();
        EXPECT_TRUE(NameWritten());
        EXPECT_EQ(NameFont(), PopupFont(IPODPIP_FONTSTEP));
        EXPECT_EQ(Page()->GetPendingIndex(), step);
        Wait(IPODPIP_STEPMS - 1);
    }
    Page()->ShowPosition(2); // a known clock's position, as above
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AStepInYellow"));
    EXPECT_EQ(Playing(), 0) << "nothing plays before the last step's time";
    Wait(1);
    EXPECT_FALSE(Page()->IsStepRunning());
    EXPECT_TRUE(Page()->IsNameRunning());
    Run();
    EXPECT_EQ(Playing(), 3);
    EXPECT_EQ(music->Browse().GetTargetIndex(), 3);
}

TEST_F(IpodPIPTest, PreviousAtTheFirstSongChoosesTheLast)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Wait(IPODPIP_MUSICNAMEMS);
    Previous();
    EXPECT_EQ(Page()->GetPendingIndex(), 7);
    // Next from the last goes round to the first.
    Next();
    EXPECT_EQ(Page()->GetPendingIndex(), 0);
}

TEST_F(IpodPIPTest, StepsAreIgnoredWhileTheNameStaysAndItTurnsRedAsItPlays)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Wait(IPODPIP_MUSICNAMEMS);
    Next();
    Wait(IPODPIP_STEPMS);
    ASSERT_TRUE(Page()->IsNameRunning());
    Next();
    Key(PIPK_SWNEXT, AEV_SHORTEND);
    EXPECT_EQ(Page()->GetPendingIndex(), 1);
    // The track about to play: its name in red while it stays.
    Notice(music, AUXK_PLAYNEW, 1);
    EXPECT_EQ(NameFont(), PopupFont(IPODPIP_FONTPLAYNEW));
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("TheNameInRed"));
    // The name's time ends: white again, nothing pending, steps taken.
    Wait(IPODPIP_MUSICNAMEMS);
    EXPECT_EQ(NameFont(), PopupFont(IPODPIP_FONTNAME));
    EXPECT_EQ(Page()->GetPendingIndex(), -1);
    Key(PIPK_NEXT, AEV_SHORTEND);
    EXPECT_TRUE(Page()->IsStepRunning());
}

TEST_F(IpodPIPTest, ShuffleStepsFollowTheOrderAndGiveUpPastIt)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Wait(IPODPIP_MUSICNAMEMS);
    music->IPodSetShuffle(1, TRUE);
    Settle();
    const int position = music->IPodGetShufflePos();
    for (int step = 1; step <= 2; ++step) {
        Next();
        const int track = music->IPodGetShuffledTrack(position + step);
        ASSERT_GE(track, 0);
        EXPECT_EQ(music->IPodGetShufflePos(), position + step);
        EXPECT_EQ(Page()->GetPendingIndex(), track);
    }
    Wait(IPODPIP_STEPMS);
    Run();
    EXPECT_EQ(Playing(), music->IPodGetShuffledTrack(position + 2));
    Wait(IPODPIP_MUSICNAMEMS);
    // A list longer than the order (its last entries not read yet): the
    // position before the first is past the order, and the step is given
    // up.
    CDataNode* songs = music->GetTargetNode();
    songs->SetTotalCount(9);
    music->IPodSetShufflePos(0);
    Previous();
    EXPECT_FALSE(Page()->IsStepRunning());
    EXPECT_EQ(NameFont(), PopupFont(IPODPIP_FONTNAME));
    EXPECT_EQ(Page()->GetPendingIndex(), -1);
    songs->SetTotalCount(8);
}

TEST_F(IpodPIPTest, AnEmptyListOrNoListDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Wait(IPODPIP_MUSICNAMEMS);
    CDataNode* songs = music->GetTargetNode();
    const int index = music->Browse().GetTargetIndex();
    struct Case {
        CDataNode* list;
        int count;
    };
    for (const Case& c : {Case{songs, 0}, Case{nullptr, 8}}) {
        songs->SetTotalCount(c.count);
        music->Browse().SetTarget(c.list, c.list ? index : -1);
        Next();
        Previous();
        EXPECT_FALSE(Page()->IsStepRunning());
        EXPECT_EQ(Page()->GetPendingIndex(), -1);
    }
    songs->SetTotalCount(8);
    music->Browse().SetTarget(songs, index);
}

TEST_F(IpodPIPTest, TheAttachLeavesTheMusicPageAndBringsItBack)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    IxElement* first = Page();
    IpodDevice(AEV_ATTACH);
    EXPECT_EQ(PageId(), FID_IPOD_MUSIC);
    EXPECT_EQ(Page(), first) << "the music page stays as it was";
    Key(FID_IPOD_VIDEO, AEV_DEFAULT);
    EXPECT_EQ(PageId(), FID_IPOD_VIDEO);
    IpodDevice(AEV_ATTACH);
    EXPECT_EQ(PageId(), FID_IPOD_MUSIC);
}

// Error 10 on either page: the message, the page's word, and 1.5 s later
// the other page unless its kind cannot be played either.
TEST_F(IpodPIPTest, TheNoFileTimerAsksForTheOtherPage)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    struct Case {
        int page;
        BOOL otherUnplayable;
        int after;
    };
    for (const Case& c : {Case{FID_IPOD_MUSIC, FALSE, FID_IPOD_VIDEO}, Case{FID_IPOD_MUSIC, TRUE, FID_IPOD_MUSIC},
                          Case{FID_IPOD_VIDEO, FALSE, FID_IPOD_MUSIC}, Case{FID_IPOD_VIDEO, TRUE, FID_IPOD_VIDEO}}) {
        SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.otherUnplayable));
        ResetIpodFlags();
        Key(c.page, AEV_DEFAULT);
        ASSERT_EQ(PageId(), c.page);
        const BOOL music = c.page == FID_IPOD_MUSIC;
        (music ? s_fiPodNoPlayableFile : s_fiPodNoMusicFile) = c.otherUnplayable;
        Notice(music ? static_cast<CiPodModel*>(this->music) : movie, SMN_FAILED, MSG_MODELERROR);
        EXPECT_EQ(Message(), u"재생 가능한 파일을 찾을수 없습니다.");
        EXPECT_EQ(music ? s_fiPodNoMusicFile : s_fiPodNoPlayableFile, 1u);
        Wait(IPODPIP_NOFILEMS - 1);
        EXPECT_EQ(PageId(), c.page);
        Wait(1);
        EXPECT_EQ(PageId(), c.after);
    }
}

TEST_F(IpodPIPTest, NoIpodReadingAndTheFailures)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    Page()->ShowPanel(MSP_STATUS, TRUE);
    EXPECT_EQ(Message(), u"iPod를 읽고 있습니다.");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Reading"));
    Page()->ShowPanel(MSP_STATUS, FALSE);
    EXPECT_EQ(Message(), u"");
    // Error 8 with the iPod on its connector: to be connected again.
    Notice(music, SMN_FAILED, MSG_DEVICEFAILED);
    EXPECT_EQ(Message(), u"iPod을 다시 연결해 주세요.");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("ConnectAgain"));
    Notice(music, SMN_FAILED, MSG_MODELERROR);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoPlayableFile"));
    // Pulled out: the frame says so; error 8 then says the same.
    ipod->Detach();
    IpodDevice(AEV_DETACH);
    EXPECT_EQ(Message(), u"iPod이 연결되어 있지 않습니다.");
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("NoIpod"));
    EXPECT_TRUE(CiPodPIPPage::IsIpodAbsent());
    Notice(music, SMN_FAILED, MSG_DEVICEFAILED);
    EXPECT_EQ(Message(), u"iPod이 연결되어 있지 않습니다.");
}

TEST_F(IpodPIPTest, TheVideoPageWithItsWindowAndPanel)
{
    ASSERT_NO_FATAL_FAILURE(PlaySongs());
    center->Sources().RequestSource(movie, MRF_AUDIO | MRF_VIDEO, ZONE_MAIN);
    Run();
    CDataNode* films = movie->GetRoot()->ChildAt(0);
    ASSERT_NE(films, nullptr);
    movie->SetCurrentNode(films);
    movie->Browse().LoadNode(films);
    Run();
    ASSERT_EQ(movie->IPodSelectAndReshuffle(films, 0, TRUE), 1);
    Run();
    s_fiPodAttached = 0;
    ASSERT_NO_FATAL_FAILURE(ShowPip());
    EXPECT_EQ(PageId(), FID_IPOD_VIDEO);
    Run();
    Wait(IPODPIP_VIDEONAMEMS);
    // The window in the colour key at (400, 90) 400 x 300 of the screen
    // (headless, no picture comes through it), where the film was placed.
    IxElement* window = Page()->FindElement(IXFIND_ID, PIP_VIDEOWINDOW, nullptr, Page(), Page());
    ASSERT_NE(window, nullptr);
    RECT box{};
    window->GetClientRect(&box);
    window->LocalToScreenRect(&box);
    EXPECT_EQ(box.left, CiPodVideoPIP::kVideoRect.left);
    EXPECT_EQ(box.top, CiPodVideoPIP::kVideoRect.top);
    EXPECT_EQ(box.right, CiPodVideoPIP::kVideoRect.right);
    EXPECT_EQ(box.bottom, CiPodVideoPIP::kVideoRect.bottom);
    Page()->ShowPosition(4); // a known clock's position, as above
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("WithItsPanel"));
    Wait(5000);
    Repaint();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("AfterTheIdleTime"));
}

} // namespace
