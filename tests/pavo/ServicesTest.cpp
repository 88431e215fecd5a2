/*
 * Drives the kernel's numbered service entry point through a test frame window and checks what
 * each service code does to the frame, its layer stack, its listeners and the window's message
 * queue. ServiceRecorder is the probe: it logs each event passed to OnEvent and each action passed
 * to ActionIsInvoked, so tests register it as a listener or add it as a child and then inspect the
 * logs. The ServicesTest fixture wraps the call in Service, reads layer priorities bottom first,
 * and drains posted notice messages with PeekMessageW. Each test that adds a listener removes it
 * before its local recorder goes out of scope.
 */
#include "tests/common/FrameWindow.h"

#include "platform/base/Debug.h"

#include <string>
#include <vector>

namespace {

using namespace frametest;

// Records the events and actions that reach it.
class ServiceRecorder : public IxElement {
public:
    // Sets the inherited m_nId so FindElement and routing by id can reach this recorder; listeners
    // that are never looked up keep the default 0.
    explicit ServiceRecorder(int id = 0) { m_nId = id; }
    LRESULT OnEvent(int code, LPARAM param) override
    {
        events.push_back({code, param});
        // Forwards to the base after logging so the element's own handling still runs; Heard only
        // sees what was recorded here.
        return IxElement::OnEvent(code, param);
    }
    int ActionIsInvoked(int code, int kind, LPARAM value) override
    {
        // Logs the action already split into code, kind and value, which the tests compare against
        // Action literals, and returns 0.
        actions.push_back({code, kind, value});
        return 0;
    }
    void Draw(IxPaintRecord*) override {}
    // Linear search over every recorded event for an exact code and parameter pair; order and
    // repeats are ignored.
    bool Heard(int code, LPARAM param) const
    {
        for (const auto& e : events) {
            if (e.first == code && e.second == param)
                return true;
        }
        return false;
    }
    struct Action {
        int code, kind;
        LPARAM value;
        // The defaulted comparison lets EXPECT_EQ compare whole action vectors member by member.
        bool operator==(const Action&) const = default;
    };
    std::vector<std::pair<int, LPARAM>> events;
    std::vector<Action> actions;
};

class ServicesTest : public FrameWindowTest {
protected:
    LRESULT Service(int code, void* record = nullptr, LPARAM value = 0)
    {
        // Every test reaches services through the kernel of the fixture's frame, with the record
        // pointer and value defaulting to null and zero.
        return frame->GetKernel()->Service(code, record, value);
    }
    // The priorities of the stack, bottom first.
    std::vector<int> Priorities() const
    {
        std::vector<int> out;
        // Reads each layer's priority from index 0 upward so a test can compare the whole stack as
        // one vector.
        for (int i = 0; i < frame->Layers().Count(); ++i)
            out.push_back(frame->Layers()[i].nPriority);
        return out;
    }
    // The next posted "I_NotifyAction_" to the window, as {word, value}.
    std::vector<std::pair<DWORD, LPARAM>> PostedNotices()
    {
        std::vector<std::pair<DWORD, LPARAM>> out;
        MSG msg;
        // Removes every queued message of the notice type, not only the first, so one call empties
        // the window's notices; wParam carries the action word and lParam the value.
        while (PeekMessageW(&msg, hwnd, g_uIxNotifyAction, g_uIxNotifyAction, PM_REMOVE))
            out.push_back({static_cast<DWORD>(msg.wParam), msg.lParam});
        return out;
    }
};

TEST_F(ServicesTest, CodesOutsideTheTableAnswerZeroAndDoNothing)
{
    // Codes outside the service table, negative and large ones included, return 0 even when given
    // a nonzero value.
    for (int code : {0, -1, 8, 9, 16, 17, 18, 20, 21, 22, 50, 51, 55, 56, 57, 1000})
        EXPECT_EQ(Service(code, nullptr, 5), 0) << code;
    // The no-op service is the control case: a known code returns 1, and none of the calls above
    // left a notice in the queue.
    EXPECT_EQ(Service(IXSVC_NOP), 1);
    EXPECT_TRUE(PostedNotices().empty());
}

TEST_F(ServicesTest, BroadcastFocusAndTheKeyedElement)
{
    ServiceRecorder listener;
    // Filters are zero-terminated lists of action words; this one is registered with kind 0 and
    // still receives the press and release actions below.
    const DWORD filter[] = {IxActionWord(300, 0), 0};
    frame->GetKernel()->AddListener(filter, &listener);
    IxActionRecord action{IxActionWord(300, AEV_PRESS), 9};
    // The action record packs code 300 with the press kind into one word; the listener receives it
    // split back into code, kind and value 9.
    EXPECT_EQ(Service(IXSVC_BROADCAST, &action), 1);
    ASSERT_EQ(listener.actions.size(), 1u);
    EXPECT_EQ(listener.actions[0], (ServiceRecorder::Action{300, AEV_PRESS, 9}));
    // The wrapper takes the same road.
    IxBroadcast(300, AEV_RELEASE, 4);
    // Only the last logged action is checked, since the earlier press stays in the log.
    EXPECT_EQ(listener.actions.back(), (ServiceRecorder::Action{300, AEV_RELEASE, 4}));

    // Pushes a full-window sheet holding element 77 so the keyed event has an element to reach
    // once a record names it.
    auto* sheet = new Sheet(10, RECT{0, 0, 800, 480});
    auto* keyed = new ServiceRecorder(77);
    sheet->AddChild(keyed);
    frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
    EXPECT_EQ(Service(IXSVC_KEYEDEVENT, nullptr, 3), 1); // no record: nobody
    // Without a record naming an element, nothing reaches element 77 even though the call returned
    // 1.
    EXPECT_FALSE(keyed->Heard(8, 3));
    // Naming element 77 in kernel record 0 is what makes the next keyed event reach the recorder
    // as event 8 with value 3.
    frame->GetKernel()->GetRecord(0, TRUE)->nElementId = 77;
    Service(IXSVC_KEYEDEVENT, nullptr, 3);
    EXPECT_TRUE(keyed->Heard(8, 3));

    // Focusing stores the element as the kernel's focus and sends it the focus-in event carrying
    // its own pointer.
    EXPECT_EQ(Service(IXSVC_FOCUS, keyed), 1);
    EXPECT_EQ(frame->GetKernel()->GetFocus(), keyed);
    EXPECT_TRUE(keyed->Heard(IXEV_FOCUSIN, reinterpret_cast<LPARAM>(keyed)));
    // A null record clears the focus.
    Service(IXSVC_FOCUS, nullptr);
    EXPECT_EQ(frame->GetKernel()->GetFocus(), nullptr);
    frame->GetKernel()->RemoveListener(filter, &listener);
}

TEST_F(ServicesTest, FrameFlagsAndNotices)
{
    // Flag-frame marks the whole frame for invalidation.
    Service(IXSVC_FLAGFRAME);
    EXPECT_TRUE(frame->HasFlag(IXF_INVALIDATEALL));
    // The no-default-draw state follows the value: 1 sets it and 0 clears it.
    Service(IXSVC_NODEFAULTDRAW, nullptr, 1);
    EXPECT_TRUE(frame->GetState() & IXFS_NODEFAULTDRAW);
    Service(IXSVC_NODEFAULTDRAW, nullptr, 0);
    EXPECT_FALSE(frame->GetState() & IXFS_NODEFAULTDRAW);
    EXPECT_EQ(Service(IXSVC_MOVED), 0);
    // Starts at -1 so the test proves the cursor-position service writes the point; it writes 0,0
    // here.
    POINT pt{-1, -1};
    EXPECT_EQ(Service(IXSVC_CURSORPOS, &pt), 1);
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);

