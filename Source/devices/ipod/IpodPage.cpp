/*
 * Tracks one page of record names from request to delivery: Take accepts names strictly in index
 * order, and Handed removes the delivered names from what is pending.
 */
#include "Source/devices/ipod/IpodPage.h"

namespace devices {

void IpodPage::Drop()
{
    filling = nullptr;
    pending = 0;
    names.clear();
}

bool IpodPage::Take(const IxString& name, int index)
{
    const int have = static_cast<int>(names.size());
    // Example: with pageStart 20 and 3 names held, only index 23 is kept.
    if (!filling || name.Length() == 0 || have >= pending || index != pageStart + have)
        return false;
    names.push_back(name);
    if (static_cast<int>(names.size()) != pending || reported)
        return false;
    reported = true;
    pageAgain = 0;
    return true;
}

void IpodPage::Handed()
{
    pending -= static_cast<int>(names.size());
    names.clear();
    if (pending <= 0) {
        pending = 0;
        filling = nullptr;
    }
    reported = false;
}

} // namespace devices
