// The DVD deck's receive notifier: a thread that waits on the driver's
// event "DVD_SEND_TO_CPU_EVENT" (set when the deck has sent something)
// and, for each signal, adds one to the link's count of deck signals and
// reports DVDR_DECKSIGNAL to its target with a weak handle to itself. The
// DVD model makes it with itself as the target, starts it and, on the
// report, lets the bridge read what came. Once started it runs for the
// life of its object.
#pragma once

#include "Lib_cpp/core/Notify.h"
#include "Lib_cpp/core/Ref.h"
#include "Lib_cpp/core/Thread.h"

namespace devices {

// The notifier's report.
enum DvdSignalReport : WORD {
    DVDR_DECKSIGNAL = 42,
};

class CDVDSendThread : public IxWaitThread {
public:
    // Takes a reference to the target (which may be null).
    explicit CDVDSendThread(IxNotifyTarget* target);

    // Opens the event (made when the driver has not yet) and starts the
    // waiting thread at priority 7; 1 when it waits.
    BOOL Start();
    // On the thread, once per signal.
    int Do() override;

private:
    const IxRef<IxNotifyTarget> m_pNotify;
};

} // namespace devices