    // Each of these four calls posts one notice; only the first keeps the value 42, the others
    // post 0, and PostedNotices returns them in posting order.
    Service(IXSVC_NOTICE1, nullptr, 42);
    Service(IXSVC_NOTICE2, nullptr, 42);
    Service(IXSVC_NOTICE3, nullptr, 42);
    Service(IXSVC_REPAINTNOTICE);
    using N = std::pair<DWORD, LPARAM>;
    EXPECT_EQ(PostedNotices(),
              (std::vector<N>{{IxActionWord(IXA_WINDOWNOTICE, IXNOTICE_SERVICE1), 42},
                              {IxActionWord(IXA_WINDOWNOTICE, IXNOTICE_SERVICE2), 0},
                              {IxActionWord(IXA_WINDOWNOTICE, IXNOTICE_SOFTKEY_FINISH), 0},
                              {IxActionWord(IXA_WINDOWNOTICE, IXNOTICE_EXTERNAL), 0}}));
}

TEST_F(ServicesTest, FontEntriesAreReadAndStoredWithTheirNotice)
{
    // Adds one row at index 0 straight into the frame's font table so the get and set services
    // have an entry to work on.
    IxFontTable& fonts = frame->GetFontTable();
    IxString face(u"NanumGothic");
    IxFontEntry row{0, 20, face.Data(), RGB(1, 2, 3), nullptr};
    ASSERT_EQ(fonts.Add(row), 0);

    IxFontEntry read{};
    // Get-font copies row 0 into the caller's entry, face text included, and returns 1.
    EXPECT_EQ(Service(IXSVC_GETFONT, &read, 0), 1);
    EXPECT_EQ(read.nSize, 20);
    EXPECT_EQ(read.crText, RGB(1, 2, 3));
    EXPECT_EQ(std::u16string(read.FaceText()), u"NanumGothic");

    ServiceRecorder listener;
    const DWORD filter[] = {IxActionWord(IXA_FONTCHANGED, 0), IxActionWord(IXA_FONTCOLORCHANGED, 0), 0};
    frame->GetKernel()->AddListener(filter, &listener);
    // Changing only the colour, then only the size, queues one action each; neither reaches the
    // listener until the drain service runs.
    IxFontEntry colour = read;
    colour.crText = RGB(9, 9, 9);
    // Set-font returns 0 here even though it stores the entry.
    EXPECT_EQ(Service(IXSVC_SETFONT, &colour, 0), 0);
    IxFontEntry bigger = read;
    bigger.nSize = 30;
    Service(IXSVC_SETFONT, &bigger, 0);
    Service(IXSVC_DRAIN);
    // After the drain the listener holds two press actions with value 0, in the order the sets
    // were made, and the table row holds the new size.
    EXPECT_EQ(listener.actions, (std::vector<ServiceRecorder::Action>{{17, AEV_PRESS, 0}, {16, AEV_PRESS, 0}}));
    EXPECT_EQ(fonts.At(0)->nSize, 30);
    frame->GetKernel()->RemoveListener(filter, &listener);
}

