// What the media view tests share: a media model over the fake media engine
// that also offers the views' trick, preview, A-B and storage services (each
// call logged, each answer set by the test), twelve generated files, a model
// center, and a media sheet laid out as a music screen: folder, title,
// previous and next names, "n/m" number, position and length, play and
// pause, a progress bar with A-B markers, the repeat and random indicators
// and the message and storage entries as text indicators.
#pragma once

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/controls/TextLabel.h"
#include "Lib_cpp/image/Image.h"
#include "Source/base/ShellIds.h"
#include "Source/models/MediaViewServices.h"
#include "Source/models/ModelCenterBase.h"
#include "Source/ui/MediaProgressBar.h"
#include "Source/ui/MediaSheet.h"
#include "tests/common/FrameWindow.h"
#include "tests/common/Screenshot.h"
#include "tests/wren/models/MediaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace mediaviewtest {

using modeltest::Log;

// A file model with the services of the views.
class ServicedModel : public mediatest::TestMediaModel, public IxMediaViewServices {
public:
    // The model's services entry is pointed at this same object, so the services the views reach
    // are the logging overrides below.
    ServicedModel(devices::IxPlayer* player, const LPCWSTR* extensions, int count)
        : TestMediaModel(player, extensions, count)
    {
        m_faces.services = this;
    }

    // Each service call only logs its name and argument through Did and reports TRUE.
    BOOL StartTargetScan(int d) override { return Did("target scan ", d); }
    BOOL SkipScan(int d) override { return Did("skip scan ", d); }
    BOOL FastSearchBack(int step) override { return Did("fast back ", step); }
    BOOL FastSearchForward(int step) override { return Did("fast forward ", step); }
    BOOL AutoStep(int d) override { return Did("auto step ", d); }
    // The state getters answer the public fields below, which a test sets before it posts a
    // notification.
    int GetSkipDirection() const override { return skipDirection; }
    int GetAutoStepDirection() const override { return autoStepDirection; }
    int GetFastSearchSpeed() const override { return fastSpeed; }
    BOOL IsPreviewing() const override { return previewing; }
    BOOL PreviewStep(int d) override { return Did("preview ", d); }
    BOOL PlayPreviewed() override { return Did("play previewed", -1); }
    IxString GetPreviewName() const override { return IxString(previewName.c_str()); }
    int GetAPoint() const override { return aPoint; }
    int GetBPoint() const override { return bPoint; }
    BOOL IsScanning() const override { return scanning; }
    // Both storage getters answer the same field, storage.
    int GetTargetStorageId() const override { return storage; }
    int GetFirstMountedStorageId() const override { return storage; }
    BOOL HasStorageWaiting() const override { return storageWaiting; }
    BOOL SelectStorage(int id) override { return Did("select storage ", id); }
    void TakeScanResults() override { Did("scan results", -1); }
    // Logs the flags and zone, then returns what the base model answers.
    DWORD TakeSource(DWORD* granted, DWORD flags, int zone) override
    {
        calls.push_back("take " + std::to_string(flags) + " zone " + std::to_string(zone));
        return TestMediaModel::TakeSource(granted, flags, zone);
    }
    DWORD ReleaseSource(DWORD* granted, DWORD flags, int zone) override
    {
        calls.push_back("release " + std::to_string(flags) + " zone " + std::to_string(zone));
        return TestMediaModel::ReleaseSource(granted, flags, zone);
    }
    // Only logged; the base SystemInit is not called.
    void SystemInit() override { calls.push_back("system init"); }
    void SetTrickBits(DWORD bits) { TrickPlay().SetBits(bits); }
    using IxModel::Notify;

    // Read and emptied by the fixture's Calls().
    Log calls;
    int skipDirection = 0, autoStepDirection = 0, fastSpeed = 0;
    BOOL previewing = FALSE, scanning = FALSE, storageWaiting = FALSE;
    std::u16string previewName;
    // -1 is the value the tests read as no point set.
    int aPoint = -1, bPoint = -1;
    int storage = 0;

private:
    // The number is appended only for v >= 0: Did("skip scan ", 1) logs "skip scan 1", while any
    // negative v, a direction of -1 included, logs the text alone, as "play previewed" does.
    BOOL Did(const char* what, int v)
    {
        calls.push_back(v < 0 ? std::string(what) : what + std::to_string(v));
        return TRUE;
    }
};

