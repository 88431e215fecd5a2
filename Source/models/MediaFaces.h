// What a file media model is beyond MMediaModel, as its screens ask: the
// trick modes and storages of a playing model (IxMediaViewServices, the
// movie and music models), the kept record the screens store their page and
// settings in (every file model), and the picture of the movie model
// (IxMoviePicture). A model fills the faces it has when it is made; a
// screen finds them through MMediaModel::Faces and leaves what the model
// lacks alone.
#pragma once

#include "Source/models/MediaViewServices.h"
#include "platform/base/Types.h"

class CMediaRecord;

// The movie model's picture: its mode, its blanking while the mode
// changes, and a frame written to a file.
class IxMoviePicture {
public:
    // The picture mode a screen asked for (-1 the whole screen, 0 the
    // picture's own shape; kMediaWindowUnset before any).
    virtual int GetVideoMode() const = 0;
    // -1: the picture fills the screen; 0: the picture keeps its shape
    // (fitted). Applied at once while the model holds the video.
    virtual void SetPictureMode(int mode) = 0;
    // Blanks the video for the time (ms) while its mode changes.
    virtual void MarkVideoOff(int delayMs) = 0;
    // Writes the frame shown as a JPEG picture; 1 when written.
    virtual BOOL CaptureFrame(LPCWSTR file) = 0;

protected:
    ~IxMoviePicture() = default;
};

struct MediaFaces {
    IxMediaViewServices* services = nullptr;
    CMediaRecord* record = nullptr;
    IxMoviePicture* picture = nullptr;
};
