// The photo model (model id 8120): pictures from the storages over the null
// player (a picture "opens" at once and never ends by itself), its record
// "Wren_Photo.reg" with the last picture of each storage kind.
#pragma once

#include "Source/models/MediaFileModel.h"

class CPhotoModel : public CMediaFileModel {
public:
    // The model owns the player from here on.
    explicit CPhotoModel(devices::IxPlayer* player);
};

// The photo model of the model center, made at the first get with its null player
// (null on failure). The caller holds one reference and releases it when
// done; the model goes with the last reference.
CPhotoModel* GetPhotoModel();
