// The filter hooks: objects that a media owner hands to a player so that
// they may take part in opening a file (add their own stages, claim the file)
// and be told of play, pause, stop, seeks, the end and captures. The holder
// is reference-counted; of its hooks at most one is chosen per file.
#pragma once

#include "platform/base/Types.h"
#include "platform/media/MediaEngine.h"

#include <memory>
#include <vector>

// Answers of ApplyPre and ApplyPost.
enum : int {
    IXHOOK_NOTMINE = 0,
    IXHOOK_MINE = 1,
    IXHOOK_REFUSE = 2,
    IXHOOK_FAILURE = 3,
};

// Notices sent through the chosen hook's Notify.
enum : int {
    IXHOOK_BEFOREPLAY = 1,    // value: position; 0 refuses the play
    IXHOOK_PAUSED = 2,        // value: position
    IXHOOK_STOPPED = 3,       // value: position
    IXHOOK_COMPLETE = 4,      // value: position; 1 means the hook handled the end
    IXHOOK_BEFORESEEK = 5,    // value: position
    IXHOOK_AFTERSEEK = 6,     // value: target
    IXHOOK_BEFORECAPTURE = 7, // no value; 0 refuses the capture
};

class IxFilterHook {
public:
    virtual ~IxFilterHook() = default;
    virtual int Ask(int code, int value) = 0;
    // The engine the hook may prepare for the file.
    virtual void Attach(platform::media::MediaEngine* engine) = 0;
    virtual int ApplyPre(LPCWSTR file) = 0;
    virtual int ApplyPost(LPCWSTR file, bool rendered) = 0;
    virtual int Notify(int code, int* position) = 0;
};

class IxFilterHooks {
public:
    IxFilterHooks() = default;
    IxFilterHooks(const IxFilterHooks&) = delete;
    IxFilterHooks& operator=(const IxFilterHooks&) = delete;

    void AddRef() { ++m_refs; }
    // Deletes the hooks and the holder with the last reference.
    void Release();

    void Add(std::unique_ptr<IxFilterHook> hook) { m_hooks.push_back(std::move(hook)); }
    const std::vector<std::unique_ptr<IxFilterHook>>& Hooks() const { return m_hooks; }

    // No hook asked yet.
    void ClearChosen()
    {
        m_chosen = Chosen::Unasked;
        m_hook = nullptr;
    }
    void Choose(IxFilterHook* hook)
    {
        m_chosen = Chosen::Hook;
        m_hook = hook;
    }
    // A hook refused: none is used.
    void ChooseNone()
    {
        m_chosen = Chosen::None;
        m_hook = nullptr;
    }
    bool IsNone() const { return m_chosen == Chosen::None; }
    // The chosen hook; null when none is chosen.
    IxFilterHook* ChosenHook() const { return m_hook; }

    // Through the chosen hook; without one, Ask answers 1 and Notify 1 for
    // the play and capture notices, 0 for the others.
    int Ask(int code, int value);
    int Notify(int code, int* position);

private:
    enum class Chosen { Unasked, None, Hook };
    ~IxFilterHooks() = default;

    int m_refs = 1;
    std::vector<std::unique_ptr<IxFilterHook>> m_hooks;
    Chosen m_chosen = Chosen::Unasked;
    IxFilterHook* m_hook = nullptr;
};
