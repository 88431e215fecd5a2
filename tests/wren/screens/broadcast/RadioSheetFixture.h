// What the FM and AM screen tests share: the FM (or AM) model over the
// scripted tuner on the manual clock, the unit's generated pictures and
// fonts, and the screen made over the model and shown as the screen layer;
// the control page's buttons and keys as the kernel delivers their
// gestures.
#pragma once

#include "Lib_cpp/controls/ElementApi.h"
#include "Source/screens/broadcast/BroadcastCodes.h"
#include "Source/screens/broadcast/RadioSheets.h"
#include "Source/ui/UnitFonts.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/ui/RadioViewFixture.h"

#include <filesystem>

namespace radiosheettest {

using namespace radioviewtest;

class RadioSheetFixture : public RadioViewFixture {
protected:
    void SetUp() override
    {
        unitpictures::Put(unit.Root(), {"Radio", "Basic", "Multi media", "DMB_DAB", "Bluetooth", "DVD", "etc"});
        RadioViewFixture::SetUp();
        FillUnitFonts(frame->GetFontTable(), g_nFontIndex);
    }
    // The FM or AM model over the tuner's own band plan, tuned.
    void OpenFm()
    {
        Open(true);
        TakeAudio();
        Confirm();
    }
    void OpenAm()
    {
        Open(false);
        TakeAudio();
        Confirm();
    }
    // The next model starts from the defaults again.
    void ForgetRecord()
    {
        std::error_code gone;
        for (const char* name : {"Wren_FMRadio.reg", "Wren_AMRadio.reg"})
            std::filesystem::remove(unit.Host("NAND/DATA") + "/" + name, gone);
    }
    // The screen over the model, shown: its control page is built.
    CFmAmRadioSheet* ShowSheet()
    {
        sheet = model->IsFm() ? static_cast<CFmAmRadioSheet*>(new CFMRadioSheet(model))
                              : static_cast<CFmAmRadioSheet*>(new CAMRadioSheet(model));
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, kViewId, 0);
        sheet->Create(&params);
        view = sheet;
        Push();
        log.clear();
        return sheet;
    }
    IxElement* Page() { return sheet->FindElement(IXFIND_ID, BCP_CONTROL, nullptr, sheet, sheet); }
    bool Pressed(int id) { return Page() && ChildHasFlags(Page(), id, IXF_PRESSED); }
    // The seek the tuner runs stops on the station.
    void SeekStops(int frequency)
    {
        Found({{frequency, 40}}, TunerReport::StationFound);
        Found({}, TunerReport::SearchEnded);
        Drain();
    }
    // A finger on the screen for ms, on the manual clock.
    void Hold(int x, int y, int ms)
    {
        PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Drain();
        for (int done = 0; done < ms; done += 10) {
            Wait(10);
            Drain();
        }
        PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Drain();
    }
    void Tap(int x, int y) { Hold(x, y, 50); }
    // The centre of preset button i (0-7) on the screen.
    static POINT PresetAt(int i) { return POINT{9 + 162 * (i % 4) + 78, 349 + 66 * (i / 4) + 29}; }
    // The calls the tuner got since the last look.
    Log Calls()
    {
        Log out;
        out.swap(log);
        return out;
    }

    CFmAmRadioSheet* sheet = nullptr;
};

} // namespace radiosheettest