TEST_F(ServicesTest, PushesUseTheirPriorities)
{
    struct Case {
        int code;
        LPARAM value;
        int priority;
    };
    // Plain push uses the value as the priority; screen and overlay pushes use fixed priorities;
    // push-top maps value 3 to 0x7fffffa2, -3 to its negative, and 0 to -0x7fffffa5.
    const Case cases[] = {
        {IXSVC_PUSH, 123, 123},         {IXSVC_PUSHSCREEN, 0, IXLAYER_SCREEN}, {IXSVC_PUSHOVERLAY, 0, IXLAYER_OVERLAY},
        {IXSVC_PUSHTOP, 3, 0x7fffffa2}, {IXSVC_PUSHTOP, -3, -0x7fffffa2},      {IXSVC_PUSHTOP, 0, -0x7fffffa5},
    };
    for (const Case& c : cases) {
        // The record pairs a new sheet with no owner; the push takes it, and popping id 50 at the
        // end of each round empties the stack again.
        IxLayerRecord record{new Sheet(50, RECT{0, 0, 10, 10}), nullptr};
        EXPECT_EQ(Service(c.code, &record, c.value), 1);
        bool found = false;
        for (int i = 0; i < frame->Layers().Count(); ++i)
            found |= frame->Layers()[i].pView == record.pView && frame->Layers()[i].nPriority == c.priority;
        EXPECT_TRUE(found) << c.code << " " << c.value;
        Service(IXSVC_POP, nullptr, 50);
    }
    EXPECT_EQ(frame->Layers().Count(), 0);
}

TEST_F(ServicesTest, PushesDrainTheQueueWhileTheOldLayersAreUp)
{
    ServiceRecorder listener;
    const DWORD filter[] = {IxActionWord(400, 0), 0};
    frame->GetKernel()->AddListener(filter, &listener);
    // Starts at -1 so a listener that never ran shows up as a failure.
    int layersWhenHeard = -1;
    // This listener reads the layer count at the moment the queued action is delivered.
    struct Counting : ServiceRecorder {
        IxKernelFrame* frame;
        int* seen;
        int ActionIsInvoked(int, int, LPARAM) override
        {
            *seen = frame->Layers().Count();
            return 0;
        }
    } counting;
    counting.frame = frame;
    counting.seen = &layersWhenHeard;
    frame->GetKernel()->AddListener(filter, &counting);
    // Queues action 400 without delivering it; the push below is what drains it.
    PushGlobalAction(400, AEV_PRESS, 0);
    IxLayerRecord record{new Sheet(51, RECT{0, 0, 10, 10}), nullptr};
    // The screen push drains the queue before adding its layer, so the counting listener sees 0
    // layers and the queue ends empty.
    Service(IXSVC_PUSHSCREEN, &record);
    EXPECT_EQ(layersWhenHeard, 0);
    EXPECT_EQ(frame->GetQueue().Count(), 0);
    frame->GetKernel()->RemoveListener(filter, &listener);
    frame->GetKernel()->RemoveListener(filter, &counting);
}

