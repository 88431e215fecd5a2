// What the tests of the iPod models and their screens share: the
// application's model center over the board's micom, audio processor,
// connection status and iPod on "COM2:", the iPod models made by their
// factory with each bridge's passes run by the test, on the manual clock,
// and a small library (eight songs of artist A on album First, and a film).
#pragma once

#include "Source/models/IpodModel.h"
#include "Source/models/IpodUnit.h"

#include "Source/base/DeviceSourceCodes.h"
#include "Source/base/ShellIds.h"
#include "Source/base/UnitLink.h"
#include "Source/devices/DataNode.h"
#include "Source/models/ModelCenter.h"
#include "sim/audio/AudioProcessor.h"
#include "sim/car/ConnectionStatus.h"
#include "sim/media/Ipod.h"
#include "sim/micom/Micom.h"
#include "tests/common/ClockFollower.h"
#include "tests/wren/models/ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace ipodtest {

using sim::IpodPlayState;

// Eight songs of artist A on album First, and a film.
inline sim::IpodLibrary Library()
{
    sim::IpodLibrary library;
    library.folder = "/library";
    for (int i = 0; i < 8; ++i) {
        sim::IpodTrack track;
        track.path = "t" + std::to_string(i) + ".mp3";
        track.title = "Song " + std::to_string(i);
        track.artist = "A";
        track.album = "First";
        track.genre = "Pop";
        track.lengthMs = 180000;
        library.tracks.push_back(track);
    }
    sim::IpodTrack film;
    film.path = "film.mp4";
    film.title = "Film";
    film.lengthMs = 600000;
    film.video = true;
    library.tracks.push_back(film);
    return library;
}

class IpodFixture : public modeltest::ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        std::filesystem::create_directories(unit.Host("NAND/DATA"));
        micom = sim::CMicom::Install();
        audio = sim::CAudioProcessor::Install();
        connection = sim::CConnectionStatus::Install();
        ipod = sim::CIpod::Install(connection, "");
        GetUnitLink().OpenDevices();
        center = std::make_unique<CModelCenter>();
        center->SetInitialMute(TRUE);
        ASSERT_TRUE(center->Create());
        center->AudioOn();
        Pump();
    }
    void TearDown() override
    {
        for (CiPodModel* model : {static_cast<CiPodModel*>(music), static_cast<CiPodModel*>(movie)}) {
            if (model)
                model->Release();
        }
        center->Destroy();
        center.reset();
        GetUnitLink().CloseDevices();
        CUnitStateWriter::Reset();
        sim::CIpod::Uninstall();
        sim::CConnectionStatus::Uninstall();
        sim::CAudioProcessor::Uninstall();
        sim::CMicom::Uninstall();
        ModelFixture::TearDown();
    }
    // The model's bridge, its passes run by the test.
    static devices::XxiPodBridge* OwnPasses(CiPodModel* model)
    {
        auto* bridge = dynamic_cast<XxiPodModelBridge*>(model->GetBridge());
        if (bridge)
            bridge->RunOwnPasses();
        return bridge;
    }
    void MakeMusic()
    {
        music = GetiPodMusicModel();
        ASSERT_NE(music, nullptr);
        musicBridge = OwnPasses(music);
        ASSERT_NE(musicBridge, nullptr);
    }
    void MakeMovie()
    {
        movie = GetiPodMovieModel();
        ASSERT_NE(movie, nullptr);
        movieBridge = OwnPasses(movie);
        ASSERT_NE(movieBridge, nullptr);
    }
    // The iPod plugged in, as the shell tells both models.
    void Attach(const sim::IpodLibrary& library = Library())
    {
        ipod->Attach(library);
        for (CiPodModel* model : {static_cast<CiPodModel*>(music), static_cast<CiPodModel*>(movie)}) {
            if (model)
                model->DeviceStateIsChanged(DEVNO_IPOD, AEV_ATTACH);
        }
    }
    void Detach()
    {
        ipod->Detach();
        for (CiPodModel* model : {static_cast<CiPodModel*>(music), static_cast<CiPodModel*>(movie)}) {
            if (model)
                model->DeviceStateIsChanged(DEVNO_IPOD, AEV_DETACH);
        }
    }
    // Runs the bridges' passes and the models' reports until both rest.
    void Run(int rounds = 12)
    {
        for (int round = 0; round < rounds; ++round) {
            for (devices::XxiPodBridge* bridge : {musicBridge, movieBridge}) {
                for (int i = 0; bridge && i < 400 && !bridge->Idle(); ++i)
                    bridge->Execute();
                if (bridge)
                    bridge->Execute();
            }
            Pump();
            kernel->DrainQueue();
            Pump();
        }
    }
    // The music model takes the main zone, connects and plays its first song.
    void PlayFirstSong()
    {
        MakeMusic();
        Attach();
        center->Sources().RequestSource(music, MRF_AUDIO, ZONE_MAIN);
        Run();
    }
    int Playing() const
    {
        std::size_t track = 0;
        return ipod->Database().Current(&track) ? static_cast<int>(track) : -1;
    }
    IpodPlayState State() const { return ipod->Database().State(); }

    ClockFollower follower{clock};
    std::shared_ptr<sim::CMicom> micom;
    std::shared_ptr<sim::CAudioProcessor> audio;
    std::shared_ptr<sim::CConnectionStatus> connection;
    std::shared_ptr<sim::CIpod> ipod;
    std::unique_ptr<CModelCenter> center;
    CiPodMusicModel* music = nullptr;
    CiPodMovieModel* movie = nullptr;
    devices::XxiPodBridge* musicBridge = nullptr;
    devices::XxiPodBridge* movieBridge = nullptr;
};

} // namespace ipodtest
