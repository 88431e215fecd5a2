// What the radio view tests share: the FM model over the scripted tuner (a
// band of twenty channels from 87.50 MHz by 0.10 MHz, each named) on
// the manual clock, and a radio view over the whole screen with the
// frequency, station name, channel position, stereo and mono marks, the
// tuning mark and the scan indicator.
#pragma once

#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Source/ui/RadioView.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/RadioFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace radioviewtest {

using namespace radiotest;

inline constexpr int kViewId = 5342;
inline constexpr int kScanPanel = 9102;
inline constexpr int kFirst = 8750;
inline constexpr int kLast = 8940;
inline constexpr int kStep = 10;
inline constexpr int kNamed = 8770;

// A screen without a scan popup: the scan indicator stands for it.
class IndicatorRadioView : public CRadioView {
public:
    using CRadioView::CRadioView;
    IxElement* MakeScanPopup() override { return nullptr; }
};

class RadioViewFixture : public RadioFixture {
protected:
    void SetUp() override
    {
        RadioFixture::SetUp();
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        IxFontTable& fonts = frame->GetFontTable();
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -26, &kFace, RGB(230, 234, 240), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -40, &kFace, RGB(255, 255, 255), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -96, &kFace, RGB(255, 255, 255), nullptr});
    }
    void TearDown() override
    {
        if (view && frame->IsLayerShown(kViewId))
            frame->PopLayer(kViewId);
        Drain();
        view = nullptr;
        RadioFixture::TearDown();
    }
    // The FM model over a band of twenty named channels, tuned.
    void OpenModel()
    {
        tuner = new Tuner(true, &log);
        tuner->plan = {1, kFirst, kLast, kStep};
        tuner->names.assign(static_cast<std::size_t>(kLast - kFirst + 1), u"");
        for (int f = kFirst; f <= kLast; f += kStep) {
            const std::string name = "CH " + std::to_string((f - kFirst) / kStep + 1);
            tuner->names[static_cast<std::size_t>(f - kFirst)] = std::u16string(name.begin(), name.end());
        }
        tuner->names[kNamed - kFirst] = u"KBS 쿨FM";
        model = new CFMRadioModel(tuner);
        model->SystemStart();
        TakeAudio();
        Confirm();
    }
    template <class T> T* Place(IxView* parent, T* element, int id, RECT rc, DWORD flags = 0)
    {
        element->SetId(id);
        element->SetRectNow(rc);
        element->SetFlags(flags, IXF_PENDING);
        parent->AddChild(element);
        return element;
    }
    IxStaticText* Text(IxView* parent, int id, RECT rc, int font, DWORD flags)
    {
        auto* label = Place(parent, new IxStaticText, id, rc, flags);
        label->SetProperty(IXP_FONT, font);
        return label;
    }
    // A rounded-off box with a centred label.
    void Badge(int id, const char16_t* text, COLORREF colour, RECT rc, DWORD flags = 0)
    {
        const int w = rc.right - rc.left;
        const int h = rc.bottom - rc.top;
        auto* box = Place(view, new frametest::Sheet(id, RECT{}), id, rc, flags);
        box->SetBackground(new IxColorImage(colour, w, h));
        auto* label = Text(box, 0, RECT{0, 0, w, h}, 0, IXF_VCENTER | IXF_HCENTER);
        IxString held(text);
        label->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&held));
    }
    // The view (a main screen's without a scan popup unless made is given)
    // with every child it fills except those listed.
    CRadioView* MakeView(std::vector<int> without = {}, CRadioView* made = nullptr)
    {
        auto lacks = [&](int id) { return std::find(without.begin(), without.end(), id) != without.end(); };
        view = made ? made : new IndicatorRadioView(0, model);
        view->SetId(kViewId);
        view->SetRectNow(RECT{0, 0, 800, 480});
        view->SetFlags(0, IXF_PENDING);
        view->SetBackground(new IxColorImage(RGB(18, 22, 30), 800, 480));
        if (!lacks(RVC_FREQUENCY))
            Text(view, RVC_FREQUENCY, RECT{40, 120, 760, 240}, 2, IXF_VCENTER | IXF_HCENTER);
        if (!lacks(RVC_CHANNELNAME))
            Text(view, RVC_CHANNELNAME, RECT{40, 250, 760, 300}, 1, IXF_VCENTER | IXF_HCENTER);
        if (!lacks(RVC_CHANNELCOUNT))
            Text(view, RVC_CHANNELCOUNT, RECT{680, 24, 780, 64}, 1, IXF_VCENTER);
        if (!lacks(RVC_CHANNELPOS))
            Text(view, RVC_CHANNELPOS, RECT{540, 24, 680, 64}, 1, IXF_VCENTER | IXF_HEND);
        if (!lacks(RVC_STEREO))
            Badge(RVC_STEREO, u"STEREO", RGB(40, 130, 70), RECT{24, 24, 164, 64}, IXF_HIDDEN);
        if (!lacks(RVC_MONO))
            Badge(RVC_MONO, u"MONO", RGB(80, 86, 100), RECT{24, 24, 164, 64}, IXF_HIDDEN);
        if (!lacks(RVC_TUNINGMARK))
            Badge(RVC_TUNINGMARK, u"수신 중", RGB(190, 120, 30), RECT{180, 24, 320, 64}, IXF_HIDDEN);
        Badge(kScanPanel, u"채널 검색 중…", RGB(30, 90, 170), RECT{200, 360, 600, 430}, IXF_HIDDEN);
        view->AddIconIndicator(RVI_SCANNING, kScanPanel, 0, 0);
        return view;
    }
    void Push()
    {
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(view, nullptr, IXLAYER_SCREEN));
        Repaint();
        frame->BeginBusy();
        // Coming up, the view tunes the model's current frequency.
        if (model->IsTuning())
            Confirm();
        Drain();
    }
    void Repaint()
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // Lets what the model queued reach the view, then paints.
    void Drain()
    {
        frame->EndBusy();
        kernel->DrainQueue();
        frame->SyncTimers();
        Repaint();
        frame->BeginBusy();
    }
    // A button of the screen, as the kernel delivers it.
    void Press(int id, int kind = AEV_DEFAULT)
    {
        PushGlobalAction(id, kind, 0);
        Drain();
    }
    // A finger on the screen, let go after 50 ms on the manual clock.
    void Tap(int x, int y)
    {
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Drain();
        Wait(50);
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Drain();
    }
    IxElement* Child(int id) { return view->FindElement(IXFIND_ID, id, nullptr, view, view); }
    bool Visible(int id)
    {
        IxElement* child = Child(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    std::string TextOf(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(Child(id));
        if (!label)
            return "-";
        std::string out;
        for (const char16_t* p = label->GetText().Text(); *p; ++p)
            out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
        return out;
    }

    CRadioView* view = nullptr;
};

} // namespace radioviewtest
