// The music picture-in-picture screen (page 5103 of the PIP layer): the
// song that plays beside the navigation map, with its album art, the times
// and the folder and song names, the player buttons and the button back to
// the music screen.
//
// User-interface thread only.
#pragma once

#include "Source/screens/media/MediaFilePIP.h"

class CMusicPIP : public CMediaFilePIP {
public:
    CMusicPIP();

    // Takes the music model at the first build; lays out the screen.
    int OnCreate(const IxElementParams* params) override;

protected:
    // Tells the music screens that the storage message changed; the album
    // art goes.
    void StorageMessageShown(BOOL on) override;
};
