// The picture control and the picture loader: the stand-by picture until the
// decode arrives, one request per control, first in first out, and a queue
// that never stalls behind a control that is gone or does not take its
// picture.
#include "Lib_cpp/controls/PathImage.h"
#include "Lib_cpp/controls/ImageLoader.h"
#include "Lib_cpp/core/App.h"
#include "Lib_cpp/core/Window.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/ServiceCodes.h"
#include "platform/base/Clock.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/GatedDecoder.h"
#include "tests/common/Screenshot.h"
#include "tests/common/TempUnit.h"
#include "tests/common/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace frametest;

// Two different one-pixel greys, so a screenshot, or a pointer compared with the list's fields,
// tells the stand-by picture apart from the empty path's picture.
constexpr COLORREF kStandby = RGB(96, 96, 96);
constexpr COLORREF kEmpty = RGB(40, 40, 40);

class PathApp : public IxApp {
public:
    // The class name must match the one passed to OpenFrameWindow and CloseFrameWindow in the
    // fixture.
    PathApp() : IxApp(u"PathImageTestClass") {}
    // The app creates no window of its own, because SetUp opens the frame window separately.
    HWND InitInstance() override { return nullptr; }
};

// The list that holds the pictures: it answers the stand-by picture and the
// empty path's picture from its image table.
class PictureList : public Sheet {
public:
    // Each 1x1 colour image is created once per list and released in the destructor. GetImage
    // results are compared against these same pointers, so they must outlive every control the
    // list holds.
    PictureList() : Sheet(20, RECT{0, 0, 800, 480})
    {
        standby = new IxColorImage(kStandby, 1, 1);
        empty = new IxColorImage(kEmpty, 1, 1);
    }
    ~PictureList() override
    {
        standby->Release();
        empty->Release();
    }
    // Only IXSVC_LISTIMAGE is answered here, and every other code goes to Sheet. Here b picks the
    // image: IXLIMG_STANDBY gives standby, IXLIMG_EMPTY gives empty, and any other value gives 0,
    // meaning no picture.
    LRESULT Control(int code, LPARAM a, LPARAM b) override
    {
        if (code != IXSVC_LISTIMAGE)
            return Sheet::Control(code, a, b);
        if (b == IXLIMG_STANDBY)
            return reinterpret_cast<LRESULT>(standby);
        return b == IXLIMG_EMPTY ? reinterpret_cast<LRESULT>(empty) : 0;
    }
    // Each new control is bound to the given loader, gets its rectangle at once and is stretched,
    // so a 64x48 photo fills a 220x160 cell in the screenshots.
    IxPathImage* Add(IxImageLoader* loader, RECT rc)
    {
        auto* picture = new IxPathImage(loader);
        picture->SetRectNow(rc);
        picture->SetFlags(IXF_STRETCH, 0);
        AddChild(picture);
        return picture;
    }
    IxImage* standby;
    IxImage* empty;
};

// A control that hears its picture is ready but does not take it.
class DeafPicture : public IxPathImage {
public:
    using IxPathImage::IxPathImage;
    // Ready notices are counted and answered with 1 without calling the base class, so the decoded
    // picture is never taken and its result stays at the loader's head. All other events reach the
    // base class unchanged.
    LRESULT OnEvent(int code, LPARAM param) override
    {
        if (code == IXEV_PICTUREREADY) {
            ++heardReady;
            return 1;
        }
        return IxPathImage::OnEvent(code, param);
    }
    int heardReady = 0;
};

// Gives "" for any image that is not a CountedImage, including null, since dynamic_cast on null
// yields null. So the stand-by colour image reads as "".
std::string Source(IxImage* image)
{
    auto* counted = dynamic_cast<CountedImage*>(image);
    return counted ? counted->source : std::string();
}

class PathImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is reset here, so the leak check in TearDown counts only images made during
        // this test.
        CountedImage::live = 0;
        window = OpenFrameWindow(u"PathImageTestClass");
        ASSERT_NE(window, nullptr);
        hwnd = window->GetHandle();
        frame = window->GetKernelFrame();
        frame->SetBackgroundColor(kBlue);
        list = new PictureList;
        ASSERT_TRUE(frame->PushLayer(list, nullptr, IXLAYER_SCREEN));
    }
    void TearDown() override
    {
        // Both gates are opened first, so no decode stays blocked. Then the window and its
        // controls are closed, and only after that is the loader destroyed. Last comes the check
        // that every counted image was released.
        fake.Open();
        real.Open();
        CloseFrameWindow(hwnd, u"PathImageTestClass");
        loader.reset();
        EXPECT_EQ(CountedImage::live, 0);
    }
    void Pump()
    {
        MSG msg;
        // Dispatches every queued message for every window, without waiting for new ones.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    // Handles what the loader posts until the condition holds (the limit
    // only keeps a broken build from hanging).
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The condition is checked before each pump. If it already holds, no further message is
        // dispatched, and with a zero interval the wait polls without sleeping.
        return WaitUntil(
            [&] {
                if (done())
                    return true;
                Pump();
                return false;
            },
            testwait::kLimit, std::chrono::steady_clock::duration::zero());
    }
    // Waits until the loader's announcement is in the queue, unhandled.
    bool WaitPosted()
    {
        MSG msg;
        // PM_NOREMOVE leaves the loader's notice in the queue, so the test can act before the
        // control gets it.
        return WaitUntil([&] { return PeekMessageW(&msg, hwnd, g_uIxNotifyAction, g_uIxNotifyAction, PM_NOREMOVE); },
                         testwait::kLimit, std::chrono::steady_clock::duration::zero());
    }
    // Defaults to a 100x80 cell at the origin.
    IxPathImage* Picture(RECT rc = RECT{0, 0, 100, 80}) { return list->Add(loader.get(), rc); }
    static void SetPath(IxElement* picture, LPCWSTR path)
    {
        IxString text(path);
        // The IxString is a local, so it lives only as long as this SetProperty call.
        picture->SetProperty(IXP_TEXTLATER, reinterpret_cast<LPARAM>(&text));
    }
    // A control with no pending path counts as loaded. This is also true after a cancelled load,
    // as WhatCancelsAPendingLoad checks.
    static bool Loaded(IxPathImage* picture) { return picture->GetPendingPath().IsEmpty(); }

    PathApp app;
    GatedDecoder fake;
    GatedDecoder real{true};
    // Members are destroyed in reverse order, so the loader goes before both decoders it may point
    // to. Tests that need real files replace it with one built on real.
    std::unique_ptr<IxImageLoader> loader = std::make_unique<IxFinalThread<IxImageLoader>>(IXA_PICTUREREADY, &fake);
    IxFrameWnd* window = nullptr;
    HWND hwnd = nullptr;
    IxKernelFrame* frame = nullptr;
    PictureList* list = nullptr;
};

// Four quadrants, so that a picture scaled into its cell is recognisable.
void WritePhoto(const std::string& host, std::uint32_t a, std::uint32_t b)
{
    screenshot::Image photo(64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x)
            photo.At(x, y) = (x < 32) == (y < 24) ? a : b;
    }
    ASSERT_TRUE(screenshot::WritePng(host, photo));
}