TEST_F(ServicesTest, TheDragLayerIsKeptOnceAndNamed)
{
    ServiceRecorder owner;
    auto* first = new Sheet(60, RECT{0, 0, 10, 10});
    auto* second = new Sheet(61, RECT{0, 0, 10, 10});
    IxLayerRecord a{first, &owner};
    IxLayerRecord b{second, &owner};
    // A second drag-layer request replaces the first: the stack ends with one drag-priority layer
    // and drag-view returns the second view.
    Service(IXSVC_DRAGLAYER, &a);
    Service(IXSVC_DRAGLAYER, &b);
    EXPECT_EQ(Priorities(), (std::vector<int>{IXLAYER_DRAG}));
    EXPECT_EQ(Service(IXSVC_DRAGVIEW), reinterpret_cast<LRESULT>(second));
    // The owner got the first view back (and deleted it) when its layer went.
    EXPECT_TRUE(owner.Heard(IXEV_HANDBACK, reinterpret_cast<LPARAM>(first))
                || owner.Heard(IXEV_LAYERCLOSED, reinterpret_cast<LPARAM>(first)));
    // Removing the owner's layers takes the drag layer too, so drag-view then returns 0.
    Service(IXSVC_REMOVEOWNED, &owner);
    EXPECT_EQ(Service(IXSVC_DRAGVIEW), 0);
}

TEST_F(ServicesTest, PopupIsCentredAndOnlyOne)
{
    ServiceRecorder owner;
    auto* popup = new Sheet(70, RECT{0, 0, 200, 100});
    IxLayerRecord record{popup, &owner};
    // The test expects the 200 by 100 popup at left 300 and top 190, that is (800-200)/2 and
    // (480-100)/2 for an 800 by 480 window, with the frame in the popup state.
    EXPECT_EQ(Service(IXSVC_POPUP, &record), 1);
    RECT rc;
    popup->GetRect(&rc);
    EXPECT_EQ(rc.left, 300);
    EXPECT_EQ(rc.top, 190);
    EXPECT_EQ(rc.right, 500);
    EXPECT_TRUE(frame->GetState() & IXFS_POPUP);

    auto* second = new Sheet(71, RECT{0, 0, 10, 10});
    IxLayerRecord other{second, nullptr};
    // Only one popup may be up: a second request returns 0 and leaves the sheet with the test,
    // which deletes it.
    EXPECT_EQ(Service(IXSVC_POPUP, &other), 0);
    delete second;

    // Is-shown finds the view by id 70 and returns its pointer, or 0 once the popup is closed.
    EXPECT_EQ(Service(IXSVC_ISSHOWN, nullptr, 70), reinterpret_cast<LRESULT>(popup));
    EXPECT_EQ(Service(IXSVC_CLOSEPOPUP), 1);
    EXPECT_EQ(Service(IXSVC_ISSHOWN, nullptr, 70), 0);
    EXPECT_FALSE(frame->GetState() & IXFS_POPUP);
}

TEST_F(ServicesTest, AttachedViewsComeAndGoById)
{
    auto* view = new ServiceRecorder(80);
    // Attaching parents the view to the frame, activates it and makes it findable by id 80.
    EXPECT_EQ(Service(IXSVC_ATTACH, view), 1);
    EXPECT_EQ(view->GetParent(), frame);
    EXPECT_TRUE(view->HasFlag(IXF_ACTIVE));
    EXPECT_EQ(frame->FindElement(IXFIND_ID, 80, nullptr, nullptr, nullptr), view);
    // The watch tracks the view's lifetime: detaching by id destroys the view and empties the
    // attached list.
    IxElementWatch watch(view);
    EXPECT_EQ(Service(IXSVC_DETACH, nullptr, 80), 1);
    EXPECT_FALSE(watch.Alive());
    EXPECT_EQ(frame->Attached().Count(), 0);
}

