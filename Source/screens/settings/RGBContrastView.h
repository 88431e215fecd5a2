// The display settings' colour page (11290): colour gains and brightness
// set over the running video. The page lets the video plane show through
// the colour key where the picture of the screen below is: over the movie
// screen, the movie model's picture while it plays, near black around it and
// while it pauses or holds no video; over any other screen with a video
// (the DMB screen) the key over the whole page.
//
// While the page shows over the movie screen it holds a counted reference
// to the movie model and hears its notifications, repainting when the
// picture may have moved or changed its state.
//
// User-interface thread only.
#pragma once

#include "Lib_cpp/controls/View.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "platform/base/Types.h"

class CMovieModel;

class CRGBContrastView : public IxView {
public:
    // What the page shows where the video could be.
    enum class Look {
        Key,     // the colour key over the whole page
        Dark,    // near black over the whole page
        Picture, // the video's rectangle in the key, near black around it
    };
    static constexpr COLORREF kColorKey = 0xF800F8;
    static constexpr COLORREF kDark = 0x080000;

    // build adds the page's controls when it is created.
    using Build = void (*)(IxView* page);
    explicit CRGBContrastView(Build build);
    ~CRGBContrastView() override;

    // Whether the screen below (a view id) shows a running video the page
    // can stand over: the DMB screen always; the movie screen while the
    // movie model's picture is shown (held, not under an overlay).
    static BOOL IsVideoRunningBelow(int below);

    // The page comes over the screen below: over the movie screen it takes
    // the movie model and hears it. Unbind lets both go.
    void Bind(int below);
    void Unbind();

    Look GetLook(RECT* picture) const;

    int OnCreate(const IxElementParams* params) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    void Draw(IxPaintRecord* record) override;

private:
    Build m_build;
    int m_nBelow = 0;
    IxRef<CMovieModel> m_pMovie;
    IxListenScope m_movie; // the movie model, while bound to it
};
