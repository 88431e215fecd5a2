/*
 * Ten-frame spinning wait picture: the constructor loads every frame once, attach starts a
 * repeating timer whose id is the address of the interval field, each tick moves to the next frame
 * and repaints, and Draw stretches the current frame over the whole view. Detach stops the timer,
 * so the frames only change while the view is attached.
 */
#include "Source/screens/broadcast/BroadcastWaitAnimation.h"

#include "Lib_cpp/controls/ElementApi.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Source/screens/broadcast/BroadcastParts.h"

#include <string>

CBroadcastWaitAnimation::CBroadcastWaitAnimation()
{
    for (int i = 0; i < kFrames; ++i) {
        // A leading zero for frames 1 to 9 gives "01" to "09", and frame 10 gives "10".
        const std::string number = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
        std::u16string path(u"\\NAND\\Wren\\Images\\Basic\\wait");
        path.append(number.begin(), number.end());
        path += u".bmp";
        // A frame that fails to load stays null and is skipped by Draw.
        m_frames[i] = IxRef<IxImage>::Adopt(BcPicture(path.c_str(), 1));
    }
}

LRESULT CBroadcastWaitAnimation::OnEvent(int code, LPARAM param)
{
    const UINT_PTR timer = IxTimerId(&m_nInterval);
    if (code == IXEV_ATTACHED) {
        SetElementTimer(this, timer, m_nInterval);
    } else if (code == IXEV_DETACHED) {
        KillElementTimer(this, timer);
    } else if (code == IXEV_TIMER && static_cast<UINT_PTR>(param) == timer) {
        // Wraps after the last frame: 9 becomes 0.
        m_nFrame = (m_nFrame + 1) % kFrames;
        InvalidateArea(nullptr, IXINV_UPDATE);
        return 1;
    }
    return IxView::OnEvent(code, param);
}

void CBroadcastWaitAnimation::Draw(IxPaintRecord* record)
{
    IxView::Draw(record);
    // Draws after the base view, so the frame lies on top of its background.
    if (record && m_frames[m_nFrame]) {
        const RECT whole{0, 0, Width(), Height()};
        m_frames[m_nFrame]->Draw(record->dc, whole, &record->clip);
    }
}