TEST_F(PathImageTest, TheStandbyPictureShowsUntilTheDecodeArrives)
{
    TempUnit unit;
    std::filesystem::create_directories(unit.Host("HDD/Photos"));
    WritePhoto(unit.Host("HDD/Photos/a.png"), 0xE04030, 0xF0E0C0);
    WritePhoto(unit.Host("HDD/Photos/b.png"), 0x3060C0, 0xFFFFFF);
    WritePhoto(unit.Host("HDD/Photos/c.png"), 0x40A040, 0x202020);
    loader = std::make_unique<IxFinalThread<IxImageLoader>>(IXA_PICTUREREADY, &real);
    // The real decoder is held shut, so the first screenshot can only show the three stand-by
    // cells.
    real.Close();
    IxPathImage* pictures[]
        = {Picture(RECT{40, 160, 260, 320}), Picture(RECT{290, 160, 510, 320}), Picture(RECT{540, 160, 760, 320})};
    SetPath(pictures[0], u"\\HDD\\Photos\\a.png");
    SetPath(pictures[1], u"\\HDD\\Photos\\b.png");
    SetPath(pictures[2], u"\\HDD\\Photos\\c.png");
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Standby"));

    real.Open();
    // Waits for all three to leave their pending state before taking the decoded screenshot.
    ASSERT_TRUE(PumpUntil([&] { return Loaded(pictures[0]) && Loaded(pictures[1]) && Loaded(pictures[2]); }));
    InvalidateRect(hwnd, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(screenshot::ScreenMatchesReference("Decoded"));
    // First in, first out.
    EXPECT_EQ(real.Entered(),
              (std::vector<std::string>{"\\HDD\\Photos\\a.png", "\\HDD\\Photos\\b.png", "\\HDD\\Photos\\c.png"}));
}

TEST_F(PathImageTest, TheSamePathTwiceQueuesOneRequest)
{
    // With the decoder shut, the first request is still queued when the same path arrives again,
    // so the duplicate can be seen to be merged.
    fake.Close();
    IxPathImage* picture = Picture();
    SetPath(picture, u"a");
    SetPath(picture, u"a");
    EXPECT_EQ(loader->CountRequests(picture), 1);
    fake.Open();
    ASSERT_TRUE(PumpUntil([&] { return Loaded(picture); }));
    EXPECT_EQ(fake.Entered(), (std::vector<std::string>{"a"}));
}

TEST_F(PathImageTest, ANewPathBeforeTheDecodeGetsOnlyTheNewPicture)
{
    fake.Close();
    IxPathImage* picture = Picture();
    SetPath(picture, u"a");
    // Waits until the decode of "a" has begun, so "b" replaces a request that is already in the
    // decoder.
    ASSERT_TRUE(fake.WaitEntered(1));
    SetPath(picture, u"b");
    EXPECT_EQ(loader->CountRequests(picture), 1);
    fake.Open();
    ASSERT_TRUE(PumpUntil([&] { return Loaded(picture); }));
    EXPECT_EQ(Source(picture->GetImage()), "b");
    // CountedImage::live is 1 because only b's picture, held by the control, remains.
    EXPECT_EQ(CountedImage::live, 1); // a's picture was released
}

TEST_F(PathImageTest, AControlGoneBeforeDeliveryDoesNotBlockTheNextPictures)
{
    enum class Gone { WhileDecoding, AfterDecoding };
    // Both timings run on one fixture, and fake.Reset at the end of each pass lets the next pass
    // start from an empty record.
    for (Gone when : {Gone::WhileDecoding, Gone::AfterDecoding}) {
        SCOPED_TRACE(when == Gone::WhileDecoding ? "while decoding" : "after decoding");
        fake.Close();
        IxPathImage* first = Picture();
        IxPathImage* second = Picture();
        SetPath(first, u"first");
        SetPath(second, u"second");
        // AfterDecoding waits for no entry here. Its gate is opened just below, and the posted
        // notice shows that first's result is already decoded and heading the queue.
        ASSERT_TRUE(fake.WaitEntered(when == Gone::WhileDecoding ? 1 : 0));
        if (when == Gone::AfterDecoding) {
            fake.Open();
            ASSERT_TRUE(WaitPosted()); // first's picture waits at the head
        }
        // Removing first here leaves the loader holding either a decode in progress or an
        // undelivered result for a control that no longer exists.
        list->RemoveChild(first, TRUE);
        fake.Open();
        ASSERT_TRUE(PumpUntil([&] { return Loaded(second); }));
        EXPECT_EQ(Source(second->GetImage()), "second");
        // Only second's picture is alive, so first's decoded picture, if it was made, was
        // released.
        EXPECT_EQ(CountedImage::live, 1);
        list->RemoveChild(second, TRUE);
        // Removing second must also empty the queue before the next pass.
        EXPECT_TRUE(PumpUntil([&] { return loader->GetQueueLength() == 0; }));
        fake.Reset();
    }
}

TEST_F(PathImageTest, AResultNobodyTakesIsDroppedAfterItsTimeOut)
{
    // The manual clock controls the loader's time-out, so the wait below is measured exactly
    // rather than in real time.
    platform::ManualClock clock;
    auto* deaf = new DeafPicture(loader.get());
    list->AddChild(deaf);
    IxPathImage* next = Picture();
    SetPath(deaf, u"deaf");
    SetPath(next, u"next");
    ASSERT_TRUE(PumpUntil([&] { return deaf->heardReady == 1; }));
    // The head waits for its control: nothing else is decoded meanwhile.
    clock.Advance(IxImageLoader::kResultTimeoutMs - 1);
    Pump();
    EXPECT_EQ(fake.Entered(), (std::vector<std::string>{"deaf"}));
    EXPECT_FALSE(Loaded(next));

    // The loader turns its wait's length into a deadline after reading the
    // clock, so on a loaded machine that deadline can lie past this step:
    // keep the clock going until the head is dropped, then let it stand so
    // that the next result is not timed out before it is taken.
    ASSERT_TRUE(PumpUntil([&] {
        if (loader->CountRequests(deaf) == 0)
            return true;
        clock.Advance(1);
        return false;
    }));
    ASSERT_TRUE(PumpUntil([&] { return Loaded(next); }));
    EXPECT_EQ(Source(next->GetImage()), "next");
    // The deaf control never took its result, so it keeps the list's stand-by image.
    EXPECT_EQ(Source(deaf->GetImage()), ""); // still the stand-by picture
    EXPECT_EQ(deaf->GetImage(), list->standby);
}

TEST_F(PathImageTest, WithoutAStandbyPictureTheFileDecodesOnFirstUse)
{
    // A plain Sheet does not answer IXSVC_LISTIMAGE, so the control finds no stand-by picture.
    auto* sheet = new Sheet(30, RECT{0, 0, 200, 200});
    auto* picture = new IxPathImage(loader.get());
    picture->SetRectNow(RECT{0, 0, 120, 90});
    sheet->AddChild(picture);
    frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
    SetPath(picture, u"\\HDD\\none.jpg");
    // The decode happens synchronously inside SetPath, so it never reaches the loader or the fake
    // decoder.
    EXPECT_NE(dynamic_cast<IxDecodedImage*>(picture->GetImage()), nullptr);
    EXPECT_TRUE(Loaded(picture));
    EXPECT_EQ(loader->GetQueueLength(), 0);
    EXPECT_TRUE(fake.Entered().empty());
}

TEST_F(PathImageTest, WhatCancelsAPendingLoad)
{
    struct Case {
        const char* name;
        std::function<void(IxPathImage*)> act;
        std::function<IxImage*(PictureList*)> shown;
    };
    // Each case pairs a cancelling action with the image expected afterwards. A null path gives no
    // image, the empty path gives the list's empty image, and marking or detaching gives the
    // stand-by image.
    const Case cases[] = {
        {"null path clears", [](IxPathImage* p) { p->SetProperty(IXP_TEXTNOW, 0); },
         [](PictureList*) -> IxImage* { return nullptr; }},
        {"empty path", [](IxPathImage* p) { SetPath(p, u""); }, [](PictureList* l) { return l->empty; }},
        {"marked", [](IxPathImage* p) { p->OnEvent(IXEV_MARKED, 0); }, [](PictureList* l) { return l->standby; }},
        {"detached", [](IxPathImage* p) { p->OnEvent(IXEV_DETACHED, 0); }, [](PictureList* l) { return l->standby; }},
    };
    fake.Close();
    // With the decoder shut and this request at the head, each case's request stays queued behind
    // it until the case's action runs.
    IxPathImage* blocker = Picture(); // keeps the loader busy at the head
    SetPath(blocker, u"blocker");
    ASSERT_TRUE(fake.WaitEntered(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IxPathImage* picture = Picture();
        SetPath(picture, u"p");
        ASSERT_EQ(loader->CountRequests(picture), 1);
        c.act(picture);
        EXPECT_EQ(loader->CountRequests(picture), 0);
        EXPECT_TRUE(Loaded(picture));
        EXPECT_EQ(picture->GetImage(), c.shown(list));
    }
    fake.Open();
    ASSERT_TRUE(PumpUntil([&] { return Loaded(blocker); }));
    // Only the blocker's path reached the decoder, which shows that none of the cancelled requests
    // was decoded.
    EXPECT_EQ(fake.Entered(), (std::vector<std::string>{"blocker"}));
}

} // namespace
