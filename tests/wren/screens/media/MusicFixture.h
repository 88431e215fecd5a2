// What the music screen tests share: the settings screens' fixture (model
// center, simulated board parts, the unit's pictures and fonts) with the
// media pictures too, the music model over fake engines, songs written
// under the first card's folder (one MP3 with its cover art, the others
// without), and the music screen made through its table row and shown.
#pragma once

#include "Lib_cpp/controls/TextLabel.h"
#include "Source/models/MediaFileModel.h"
#include "Source/models/MusicModel.h"
#include "Source/screens/media/MediaScreens.h"
#include "Source/screens/media/Music.h"
#include "Source/ui/MediaViewCodes.h"
#include "platform/base/Text.h"
#include "platform/media/FakeMediaEngine.h"
#include "platform/media/MediaWriter.h"
#include "tests/common/UnitPictures.h"
#include "tests/wren/screens/settings/SettingsFixture.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace musictest {

inline constexpr std::int64_t kSongUs = 245LL * 1000000;
inline constexpr int kSongCount = 30;

class MusicFixture : public settingstest::SettingsFixture {
protected:
    void SetUp() override
    {
        unitpictures::Put(unit.Root(), {"DVD", "Radio"});
        script.info.durationUs = kSongUs;
        script.info.hasAudio = true;
        CMediaFileModel::SetEngineFactory([this]() -> std::unique_ptr<platform::media::MediaEngine> {
            auto engine = std::make_unique<platform::media::FakeMediaEngine>(script);
            fake = engine.get();
            return engine;
        });
        SettingsFixture::SetUp();
        music = Hold(GetMusicModel());
        ASSERT_NE(music, nullptr);
    }
    void TearDown() override
    {
        SettingsFixture::TearDown();
        CMediaFileModel::SetEngineFactory({});
    }
    // The host path of a file under the card's music folder.
    std::filesystem::path Host(const std::string& name) const
    {
        return std::filesystem::path(unit.Root()) / "Storage Card" / "Music" / "Road Trip" / name;
    }
    static std::u16string Unit(const std::string& name)
    {
        std::u16string path = u"\\Storage Card\\Music\\Road Trip\\";
        return path + std::u16string(name.begin(), name.end());
    }
    // An MP3 song with its cover art: a 64 x 64 test-pattern JPEG.
    std::u16string WriteCoveredSong(const std::string& name)
    {
        std::filesystem::create_directories(Host(name).parent_path());
        platform::media::MediaWriteSpec song;
        song.container = "mp3";
        song.audioCodec = "libmp3lame";
        song.frames = 5;
        EXPECT_TRUE(platform::media::WriteMedia(Host(name).string(), song));
        const std::string cover = Host("cover.jpg").string();
        platform::media::MediaWriteSpec picture;
        picture.container = "mjpeg";
        picture.videoCodec = "mjpeg";
        picture.width = picture.height = 64;
        picture.frames = picture.fps = 1;
        EXPECT_TRUE(platform::media::WriteMedia(cover, picture));
        std::ifstream in(cover, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::filesystem::remove(cover);
        TagLib::MPEG::File mp3(Host(name).string().c_str());
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        apic->setMimeType("image/jpeg");
        apic->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
        mp3.ID3v2Tag(true)->addFrame(apic);
        EXPECT_TRUE(mp3.save());
        return Unit(name);
    }
    // A file that stands for a song (no tags to read).
    std::u16string WritePlainSong(const std::string& name)
    {
        std::filesystem::create_directories(Host(name).parent_path());
        std::ofstream(Host(name)) << "x";
        return Unit(name);
    }
    // count songs "NN Title.mp3"; the first has its cover when covered.
    void WriteSongs(int count, bool covered)
    {
        IxStringArray list;
        for (int i = 1; i <= count; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%02d Song %02d.mp3", i, i);
            const std::u16string path = i == 1 && covered ? WriteCoveredSong(name) : WritePlainSong(name);
            list.AddText(path.c_str());
        }
        {
            IxBusyScope busy(frame);
            music->Targets().RebuildFromFolder(list, FALSE);
            music->Targets().SetTarget(nullptr);
        }
    }
    CMusic* ShowMusic()
    {
        IxElementParams params{};
        params.Clear();
        params.Set(0, 0, 800, 480, FID_MUSIC, 0);
        IxElement* page = nullptr;
        for (const CScreenEntry& row : MediaScreens())
            if (row.nView == FID_MUSIC)
                page = row.pfnNew(params);
        EXPECT_NE(page, nullptr);
        {
            IxBusyScope busy(frame);
            EXPECT_TRUE(frame->PushLayer(page, nullptr, IXLAYER_SCREEN));
        }
        Settle();
        screen = dynamic_cast<CMusic*>(page);
        return screen;
    }
    // Plays the song of the index and lets it start.
    void Play(int index)
    {
        {
            IxBusyScope busy(frame);
            music->Targets().PlayTarget(index, TRUE);
        }
        Settle();
        Repaint();
    }
    IxElement* Child(int id) { return screen->FindElement(IXFIND_ID, id, nullptr, screen, screen); }
    std::string TextOf(int id)
    {
        auto* label = dynamic_cast<IxTextLabel*>(Child(id));
        if (!label)
            return "-";
        return platform::ToUtf8(label->GetText().Text());
    }
    bool Visible(int id)
    {
        IxElement* child = Child(id);
        return child && !child->HasFlag(IXF_HIDDEN);
    }

    platform::media::FakeMediaEngine::Script script;
    platform::media::FakeMediaEngine* fake = nullptr;
    CMusicModel* music = nullptr;
    CMusic* screen = nullptr;
};

} // namespace musictest