// The sheet's id; TearDown pops every layer under it.
inline constexpr int kSheetId = FID_MUSIC;
// Ids of the indicator text children that MakeSheet adds hidden; each indicator entry names one of
// them.
inline constexpr int kRepeatChild = 9201;
inline constexpr int kRandomChild = 9202;
inline constexpr int kModeChild = 9203;
inline constexpr int kMessageChild = 9204;
inline constexpr int kStorageChild = 9205;

class MediaViewFixture : public mediatest::MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        // The face is static so the font entries can keep a pointer to it after SetUp returns; the
        // three sizes and colours are added in this order.
        static IX_STATIC_STRING(kFace, u"NanumGothic");
        IxFontTable& fonts = frame->GetFontTable();
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -24, &kFace, RGB(230, 236, 242), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -34, &kFace, RGB(255, 255, 255), nullptr});
        fonts.Add(IxFontEntry{IXFS_ANTIALIAS, -20, &kFace, RGB(255, 196, 60), nullptr});
        // The center is made before the model and reset last, after the base TearDown.
        center = std::make_unique<IxModelCenter>(50, 50, 0, 0);
        // 245 seconds; the progress bar later reports this as its length, 245.
        script.info.durationUs = 245 * mediatest::kSecondUs;
        std::vector<std::u16string> files;
        // Twelve Road Trip files named "01 Morning Drive.mp3" to "12 Home Again.mp3"; kTitles[i -
        // 1] fits the 1-based i.
        for (int i = 1; i <= 12; ++i) {
            char name[80];
            std::snprintf(name, sizeof name, "Storage Card/Music/Road Trip/%02d %s.mp3", i, kTitles[i - 1]);
            files.push_back(WriteFile(name));
        }
        // The model must exist before its targets are set.
        MakeServicedModel();
        SetTargets(files);
    }
    void TearDown() override
    {
        // Skipped when no test made a sheet; otherwise every layer under the id is popped.
        while (sheet && frame->IsLayerShown(kSheetId))
            frame->PopLayer(kSheetId);
        Pump();
        sheet = nullptr;
        // Order matters: the center's models are released, then the fixture's pointer is cleared,
        // then the base drops its reference, and the center goes last.
        center->Models().ReleaseAllModels();
        served = nullptr;
        MediaFixture::TearDown(); // releases the fixture's reference
        center.reset();
    }
    void MakeServicedModel()
    {
        // The fixture drops its reference to the target right after handing it to the player.
        auto* target = new IxNotifyTarget(devices::kPlayerReportId);
        // The factory captures this, so fake always points at the engine made last, built from the
        // script as it is at that moment.
        auto factory = [this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        };
        player = new devices::IxDSTCC(devices::kPlayerReportId, target, nullptr, std::move(factory), TRUE);
        target->Release();
        served = new ServicedModel(player, kExtensions, 3);
        // The base fixture's model pointer is the same object as served.
        model = served;
    }
    // Plays file index (0-based) and lets it start.
    void PlayIndex(int index)
    {
        DWORD granted = 0;
        // The audio source in the main zone is taken before the target is played; Settle then lets
        // playback start.
        model->TakeSource(&granted, MRF_AUDIO, ZONE_MAIN);
        model->Targets().PlayTarget(index, TRUE);
        Settle();
    }

    template <class T> T* Place(IxView* parent, T* element, int id, RECT rc, DWORD flags = 0)
    {
        element->SetId(id);
        element->SetRectNow(rc);
        // The given flags are set and IXF_PENDING is cleared, SetFlags taking the bits to set and
        // then the bits to clear.
        element->SetFlags(flags, IXF_PENDING);
        parent->AddChild(element);
        return element;
    }
    IxStaticText* Text(int id, RECT rc, int font = 0, DWORD flags = IXF_VCENTER)
    {
        auto* label = Place(sheet, new IxStaticText, id, rc, flags);
        label->SetProperty(IXP_FONT, font);
        return label;
    }
    void Label(int id, RECT rc, const char16_t* text, COLORREF colour)
    {
        // A box with a solid background under the given id, holding a centred text with id 0 that
        // fills it.
        auto* box = Place(sheet, new frametest::Sheet(id, RECT{}), id, rc);
        box->SetBackground(new IxColorImage(colour, rc.right - rc.left, rc.bottom - rc.top));
        auto* label = Place(box, new IxStaticText, 0, RECT{0, 0, rc.right - rc.left, rc.bottom - rc.top},
                            IXF_VCENTER | IXF_HCENTER);
        IxString t(text);
        label->SetProperty(IXP_TEXTNOW, reinterpret_cast<LPARAM>(&t));
    }
    // The sheet's children as a music screen; each id in without is left
    // out. The view is made (a CMediaSheet with a reference of its own)
    // unless one is given.
    CMediaView* MakeSheet(std::vector<int> without = {}, CMediaView* made = nullptr)
    {
        auto lacks = [&](int id) { return std::find(without.begin(), without.end(), id) != without.end(); };
        if (!made) {
            // A view passed in by the caller gets no extra reference here.
            served->AddRef(); // the sheet's own reference
            made = new CMediaSheet(0, 0, served);
        }
        CMediaView* s = made;
        sheet = s;
        sheet->SetId(kSheetId);
        sheet->SetRectNow(RECT{0, 0, 800, 480});
        // Clears IXF_PENDING on the sheet itself, as Place does for its children.
        sheet->SetFlags(0, IXF_PENDING);
        sheet->SetBackground(new IxColorImage(RGB(16, 20, 28), 800, 480));
        if (!lacks(MVC_FOLDER))
            Text(MVC_FOLDER, RECT{40, 24, 760, 56}, 0);
        if (!lacks(MVC_TITLE))
            Text(MVC_TITLE, RECT{40, 70, 760, 120}, 1);
        if (!lacks(MVC_PREVNAME))
            Text(MVC_PREVNAME, RECT{40, 130, 390, 160}, 0);
        if (!lacks(MVC_NEXTNAME))
            Text(MVC_NEXTNAME, RECT{410, 130, 760, 160}, 0, IXF_VCENTER | IXF_HEND);
        if (!lacks(MVC_COUNT))
            Text(MVC_COUNT, RECT{640, 180, 760, 210}, 0, IXF_VCENTER | IXF_HEND);
        if (!lacks(MVC_NUMBER))
            Text(MVC_NUMBER, RECT{40, 180, 200, 210}, 0);
        // Without a length child the position text goes wide and centred under the bar; otherwise
        // it sits right-aligned to the left of the bar.
        if (!lacks(MVC_POSITION) && lacks(MVC_LENGTH))
            Text(MVC_POSITION, RECT{150, 324, 650, 354}, 0, IXF_VCENTER | IXF_HCENTER); // "position/length"
        else if (!lacks(MVC_POSITION))
            Text(MVC_POSITION, RECT{20, 290, 140, 320}, 0, IXF_VCENTER | IXF_HEND);
        if (!lacks(MVC_LENGTH))
            Text(MVC_LENGTH, RECT{660, 290, 780, 320}, 0);
        // Play and pause share one rectangle, so which of them shows decides what the screen
        // displays.
        if (!lacks(MSC_PLAY))
            Label(MSC_PLAY, RECT{320, 380, 480, 450}, u"▶ 재생", RGB(40, 130, 70));
        if (!lacks(MSC_PAUSE))
            Label(MSC_PAUSE, RECT{320, 380, 480, 450}, u"Ⅱ 일시정지", RGB(190, 120, 30));
        if (!lacks(MVC_PARK))
            Label(MVC_PARK, RECT{560, 380, 780, 450}, u"주행 중", RGB(200, 50, 50));
        // The bar is added whatever is listed in without; its track runs from 8 to 492 inside the
        // 500-pixel bar.
        bar = Place(sheet, new CMediaProgressBar(served), MVC_PROGRESSBAR, RECT{150, 294, 650, 318});
        bar->SetTrack(8, 492);
        bar->SetBarImages(new IxColorImage(RGB(240, 240, 240), 500, 8), new IxColorImage(RGB(70, 78, 92), 500, 8),
                          nullptr, nullptr, 16);
        bar->SetThumbImage(new IxColorImage(RGB(255, 200, 40), 16, 22), 23);
        bar->SetMarkerImages(new IxColorImage(RGB(80, 200, 255), 4, 24), new IxColorImage(RGB(255, 90, 90), 4, 24), 24,
                             4, 24, 2, 2);
        // The indicator children start hidden.
        Text(kRepeatChild, RECT{40, 230, 240, 260}, 2, IXF_VCENTER | IXF_HIDDEN);
        Text(kRandomChild, RECT{250, 230, 450, 260}, 2, IXF_VCENTER | IXF_HIDDEN);
        Text(kModeChild, RECT{460, 230, 760, 260}, 2, IXF_VCENTER | IXF_HIDDEN);
        Text(kMessageChild, RECT{40, 330, 760, 360}, 2, IXF_VCENTER | IXF_HCENTER | IXF_HIDDEN);
        Text(kStorageChild, RECT{560, 180, 640, 210}, 2, IXF_VCENTER | IXF_HIDDEN);
        // Several keys share one child: five messages use kMessageChild and six modes use
        // kModeChild.
        const struct {
            int key;
            int child;
            const char16_t* text;
        } entries[] = {
            {MVP_STORAGECHOICE, kMessageChild, u"저장 장치를 선택하십시오"},
            {MVP_SCAN, kMessageChild, u"파일을 찾는 중입니다"},
            {MVP_CONNECTION, kMessageChild, u"장치를 찾을 수 없습니다"},
            {MVP_EMPTY, kMessageChild, u"재생할 파일이 없습니다"},
            {MVP_MESSAGE, kMessageChild, u"재생할 수 없는 파일입니다"},
            {MVP_PREPARING, kModeChild, u"준비 중"},
            {MVP_REPEATFOLDER, kRepeatChild, u"반복: 폴더"},
            {MVP_REPEATONE, kRepeatChild, u"반복: 한 곡"},
            {MVP_REPEATALL, kRepeatChild, u"반복: 전체"},
            {MVP_RANDOMFOLDER, kRandomChild, u"랜덤: 폴더"},
            {MVP_RANDOMALL, kRandomChild, u"랜덤: 전체"},
            {MVP_AUTOSTEPFOLDER, kModeChild, u"폴더 스캔"},
            {MVP_AUTOSTEP, kModeChild, u"스캔"},
            {MVP_FASTSEARCH, kModeChild, u"탐색"},
            {MVP_FASTFORWARD, kModeChild, u"빨리 감기"},
            {MVP_FASTBACK, kModeChild, u"되감기"},
            {MVP_STORAGEBASE + kStorage, kStorageChild, u"SD"},
        };
        for (const auto& e : entries)
            sheet->AddTextIndicator(e.key, e.child, IxString(e.text), 0);
        return s;
    }
    void Push()
    {
        ASSERT_TRUE(frame->PushLayer(sheet, nullptr, IXLAYER_SCREEN));
        Settle();
        Repaint();
    }
    void Repaint()
    {
        // The whole window is invalidated without erasing, and Pump delivers the paint.
        InvalidateRect(hwnd, nullptr, FALSE);
        Pump();
    }
    // A model notification, queued and run.
    void Post(int kind, LPARAM value)
    {
        // The notification is raised on the model and Settle runs what it queued.
        served->Notify(kind, value);
        Settle();
    }
    IxElement* Child(int id) { return sheet->FindElement(IXFIND_ID, id, nullptr, sheet, sheet); }
    bool Visible(int id)
    {
        IxElement* child = Child(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }
    std::string TextOf(int id)
    {
        // "-" stands for a child that is missing or is not a text label; each character outside
        // ASCII becomes '?'.
        auto* label = dynamic_cast<IxTextLabel*>(Child(id));
        if (!label)
            return "-";
        std::string out;
        for (const char16_t* p = label->GetText().Text(); *p; ++p)
            out.push_back(*p < 128 ? static_cast<char>(*p) : '?');
        return out;
    }
    // The indicator entries on, as "n n ...".
    std::string On()
    {
        std::string out;
        for (int i = 0; i < sheet->Indicators().Count(); ++i) {
            const IxIndicatorEntry* e = sheet->Indicators()[i];
            if (e->bOn)
                out += (out.empty() ? "" : " ") + std::to_string(e->nKey);
        }
        return out;
    }
    Log Calls()
    {
        // Swapping leaves the model's log empty, so each call returns only what was logged since
        // the last one.
        Log out;
        out.swap(served->calls);
        return out;
    }

    static constexpr int MVC_PROGRESSBAR = 3780;
    static constexpr int kStorage = 10;
    static constexpr const char* kTitles[12]
        = {"Morning Drive", "Coastline",   "Blue Hour",   "Night Bus",  "Paper Moon", "Long Road",
           "Rain Check",    "Open Window", "Tail Lights", "Slow Train", "Last Exit",  "Home Again"};
    std::unique_ptr<IxModelCenter> center;
    ServicedModel* served = nullptr;
    CMediaView* sheet = nullptr;
    CMediaProgressBar* bar = nullptr;
};

} // namespace mediaviewtest
