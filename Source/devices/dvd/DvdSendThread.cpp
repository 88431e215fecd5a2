#include "Source/devices/dvd/DvdSendThread.h"

#include "Lib_cpp/core/WeakRef.h"
#include "Source/devices/dvd/ExDeviceDVD.h"
#include "platform/io/DvdDriver.h"

namespace devices {

namespace {
constexpr int kNotifierPriority = 7;
}

CDVDSendThread::CDVDSendThread(IxNotifyTarget* target) : m_pNotify(IxRef<IxNotifyTarget>::Share(target)) {}

BOOL CDVDSendThread::Start()
{
    return IxWaitThread::Start(kDvdSendEventName, 0, kNotifierPriority);
}

int CDVDSendThread::Do()
{
    if (m_pNotify) {
        CExDeviceDVD::AddSignal();
        m_pNotify->Post(DVDR_DECKSIGNAL, IxWeakRef<CDVDSendThread>(this).Word());
    }
    return 0;
}

} // namespace devices
