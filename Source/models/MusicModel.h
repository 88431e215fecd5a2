// The music model (model id 8110): songs from the storages, its record
// "Wren_Music.reg"; a song saved paused comes back paused.
#pragma once

#include "Source/models/MediaFileModel.h"

class CMusicModel : public CMediaFileModel {
public:
    explicit CMusicModel(devices::IxPlayer* player);
};

// The music model, made with its player at the first call (null without a
// model center or memory); the center's list holds it.
CMusicModel* GetMusicModel();
