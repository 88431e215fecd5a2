// A video placement: where and how a model asks its bridge to put the
// device's picture, the one shape every bridge with a picture takes (the
// device bridges' SetVideo, the tuner bridges' SetVideo, the placements a
// bridge keeps, waits with or has fixed). The first five words are the
// model's request codes as its bridge reads them (each bridge's SetVideo
// says what it makes of them); the last four are the picture's rectangle on
// the screen.
#pragma once

namespace devices {

struct XxVideoPlacement {
    int mode = 0;
    int hideA = 0;
    int hideB = 0;
    int planeState = 0;
    int layout = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const XxVideoPlacement&) const = default;
};

} // namespace devices
