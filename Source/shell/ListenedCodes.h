// CListenedCodes: what the view center hears from the kernel. The fixed
// filter is made from the dispatcher's action table (ViewCenter::Routes());
// beside it a list of listened codes that the application object adds before
// the center is attached (hidden windowless controls among them), and the
// device events by subscription. Listen and StopListening register and
// remove all three with the center as their listener. User-interface thread
// only.
#pragma once

#include "Lib_cpp/core/Containers.h"
#include "platform/base/Types.h"

class IxElement;
class IxKernel;
class IxKernelFrame;

class CListenedCodes {
public:
    explicit CListenedCodes(IxElement& listener) : m_listener(listener) {}
    CListenedCodes(const CListenedCodes&) = delete;
    CListenedCodes& operator=(const CListenedCodes&) = delete;

    // The fixed filter made from the table's rows; zero-ended.
    static const DWORD* FixedFilter();
    static BOOL IsInFixedFilter(int code);
    // Listened codes beside the fixed filter; a code the fixed filter or the
    // list already holds is not added again (it would be heard twice).
    BOOL AddListenedCode(int code);
    // A hidden windowless control with the id, added to the frame, whose id
    // is listened to.
    BOOL AddListenedControl(IxKernelFrame* frame, int id);

    BOOL IsListening() const { return m_bListening; }
    // The fixed filter, the device events and the listened codes (when
    // there are any) registered with the kernel (when there is one).
    void Listen(IxKernel* kernel);
    // The three taken back.
    void StopListening(IxKernel* kernel);

private:
    IxElement& m_listener;
    IxArray<DWORD> m_listened{8}; // zero-ended while registered
    BOOL m_bListenedRegistered = FALSE;
    BOOL m_bListening = FALSE;
};
