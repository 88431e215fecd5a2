// What the movie, music and photo model tests share: the media fixture's
// unit, clock and kernel, the application's model center on the simulated
// micom (its status block, the records), the concrete models' players on
// fake engines, and cards as folders of the unit that a test inserts and
// pulls as the storage watcher would report them.
#pragma once

#include "Source/base/UnitLink.h"
#include "Source/models/ModelCenter.h"
#include "Source/models/MovieModel.h"
#include "Source/models/MusicModel.h"
#include "Source/models/PhotoModel.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/micom/Micom.h"
#include "tests/wren/models/MediaFixture.h"

#include <filesystem>
#include <vector>

namespace mediatest {

class MediaFileFixture : public MediaFixture {
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        script.info.durationUs = 60 * kSecondUs;
        // The unit's flash, where the records are kept.
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        StartCenter();
    }
    void TearDown() override
    {
        StopCenter();
        CMediaFileModel::SetEngineFactory({});
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        MediaFixture::TearDown();
    }
    // The unit starts: the drivers open, the center reads the status block.
    void StartCenter()
    {
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
    }
    // The unit stops: the test's references go, then every model is
    // released (saving what it played).
    void StopCenter()
    {
        Settle();
        for (IxModel* model : held)
            model->Release();
        held.clear();
        if (center)
            center->Destroy();
        center.reset();
        Settle();
        GetUnitLink().CloseDevices();
    }
    // A reference the test took with a get-or-create function, given back
    // when the unit stops.
    template <class M> M* Hold(M* model)
    {
        if (model)
            held.push_back(model);
        return model;
    }
    // Files (empty, the fake engine plays them) on a card folder.
    void PutFiles(const std::string& card, const std::vector<std::string>& names)
    {
        for (const auto& name : names)
            WriteFile(card + "/" + name);
    }
    // The card's folder leaves the unit (kept aside, its files unchanged)
    // and the watcher reports the detach; inserting moves it back and
    // reports it mounted.
    void Pull(IxModel* model, const std::string& card, int device)
    {
        std::filesystem::rename(unit.Host(card), unit.Host(card + ".out"));
        model->DeviceStateIsChanged(device, AEV_DETACH);
    }
    void Insert(IxModel* model, const std::string& card, int device)
    {
        if (std::filesystem::exists(unit.Host(card + ".out")))
            std::filesystem::rename(unit.Host(card + ".out"), unit.Host(card));
        model->DeviceStateIsChanged(device, AEV_DEFAULT);
    }
    // Pumps until the scan ended and the model settled.
    bool ScanEnds(MMediaModel* model)
    {
        return PumpUntil([&] { return !model->Storages().IsScanning(); });
    }
    DWORD Block0Word(DWORD offset) const { return RecordWord(GetBlock0(), offset); }
    BYTE Block0Byte(DWORD offset) const { return GetBlock0()[offset]; }

    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::unique_ptr<CModelCenter> center;
    std::vector<IxModel*> held;
};

} // namespace mediatest
