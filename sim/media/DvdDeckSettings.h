// The simulated DVD deck's store of setup values (DvdDeck.h): a value kept
// by its command alone, or by its command and selector, each as the unit
// last wrote it. Its language settings (0xC2 selectors 0, 1, 2 and 16) are
// what its memory holds across a deck reset.
#pragma once

#include "platform/base/Types.h"
#include "sim/media/DvdDeckFrames.h"

#include <map>
#include <string>
#include <utility>

namespace sim {

class CDvdDeckSettings {
public:
    static constexpr int kNoSelector = -1;

    // The value kept; -1 when never set.
    int Get(BYTE command, int selector = kNoSelector) const;
    // The value kept, 0 when never set, as the deck answers it.
    BYTE Answer(BYTE command, int selector = kNoSelector) const;
    void Set(BYTE command, int selector, BYTE value);
    void Forget(BYTE command, int selector = kNoSelector);
    // Back to the deck's own: every value goes but the languages.
    void Reset();
    // The language settings held, by selector.
    std::map<BYTE, BYTE> Languages() const;
    // "40=2 C1/0=1" (the languages left out); "none".
    std::string Text() const;

    // A setting or query frame of one of the language settings.
    static bool IsLanguageFrame(const DvdHostFrame& frame);

private:
    std::map<std::pair<BYTE, int>, BYTE> m_values; // by command and selector
};

} // namespace sim
