// The media players' base: the operations the media model calls on its
// player, with the bodies a player keeps when it has none of its own.
// The DirectShow player of the movie and music models derives from it, and
// so does XxNullBridge, the photo model's player that plays nothing.
#pragma once

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/String.h"
#include "Lib_cpp/core/WeakRef.h"
#include "platform/base/Types.h"

namespace devices {

// Reports of the players (listener 80; the player is the value).
enum class PlayerReport : WORD {
    Failure = 2,
    Opened = 13,
    ClockChanged = 14,
    Complete = 22,
    HookComplete = 23, // the end, handled by a filter hook
    Running = 34,
};

// The action id of the players' reports, and the action a player's engine
// raises when it has events (its kind: the engine's instance number).
inline constexpr WORD kPlayerReportId = 80;
inline constexpr WORD kPlayerGraphEvent = 70;

inline constexpr int kPlayerNotAvailable = 6;

// A report's value is the player's weak handle: a report that arrives after
// the player was deleted resolves to null.
class IxPlayer : public IxWeakTarget {
public:
    IxPlayer(int id, IxString name) : m_nId(id), m_strName(std::move(name)) {}
    ~IxPlayer() override = default;
    IxPlayer(const IxPlayer&) = delete;
    IxPlayer& operator=(const IxPlayer&) = delete;

    int Id() const { return m_nId; }
    const IxString& Name() const { return m_strName; }
    // The result code of the last failure (read on a failure report).
    int ErrorCode() const { return m_nError; }

    virtual int SetNotifyWindow(HWND window, UINT message);
    virtual void Close();
    virtual int AskHook(int code, LPARAM value);
    virtual void Activated(BOOL on);
    virtual int Open(LPCWSTR file, int reserved, BOOL video) = 0;
    virtual int Play(int startSecond) = 0;
    virtual int Stop() = 0;
    virtual int Pause() = 0;
    virtual int GetLength() = 0;
    virtual int GetPosition() = 0;
    virtual int Seek(int second) = 0;
    virtual int SetRate(double rate) = 0;
    virtual void MessageIsInvoked(int event);
    virtual int GetVideoSize(int* width, int* height);
    virtual int GetVideoRect(RECT* rect);
    virtual int QueryVideoRect(int mode, int x, int y, int width, int height, RECT* rect);
    virtual int SetVideo(int mode, int planeState, int fitMode, int x, int y, int width, int height);
    virtual int SetVolume(int level);
    virtual int Capture(LPCWSTR file);
    virtual int GetCodecName(IxString* name);

protected:
    int m_nId;
    IxString m_strName;
    int m_nError = 0;
};

// The photo model's player: opening reports Opened, playing reports
// Running, and it has no length or position.
class XxNullBridge : public IxPlayer {
public:
    // Takes a reference to the target (which may be null).
    explicit XxNullBridge(IxNotifyTarget* target);
    ~XxNullBridge() override;

    int Open(LPCWSTR file, int reserved, BOOL video) override;
    int Play(int startSecond) override;
    int Stop() override { return 0; }
    int Pause() override { return 0; }
    int GetLength() override { return -1; }
    int GetPosition() override { return -1; }
    int Seek(int) override { return 0; }
    int SetRate(double) override { return 0; }

private:
    void Post(PlayerReport report);

    const IxRef<IxNotifyTarget> m_pTarget;
};

} // namespace devices
