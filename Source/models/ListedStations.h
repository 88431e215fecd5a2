// The found list of a band the screens step through by the arrows and the
// station keys (the stations of the last best-station-memory search): the
// FM and AM models keep one (CFmAmRadioModel). A screen reaches it through
// RadioModel::ListedStations and leaves the keys alone without it.
#pragma once

#include "platform/base/Types.h"

class IxListedStations {
public:
    // Tunes the next (up) or previous station of the list, round its ends.
    virtual int TuneNextListed(BOOL up) = 0;
    // Only chooses it (the tune follows): the station, or -1 without a list
    // or while a scan runs.
    virtual int SelectNextListed(BOOL up) = 0;

protected:
    ~IxListedStations() = default;
};
