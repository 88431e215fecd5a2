// The bare source (model id 8801): a model that holds a zone's resources
// without any media. The movie model hands the second zone to it when the
// main zone's audio moves to another source while the movie plays there.
// It has no operation of its own. User-interface thread only.
#pragma once

#include "Source/models/Model.h"

class CDummySourceModel : public IxModel {
public:
    CDummySourceModel();
};

// The bare source of the model center, created on first use (the center's
// list holds it); null without a model center or when memory runs out (the
// last-error record then holds IXERR_NOMEMORY).
CDummySourceModel* GetDummySourceModel();
