// An engine's events as its owner takes them: posted from the engine's
// thread, taken on the owner's, the owner told of each through its notify
// call (made outside the lock). Muted, the queue drops what it holds and
// everything posted later.
#pragma once

#include "platform/media/MediaEngine.h"

#include <deque>
#include <functional>
#include <mutex>

namespace platform::media {

class MediaEventQueue {
public:
    void Post(const MediaEvent& event)
    {
        std::function<void()> notify;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_muted)
                return;
            m_events.push_back(event);
            notify = m_notify;
        }
        if (notify)
            notify();
    }
    bool Take(MediaEvent& event)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_events.empty())
            return false;
        event = m_events.front();
        m_events.pop_front();
        return true;
    }
    void SetNotify(std::function<void()> notify)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_notify = std::move(notify);
    }
    void Mute()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_muted = true;
        m_notify = nullptr;
        m_events.clear();
    }
    bool Muted() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_muted;
    }

private:
    mutable std::mutex m_lock;
    std::deque<MediaEvent> m_events;
    std::function<void()> m_notify;
    bool m_muted = false;
};

} // namespace platform::media
