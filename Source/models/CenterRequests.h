// The model center's requests A and B: each is latched, and delivered at
// once (MCA_REQUESTA, MCA_REQUESTB) only when it changes. Request B may be
// wanted while ACC is off; it goes out when the center's audio runs.
#pragma once

#include "platform/base/Types.h"

class IxModelCenter;

class CenterRequests {
public:
    // center: whose audio running request B waits for; flagA: the initial
    // latch of request A.
    CenterRequests(const IxModelCenter& center, BOOL flagA) : m_center(center), m_bPollFlagA(flagA) {}
    CenterRequests(const CenterRequests&) = delete;
    CenterRequests& operator=(const CenterRequests&) = delete;

    void SetRequestA(BOOL on);
    void SetRequestB(BOOL on);
    // Request B is wanted: on now while the audio runs, else when it starts.
    void WantRequestB();
    void UnwantRequestB();
    BOOL IsRequestBWanted() const { return m_bRequestBWanted; }
    BOOL GetRequestA() const { return m_bPollFlagA; }
    BOOL GetRequestB() const { return m_bPollFlagB; }

private:
    const IxModelCenter& m_center;
    BOOL m_bPollFlagA;
    BOOL m_bPollFlagB = FALSE;
    BOOL m_bRequestBWanted = FALSE;
};
