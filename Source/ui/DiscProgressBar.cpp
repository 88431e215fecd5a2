/*
 * Implements the disc-look progress bar. OnCreate centres the trough, thumb track, fill and thumb
 * within the bar's own size. OnEvent keeps the reset action listened for while the bar is
 * attached. ActionIsInvoked zeroes the bar on reset and then always passes the action on.
 */
#include "Source/ui/DiscProgressBar.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/ui/PictureParts.h"

#include <new>

namespace {

constexpr const WCHAR* kTrough = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_BG.bmp";
constexpr const WCHAR* kFill = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_Bar.bmp";
constexpr COLORREF kThumbColour = 0xFFFFFF;
// The thumb: a knob as high as the band it is centred in.
constexpr int kThumbSize = 7;

} // namespace

CDiscProgressBar::CDiscProgressBar(MMediaModel* model)
    : CMediaProgressBar(model), m_pFill(IxAdopt(LoadPicture(kFill, 1))), m_reset{{kResetAction, AEV_DEFAULT}}
{
}

CDiscProgressBar::~CDiscProgressBar() = default;

int CDiscProgressBar::OnCreate(const IxElementParams* params)
{
    const int r = CMediaProgressBar::OnCreate(params);
    const int width = Width();
    const int height = Height();
    // The trough is centred in the bar. For example, a 500-pixel-wide bar places it at x = (500 -
    // 467) / 2 = 16.
    m_ptTrough = POINT{(width - kTroughWidth) / 2, (height - kTroughHeight) / 2};
    // The thumb's baseline is the bottom of a knob centred vertically. For example, a height of 21
    // gives (21 - 7) / 2 + 7 = 14.
    m_nThumbY = (height - kThumbSize) / 2 + kThumbSize;
    AddPictureElement(this, 0,
                      RECT{m_ptTrough.x, m_ptTrough.y, m_ptTrough.x + kTroughWidth, m_ptTrough.y + kTroughHeight},
                      LoadPicture(kTrough, 1));
    // The track runs one pixel inside each end of the trough.
    SetTrack(m_ptTrough.x + 1, m_ptTrough.x + kTroughWidth - 1);
    if (m_pFill) {
        // The extra reference goes to the bar images, so m_pFill keeps its own. A failed load
        // skips the fill entirely.
        m_pFill->AddRef();
        SetBarImages(m_pFill, nullptr, nullptr, nullptr, m_ptTrough.y + kTroughHeight);
    }
    SetThumbImage(new (std::nothrow) IxColorImage(kThumbColour, kThumbSize, kThumbSize), m_nThumbY);
    return r;
}

LRESULT CDiscProgressBar::OnEvent(int code, LPARAM param)
{
    // Keeps the reset-action listener in step with the attach and detach events.
    m_reset.Follow(this, code);
    return CMediaProgressBar::OnEvent(code, param);
}

int CDiscProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    if (code == kResetAction) {
        ShowPosition(0);
        // The value -1 hides the thumb until the model reports a new position.
        SetValue(-1);
    }
    CMediaProgressBar::ActionIsInvoked(code, kind, param);
    // Always reports the action as not taken, so other listeners still see the reset.
    return 0;
}
