// The photo model (model id 8120): pictures from the storages over the null
// player (a picture "opens" at once and never ends by itself), its record
// "Wren_Photo.reg" with the last picture of each storage kind.
#pragma once

#include "Source/models/MediaFileModel.h"

class CPhotoModel : public CMediaFileModel {
public:
    CPhotoModel();
};

// The photo model, made at the first call (null without a model center or
// memory); the center's list holds it.
CPhotoModel* GetPhotoModel();
