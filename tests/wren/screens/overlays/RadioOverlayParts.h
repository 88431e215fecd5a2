// What the tests of the FM and AM overlays share: the scripted tuner's
// fixture with the unit's pictures and fonts, a band's view in an overlay
// layer of its own, the kernel's queue and timers run to rest, and the
// actions the view posted and the tuner was asked.
#pragma once

#include "Lib_cpp/controls/TextLabel.h"
#include "Source/base/ShellIds.h"
#include "Source/ui/OverlaySheet.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/ActionListener.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/models/RadioFixture.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace radiotest {

inline std::string Ascii(const IxString& text)
{
    std::string out;
    for (const char16_t* p = text.Text(); p && *p; ++p)
        out.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    return out;
}

class RadioOverlayFixture : public RadioFixture {
protected:
    // The unit's pictures of the overlay (e.g. {"OSD", "Basic"}) and the
    // actions whose posts the test hears.
    void SetUpOverlay(std::initializer_list<const char*> pictures, std::initializer_list<int> heard)
    {
        SetUpScreen(pictures);
        posted = std::make_unique<frametest::PostedActions>(heard);
    }
    // The unit's pictures of the overlay, the frame and its fonts.
    void SetUpScreen(std::initializer_list<const char*> pictures)
    {
        unitpictures::Put(unit.Root(), pictures);
        RadioFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
    }
    void TearDown() override
    {
        if (layer && frame->IsLayerShown(FID_OSD))
            frame->PopLayer(FID_OSD);
        Drain();
        posted.reset();
        RadioFixture::TearDown();
    }
    // The band opened with the audio and tuned.
    void OpenTuned(bool fm)
    {
        Open(fm);
        TakeAudio();
        Confirm();
    }
    // The band's view shown in a layer at (x, 0) of the given size, the
    // layer's time-out given (0: none).
    void ShowInLayer(bool fm, IxView* view, int x, int width, int height, int timeout)
    {
        MakeLayer(x, width, height, timeout);
        ShowPage(fm ? FID_FM : FID_AM, view, width, height);
    }
    // An overlay layer at (x, 0) of the given size, its time-out given (0:
    // none), not shown yet.
    void MakeLayer(int x, int width, int height, int timeout)
    {
        layer = new COverlaySheet(timeout);
        IxElementParams params{};
        params.Clear();
        params.Set(x, 0, width, height, FID_OSD, IXF_HIDDEN);
        layer->Create(&params);
    }
    // The view, the layer's page of that id and the layer's size, shown
    // with its layer; the tuner's calls and the posts so far are forgotten.
    void ShowPage(int page, IxView* view, int width, int height)
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, width, height, page, IXF_CREATEONACTIVATE);
        view->Create(&params);
        layer->AddPage(view);
        frame->EndBusy();
        ASSERT_TRUE(frame->PushLayer(layer, nullptr, IXLAYER_OVERLAY));
        layer->SetPage(2, page, 0);
        frame->BeginBusy();
        if (model && model->IsTuning())
            Confirm();
        Drain();
        log.clear();
        Heard();
    }
    void Drain()
    {
        frame->EndBusy();
        kernel->DrainQueue();
        frame->SyncTimers();
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
        frame->BeginBusy();
    }
    void Key(int code, int kind)
    {
        PushGlobalAction(code, kind, 0);
        Drain();
    }
    // What the view posted since the last look, as "code/kind ...".
    std::string Heard()
    {
        std::string out;
        out.swap(posted->text);
        return out;
    }
    // What the tuner was asked since the last look.
    std::string Calls()
    {
        std::string out;
        for (const auto& call : log)
            out += call + ";";
        log.clear();
        return out;
    }
    // The text of a label of the view, or "(none)".
    static std::string TextOf(IxView* view, int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(view->FindElement(IXFIND_ID, id, nullptr, view, view));
        return label ? Ascii(label->GetText()) : "(none)";
    }

    std::unique_ptr<frametest::PostedActions> posted;
    COverlaySheet* layer = nullptr;
};

} // namespace radiotest
