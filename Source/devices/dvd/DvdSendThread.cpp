/*
 * Runs the deck's receive notifier: Start waits on the driver's send event at priority 7, and each
 * signal increments the shared count and posts DVDR_DECKSIGNAL with a weak handle, unless there is
 * no target.
 */
#include "Source/devices/dvd/DvdSendThread.h"

#include "Lib_cpp/core/WeakRef.h"
#include "platform/io/DvdDriver.h"

#include <utility>

namespace devices {

namespace {
constexpr int kNotifierPriority = 7;
}

CDVDSendThread::CDVDSendThread(IxNotifyTarget* target, DvdSignalCount signals)
    : m_pNotify(IxRef<IxNotifyTarget>::Share(target)), m_signals(std::move(signals))
{
}

BOOL CDVDSendThread::Start()
{
    return IxWaitThread::Start(kDvdSendEventName, 0, kNotifierPriority);
}

int CDVDSendThread::Do()
{
    if (m_pNotify) {
        if (m_signals)
            m_signals->fetch_add(1);
        m_pNotify->Post(DVDR_DECKSIGNAL, IxWeakRef<CDVDSendThread>(this).Word());
    }
    return 0;
}

} // namespace devices
