// The DVD bridge's disc menu: the deck's highlight buttons asked for one by
// one through the highlight lane, the highlight replies (0x04) and modes
// (0x31) that move that lane, and a touch on the screen that selects the
// button under it. It keeps the button asked for and how many the deck
// counted; the rectangles themselves are in the status record
// (DvdDeckStatus.h). Owned by the bridge (DvdBridge.h) and used under its
// lock, over the bridge's link and lanes.
#pragma once

#include "platform/base/Types.h"

namespace devices {

class CExDeviceDVD;
class DvdLanes;
enum class DvdWord : int;

class DvdMenu {
public:
    DvdMenu(CExDeviceDVD& link, DvdLanes& lanes) : m_link(link), m_lanes(lanes) {}

    // A disc's start: no button asked for, none counted.
    void Forget();
    // The highlight lane's actions: the button count, and the rectangle of
    // the next button (the lane ends after the last one).
    void AskButtons();
    void AskButtonRect();
    // The replies: a highlight reply (0x04) and the highlight mode (0x31).
    void OnHighlight();
    void OnHighlightMode();
    // Selects the button whose rectangle holds the point (value: x << 16
    // | y) while the menu is shown.
    void Touch(LPARAM value);

private:
    int Word(DvdWord word) const;

    CExDeviceDVD& m_link;
    DvdLanes& m_lanes;
    int m_highlightIndex = 0;
    int m_highlightCount = 0;
};

} // namespace devices
