// The music model (model id 8110): songs from the storages, its record
// "Wren_Music.reg"; a song saved paused comes back paused. It offers the
// media views what a playing file model offers (CPlayingFileModel).
#pragma once

#include "Source/models/MediaFileModel.h"

class CMusicModel : public CPlayingFileModel {
public:
    explicit CMusicModel(devices::IxPlayer* player);
};

// The music model of the model center, made at the first get with its player
// (null on failure). The caller holds one reference and releases it when
// done; the model goes with the last reference.
CMusicModel* GetMusicModel();
