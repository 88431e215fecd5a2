// The subtitle view of the movie model: the captions of the model's current
// file in step with its play position, redrawn each second while the movie
// plays, either the current caption or (list mode) the caption list, where
// a touch pauses the movie and lifting the finger on a caption seeks the
// movie to it and plays. It follows the model through its notifications.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/kernel/ListenScope.h"
#include "Source/models/MediaModel.h"
#include "Source/ui/SubtitleView.h"

// The caption timer's interval.
inline constexpr int kCaptionTimerMs = 1000;

class CMovieSubtitleView : public IxSubtitleView {
public:
    // Takes a reference to the model. listMode: 0 the current caption, 1
    // the caption list.
    CMovieSubtitleView(MMediaModel* model, int listMode, int lineGap, int left, int top, int right, int bottom,
                       int outlineWidth, COLORREF outlineColour);
    ~CMovieSubtitleView() override;

    LRESULT OnEvent(int code, LPARAM param) override;
    int ActionIsInvoked(int code, int kind, LPARAM param) override;
    int OnInput(int code, LPARAM data) override;

    // Takes the model's track; lays it out, shows the captions of the
    // moment and starts the caption timer (unless hidden).
    void Bind();
    void Start();
    void Reset();
    void Restart();
    void Sync();
    BOOL IsTimerRunning() const;

private:
    void StartTimer();
    void StopTimer();

    IxRef<MMediaModel> m_pModel;
    int m_nListMode;
    int m_nCaptionInterval = kCaptionTimerMs;
    int m_nPressedLine = -1;
    IxListenScope m_listen; // the movie model and the layout changes, from attach to detach
};