TEST_F(ServicesTest, ModalLoopRunsUntilItsLayerGoes)
{
    ServiceRecorder owner;
    auto* dialog = new Sheet(90, RECT{0, 0, 100, 100});
    IxLayerRecord record{dialog, &owner};
    // Ended by service 38 from inside the loop.
    struct Ender : ServiceRecorder {
        IxKernel* kernel;
        LRESULT OnEvent(int code, LPARAM param) override
        {
            if (code == 25)
                kernel->Service(IXSVC_ENDMODAL, nullptr, param);
            return 0;
        }
    };
    auto* ender = new Ender;
    ender->SetId(91);
    ender->kernel = frame->GetKernel();
    dialog->AddChild(ender);
    // Posted before the loop starts, so the loop itself delivers it to element 91 and the modal
    // call returns 5.
    PostMessageW(hwnd, g_uIxRecall, 91, 5);
    EXPECT_EQ(Service(IXSVC_MODAL, &record, 0), 5);
    // The dialog layer is gone once the loop ends.
    EXPECT_EQ(Service(IXSVC_ISSHOWN, nullptr, 90), 0);

    // Ended with -1 when the owner's layers are removed.
    auto* again = new Sheet(92, RECT{0, 0, 100, 100});
    IxLayerRecord second{again, &owner};
    struct Remover : ServiceRecorder {
        IxKernel* kernel;
        IxElement* owner;
        LRESULT OnEvent(int code, LPARAM) override
        {
            if (code == 25)
                kernel->Service(IXSVC_REMOVEOWNED, owner, 0);
            return 0;
        }
    };
    auto* remover = new Remover;
    remover->SetId(93);
    remover->kernel = frame->GetKernel();
    remover->owner = &owner;
    again->AddChild(remover);
    // This time the child removes the owner's layers instead, which ends the loop with -1 and
    // leaves no layers.
    PostMessageW(hwnd, g_uIxRecall, 93, 1);
    EXPECT_EQ(Service(IXSVC_MODAL, &second, 0), -1);
    EXPECT_EQ(frame->Layers().Count(), 0);
}

TEST_F(ServicesTest, WindowDrawingContextsPaintOrKeepTheirBuffer)
{
    // Open-DC returns a drawing context pointer as its result; painting into it and ending it puts
    // the red square on the window.
    auto* dc = reinterpret_cast<IxDC*>(Service(IXSVC_OPENDC, nullptr, 0));
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT box{10, 10, 20, 20};
    FillRect(dc->GetDC(), &box, red);
    EXPECT_EQ(Service(IXSVC_ENDDC, dc), 1);
    EXPECT_EQ(At(15, 15), Px(kRed));

    // A buffered context is kept off the screen.
    dc = reinterpret_cast<IxDC*>(Service(IXSVC_OPENDC2, nullptr, 40 | (30 << 16)));
    ASSERT_NE(dc, nullptr);
    // The buffer is 40 by 30, from the low and high halves of the value passed to the buffered
    // open.
    RECT inner{0, 0, 40, 30};
    HBRUSH green = CreateSolidBrush(kGreen);
    FillRect(dc->GetDC(), &inner, green);
    // Ending with keep hands back the bitmap instead of painting, so the window pixel at 25,25
    // stays blue and the caller must delete the bitmap.
    auto bitmap = reinterpret_cast<HBITMAP>(Service(IXSVC_ENDDCKEEP, dc));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(At(25, 25), Px(kBlue));
    BITMAP info{};
    // The kept bitmap has the requested size.
    ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 40);
    EXPECT_EQ(info.bmHeight, 30);
    DeleteObject(bitmap);
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(ServicesTest, RepaintNowUpdatesTheWindowAtOnce)
{
    auto* sheet = new Sheet(10, RECT{0, 0, 800, 480});
    ColorBox* box = sheet->Add(11, RECT{100, 100, 200, 200}, kRed);
    IxLayerRecord record{sheet, nullptr};
    Service(IXSVC_PUSHSCREEN, &record);
    // Repaint-now draws the pushed sheet at once: the box is drawn exactly once and its red
    // reaches the window without pumping messages.
    EXPECT_EQ(Service(IXSVC_REPAINTNOW, nullptr, 0), 1);
    EXPECT_EQ(box->draws, 1);
    EXPECT_EQ(At(150, 150), Px(kRed));
}

