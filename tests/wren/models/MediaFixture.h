// What the media model tests share: the model fixture's unit, clock and
// kernel, files written under the unit, a media model over a player whose
// engines are fake (each new one is kept to be driven), a listener of the
// model's notifications and events, and a pump that runs the posted reports
// and the queued actions until nothing is left.
#pragma once

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Lib_cpp/fs/FileChangeRefresh.h"
#include "Lib_cpp/fs/FileThreads.h"
#include "Source/devices/media/DSTCC.h"
#include "Source/models/MediaModel.h"
#include "platform/base/Text.h"
#include "platform/media/FakeMediaEngine.h"
#include "tests/common/WaitUntil.h"
#include "tests/wren/models/ModelFixture.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace mediatest {

using modeltest::Log;

inline constexpr int kModelId = MODELID_MUSIC;
inline constexpr std::int64_t kSecondUs = 1000000;

// A media model whose options and state a test may set.
class TestMediaModel : public MMediaModel {
public:
    TestMediaModel(devices::IxPlayer* player, const LPCWSTR* extensions, int count)
        : MMediaModel(kModelId, player, extensions, count)
    {
    }
    using MMediaModel::SetOptions;
    void SetHistoryForTest(std::initializer_list<int> played)
    {
        Targets().History().RemoveAll();
        for (int i : played)
            Targets().History().Add(i);
    }
    int HistoryCount() { return Targets().History().Count(); }
    void SaveLastStatus(int reason, DWORD value) override
    {
        if (reason != -1)
            statusCalls.push_back(std::to_string(reason) + " " + std::to_string(value));
    }
    Log statusCalls;
};

inline std::string Hex(int code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", code);
    return text;
}

class MediaFixture : public modeltest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        heard = std::make_unique<frametest::ActionListener>(kModelId);
        script.info.durationUs = 3 * kSecondUs;
        script.info.hasAudio = true;
    }
    void TearDown() override
    {
        if (model)
            model->Release();
        model = nullptr;
        heard.reset();
        ModelFixture::TearDown();
    }

    // Writes an empty file at the unit path ("CARD/Music/a.mp3").
    std::u16string WriteFile(const std::string& relative)
    {
        const std::filesystem::path host = unit.Host(relative);
        std::filesystem::create_directories(host.parent_path());
        std::ofstream(host) << "x";
        return UnitPath(relative);
    }
    static std::u16string UnitPath(const std::string& relative)
    {
        std::u16string path = u"\\" + platform::FromUtf8(relative);
        for (auto& c : path) {
            if (c == u'/')
                c = u'\\';
        }
        return path;
    }
    static IxString Ix(const std::u16string& path) { return IxString(path.c_str()); }

    // A model over a player with fake engines (the last one made is fake),
    // or with the engines the factory makes.
    void MakeModel(devices::MediaEngineFactory factory = {})
    {
        auto* target = new IxNotifyTarget(devices::kPlayerReportId);
        if (!factory) {
            factory = [this]() -> std::unique_ptr<platform::media::MediaEngine> {
                auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
                fake = engine.get();
                return engine;
            };
        }
        player = new devices::IxDSTCC(devices::kPlayerReportId, target, nullptr, std::move(factory), TRUE);
        target->Release();
        model = new TestMediaModel(player, kExtensions, 3);
    }

    // The files (unit paths) become the target list; the first is current.
    void SetTargets(const std::vector<std::u16string>& paths)
    {
        IxStringArray list;
        for (const auto& p : paths)
            list.Add(Ix(p));
        model->Targets().RebuildFromFolder(list, FALSE);
        model->Targets().SetTarget(nullptr);
    }

    // Runs a call as the frame runs a handler: the kernel timers it asks
    // for start when it returns.
    template <class F> auto Busy(F f)
    {
        IxBusyScope busy(frame);
        return f();
    }
    // Runs posted reports and queued actions until none is left.
    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            Pump();
            kernel->DrainQueue();
        }
    }
    // The model's notifications and events since the last call, as "code
    // value" (codes in hex).
    Log Notices()
    {
        Settle();
        Log out;
        for (const auto& h : heard->heard)
            out.push_back(Hex(h.kind) + " " + std::to_string(static_cast<long long>(h.value)));
        heard->heard.clear();
        return out;
    }
    // Folder watchers of files and folders over the subtree of the unit
    // path, feeding the frame's file-change refresh.
    bool Watch(LPCWSTR path)
    {
        auto* target = new IxNotifyTarget(IXA_FILECHANGE);
        IxFileChangeRefresh* refresh = IxFileChangeRefresh::Of(frame);
        bool ok = refresh != nullptr;
        for (LONG kind : {IXWATCH_FILES, IXWATCH_FOLDERS}) {
            if (!ok)
                break;
            auto* watcher = new IxFinalThread<IxFileWatcher>(target, kind, TRUE, TRUE);
            ok = watcher->Start(path) && refresh->AddWatcher(watcher);
            if (!ok)
                delete watcher;
        }
        target->Release();
        return ok;
    }
    // Pumps, moving the clock by step ms each round (past the refresh's
    // delay, or through a song), until done; false after the suites' limit.
    bool PumpUntil(const std::function<bool()>& done, int step = 100)
    {
        const bool came = WaitUntil(
            [&] {
                if (done())
                    return true;
                Settle();
                clock.Advance(step);
                return false;
            },
            testwait::kLimit, std::chrono::milliseconds(1));
        Settle();
        return came;
    }
    // The player's engine reports the end of the file.
    void EndOfFile()
    {
        ASSERT_NE(fake, nullptr);
        fake->Raise(platform::media::MediaEvent{platform::media::kMediaEventComplete, 0, 0});
    }

    static constexpr LPCWSTR kExtensions[3] = {u"mp3", u"wma", u"wav"};
    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    devices::IxDSTCC* player = nullptr;
    TestMediaModel* model = nullptr;
    std::unique_ptr<frametest::ActionListener> heard;
};

} // namespace mediatest
