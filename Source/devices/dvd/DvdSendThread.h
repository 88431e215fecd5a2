// The DVD deck's receive notifier: a thread that waits on the driver's
// event "DVD_SEND_TO_CPU_EVENT" (set when the deck has sent something)
// and, for each signal, adds one to its deck's count of signals and
// reports DVDR_DECKSIGNAL to its target with a weak handle to itself. The
// DVD model makes it with itself as the target, starts it and, on the
// report, lets the bridge read what came. Once started it runs for the
// life of its object.
#pragma once

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Thread.h"
#include "Source/devices/dvd/ExDeviceDVD.h"

namespace devices {

// The notifier's report.
enum DvdSignalReport : WORD {
    DVDR_DECKSIGNAL = 42,
};

class CDVDSendThread : public IxWaitThread {
public:
    // Takes a reference to the target (which may be null) and a share of
    // the deck's count of signals.
    CDVDSendThread(IxNotifyTarget* target, DvdSignalCount signals);

    // Opens the event (made when the driver has not yet) and starts the
    // waiting thread at priority 7; 1 when it waits.
    BOOL Start();
    // On the thread, once per signal.
    int Do() override;

private:
    const IxRef<IxNotifyTarget> m_pNotify;
    const DvdSignalCount m_signals;
};

} // namespace devices
