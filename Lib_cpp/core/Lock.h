// The framework's one lock style.
//
// An IxLock is a recursive lock (the platform's CRITICAL_SECTION: the thread
// that holds it may take it again) that is prepared by its constructor and
// retired by its destructor. It is held only through an IxLockGuard, for
// exactly the guard's scope:
//
//     IxLockGuard hold(m_lock);
//     ... the guarded state ...
//
// Nothing in Pavo enters or leaves a critical section by hand, keeps a lock
// across calls (a caller that must read guarded state takes the guard on the
// object's lock itself, or gets a copy) or uses std::mutex. A lock that
// static objects may use while the program starts or ends is made on first
// use and never destroyed:
//
//     IxLock& TableLock()
//     {
//         static IxLock* lock = new IxLock;
//         return *lock;
//     }
#pragma once

#include "platform/os/Sync.h"

class IxLock {
public:
    IxLock() { InitializeCriticalSection(&m_cs); }
    ~IxLock() { DeleteCriticalSection(&m_cs); }
    IxLock(const IxLock&) = delete;
    IxLock& operator=(const IxLock&) = delete;

private:
    friend class IxLockGuard;
    CRITICAL_SECTION m_cs;
};

// Holds an IxLock from its construction to the end of its scope.
class IxLockGuard {
public:
    [[nodiscard]] explicit IxLockGuard(IxLock& lock) : m_lock(lock) { EnterCriticalSection(&m_lock.m_cs); }
    ~IxLockGuard() { LeaveCriticalSection(&m_lock.m_cs); }
    IxLockGuard(const IxLockGuard&) = delete;
    IxLockGuard& operator=(const IxLockGuard&) = delete;

private:
    IxLock& m_lock;
};
