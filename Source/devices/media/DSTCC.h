// The media player of the movie and music models: one file at a time through
// a graph object (an IxDSObject over a media engine), with the player
// operations the media model calls. Reports go to the notify target with the
// player's weak handle as the value: 2 failure (the error code set), 13
// opened, 14 clock changed, 22 played to the end, 23 the end handled by a
// filter hook, 34 a stream notice.
//
// The engine's events reach the owner as a window message when a notify
// window is set (the owner hands the message's instance to
// MessageIsInvoked), and otherwise as the action kPlayerGraphEvent whose kind
// is the graph's instance. User-interface thread only.
#pragma once

#include "Lib_cpp/core/Ref.h"
#include "Source/devices/media/IxDSObject.h"
#include "Source/devices/media/Player.h"

#include <functional>
#include <memory>

namespace devices {

// Makes the engine of each new graph.
using MediaEngineFactory = std::function<std::unique_ptr<platform::media::MediaEngine>()>;

// Volume levels of the player: 0 silent ... kPlayerFullLevel full.
inline constexpr int kPlayerFullLevel = 10000;
// The placement modes of SetVideo that the player knows by number.
inline constexpr int kPlaceAtOnce = 1;
inline constexpr int kPlaceRegion = 3;
inline constexpr int kPlaceNothing = 8;

class IxDSTCC : public IxPlayer {
public:
    // id: the owner's listener id. Takes a reference to the target and to
    // the hooks (either may be null). audio: the owner controls the volume
    // through this player.
    IxDSTCC(int id, IxNotifyTarget* target, IxFilterHooks* hooks, MediaEngineFactory factory, BOOL audio);
    ~IxDSTCC() override;

    int SetNotifyWindow(HWND window, UINT message) override;
    void Close() override;
    int AskHook(int code, LPARAM value) override;
    // 0 opened (report 13), 6 no graph could be made (no report), any other
    // value a failure (error code set, report 2).
    int Open(LPCWSTR file, int reserved, BOOL video) override;
    int Play(int startSecond) override;
    int Stop() override;
    int Pause() override;
    int GetLength() override;
    int GetPosition() override;
    int Seek(int second) override;
    int SetRate(double rate) override;
    // Takes every event of the graph with this instance number and reports
    // each; other instances (a replaced graph's) are ignored.
    void MessageIsInvoked(int instance) override;
    int GetVideoSize(int* width, int* height) override;
    int GetVideoRect(RECT* rect) override;
    int QueryVideoRect(int mode, int x, int y, int width, int height, RECT* rect) override;
    int SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height) override;
    int SetVolume(int level) override;
    // The frame shown now as a bitmap file: 6 without an open file, else
    // the capture's result (0 written; a frame larger than 1280 x 720, or
    // none, is refused and nothing is written).
    int Capture(LPCWSTR file) override;
    // The open video's codec as its four FourCC characters, lowest byte
    // first; empty without a graph or when the file names no FourCC.
    int GetCodecName(IxString* name) override;

    // The open graph's engine (null without one).
    platform::media::MediaEngine* Engine() const;
    // The open graph's instance number; -1 without one.
    int Instance() const;

protected:
    // The open graph (null without one).
    IxDSObject* GraphObject() const;
    // The plane switched on at the rectangle stored (plane state 0) or
    // switched off (plane state 1 or -1); with another plane state the
    // rectangle stored applied when apply is set.
    void PlaceVideo(int planeState, bool apply, int applyMode);

private:
    class Graph;

    void Report(PlayerReport report);
    void Fail(int error);

    const IxRef<IxNotifyTarget> m_pTarget;
    const IxRef<IxFilterHooks> m_pHooks;
    MediaEngineFactory m_factory;
    BOOL m_bAudio;
    HWND m_hWnd = nullptr;
    UINT m_uMessage = 0;
    std::unique_ptr<Graph> m_graph;
};

} // namespace devices
