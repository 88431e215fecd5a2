// The simulated DVD deck's kept state, board/dvd.state: the disc folder in
// the slot ("disc FOLDER"), whether it was ejected and sticks out of the
// slot ("ejected"), where the disc in the slot stood ("position ITEM
// SECONDS": a DVD's title or a CD's track, 1-based, and the seconds into
// it; its resume point), and the language settings its memory holds
// ("language SELECTOR VALUE", selectors 0, 1, 2 and 16), one a line. A
// state kept before the deck kept its position has no position line.
#pragma once

#include "platform/base/Types.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace sim {

struct DvdDeckState {
    std::string disc; // the folder in the slot; empty: none
    bool ejected = false;
    int item = 0; // the resume point's title or track; 0: none
    int seconds = 0;
    std::map<BYTE, BYTE> languages; // by selector
};

inline constexpr std::size_t kDvdStateMostBytes = 8192;

// The selectors of the deck's language settings (setting 0xC2): the audio,
// subtitle and menu languages, and the start-up one.
bool IsDvdLanguageSelector(int selector);

// The kept state's text; a line it does not know is passed over.
DvdDeckState ParseDvdDeckState(std::string_view text);
// Null when the text is a whole state as the deck writes it (each line
// known and ended), else what is wrong with it.
const char* DvdDeckStateFault(std::string_view text);
std::string DvdDeckStateText(const DvdDeckState& state);

} // namespace sim