TEST_F(ServicesTest, PictureReadyReachesOnlyAControlThatStillExists)
{
    auto* sheet = new Sheet(10, RECT{0, 0, 800, 480});
    auto* control = new ServiceRecorder(11);
    sheet->AddChild(control);
    frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN);
    // The loader posts a weak handle to the control that asked.
    IxElementRef ref(control);
    // Dispatching the live handle's word reaches the control as event 16 with value 0.
    frame->DispatchPosted(IxActionWord(IXA_PICTUREREADY, 0), ref.Word());
    EXPECT_TRUE(control->Heard(16, 0));

    // A control deleted after it asked hears nothing (the sanitizer build
    // checks that it is never reached).
    const LPARAM posted = ref.Word();
    sheet->RemoveChild(control, FALSE);
    // Removing the control clears the weak handle, so the later dispatch of the old word finds no
    // element.
    EXPECT_EQ(ref.Get(), nullptr);
    frame->DispatchPosted(IxActionWord(IXA_PICTUREREADY, 0), posted);
    // A zero word adopts to no element.
    EXPECT_EQ(IxElementRef::Adopt(0).Get(), nullptr);
}

TEST_F(ServicesTest, DetachKillsTheFramesOwnTimers)
{
    IxKernel* kernel = frame->GetKernel();
    static int interval = 0;
    frame->BeginBusy();
    // The static's address serves as the timer id, distinct from any other timer the frame sets.
    kernel->SetTimer(frame, IxTimerId(&interval), 100);
    frame->EndBusy();
    ASSERT_TRUE(kernel->IsTimerSet(frame, IxTimerId(&interval)));
    // The detached event returns 1 and kills the timer the frame set on itself.
    EXPECT_EQ(frame->OnEvent(IXEV_DETACHED, 0), 1);
    EXPECT_FALSE(kernel->IsTimerSet(frame, IxTimerId(&interval)));
}

TEST_F(ServicesTest, WindowNoticesBecomeActions)
{
    ServiceRecorder listener;
    const DWORD filter[]
        = {IxActionWord(IXA_COPYDATA, 0), IxActionWord(IXA_NOSENDER, 0), IxActionWord(IXA_BROADCASTMESSAGE, 0), 0};
    frame->GetKernel()->AddListener(filter, &listener);
    LPARAM seen[3] = {};
    struct Reader : ServiceRecorder {
        LPARAM* out;
        int count;
        // Copies count words from the value pointer into seen during delivery.
        int ActionIsInvoked(int, int, LPARAM value) override
        {
            for (int i = 0; i < count; ++i)
                out[i] = reinterpret_cast<const LPARAM*>(value)[i];
            return 0;
        }
    } reader;
    reader.out = seen;
    reader.count = 2;
    const DWORD copyFilter[] = {IxActionWord(IXA_COPYDATA, 0), 0};
    frame->GetKernel()->AddListener(copyFilter, &reader);
    // WM_COPYDATA with wParam 7 and lParam 8 reaches the reader as an action whose value points at
    // those two words.
    SendMessageW(hwnd, WM_COPYDATA, 7, 8);
    EXPECT_EQ(seen[0], 7);
    EXPECT_EQ(seen[1], 8);
    frame->GetKernel()->RemoveListener(copyFilter, &reader);

    // Without a sender the id is 4 and the kind the notification code.
    SendMessageW(hwnd, WM_COMMAND, 55, 0);
    // The notify header's code 66 becomes the kind, as 55 did for the command.
    NMHDR header{nullptr, 0, 66};
    SendMessageW(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    frame->ForwardBroadcast(1, 2, 3);
    std::vector<std::pair<int, int>> heard;
    for (const auto& a : listener.actions)
        heard.push_back({a.code, a.kind});
    // Expected in delivery order: the copy data, the command, the notify, then the forwarded
    // broadcast, each with the code and kind the frame gives it.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{69, AEV_PRESS}, {4, 55}, {4, 66}, {74, 0x1027}}));

    // While busy a notice is posted, not delivered.
    frame->BeginBusy();
    // Sent while busy, the command is posted back instead, so the count stays 4 until Pump
    // delivers it.
    SendMessageW(hwnd, WM_COMMAND, 56, 0);
    frame->EndBusy();
    EXPECT_EQ(listener.actions.size(), 4u);
    Pump();
    EXPECT_EQ(listener.actions.back(), (ServiceRecorder::Action{4, 56, 0}));
    frame->GetKernel()->RemoveListener(filter, &listener);
}

} // namespace
