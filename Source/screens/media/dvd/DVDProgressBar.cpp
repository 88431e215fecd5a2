/*
 * Extends the model's progress bar for the DVD deck. ActionIsInvoked keeps only actions from the
 * bar's own model: the refresh notices redraw the bar, and the elapsed report calls
 * ElapsedIsChanged. ElapsedIsChanged either takes a new length or only moves the thumb. OnInput
 * drives a drag through m_bDrag, which ElapsedIsChanged also checks so that reports do not move
 * the thumb while the finger holds it.
 */
#include "Source/screens/media/dvd/DVDProgressBar.h"

#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/image/Image.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/screens/media/MediaParts.h"

#include <new>

namespace {

constexpr WCHAR kDvdProgressBarBackground[] = u"\\NAND\\Wren\\Images\\DVD\\DVD_CD_Progress_BG.bmp";
constexpr int kFillHeight = 3;

} // namespace

CDVDProgressBar::CDVDProgressBar(IxSourceModel* model) : CModelProgressBar(model), m_pSource(model) {}

int CDVDProgressBar::OnCreate(const IxElementParams* params)
{
    const int r = CModelProgressBar::OnCreate(params);
    // The track spans the pixels from 0 to Width() - 1.
    SetTrack(0, Width() - 1);
    // The background over the whole width behind the fill up to the thumb.
    SetBarImages(new (std::nothrow) IxColorImage(kBarColour, Width(), kFillHeight),
                 MediaPicture(kDvdProgressBarBackground, 1), nullptr, nullptr, Height());
    return r;
}

int CDVDProgressBar::ActionIsInvoked(int code, int kind, LPARAM param)
{
    // Actions from any other source go to the base.
    if (!m_pSource || code != IxActionId(static_cast<DWORD>(m_pSource->GetModelId())))
        return CModelProgressBar::ActionIsInvoked(code, kind, param);
    if (kind == kRefreshNotices[0] || kind == kRefreshNotices[1]) {
        Refresh();
        return 0;
    }
    if (kind == kElapsedNotice) {
        ElapsedIsChanged();
        return 0;
    }
    return CModelProgressBar::ActionIsInvoked(code, kind, param);
}

void CDVDProgressBar::ElapsedIsChanged()
{
    if (IsDragging())
        return;
    const int length = m_pSource->GetLength();
    // For example, known length 0 and reported length 3600 counts as a change. 3600 and 3600 only
    // moves the thumb. 3600 and 0 counts as a change and clears the range.
    const BOOL changed = m_nLength > 0 ? length != m_nLength : length > 0;
    if (!changed) {
        ShowPosition(m_pSource->GetPlayPosition());
        return;
    }
    const BOOL started = m_pSource->IsStarted();
    // A model that has not started stores 0, so the next report with a length counts as a change
    // again.
    m_nLength = started ? length : 0;
    SetRange(m_nLength > 0 ? m_nLength : 0);
    m_nPixel = m_nMin - 1; // the thumb is placed anew
    SetValue(started ? m_pSource->GetPlayPosition() : -1);
    Redraw();
}

void CDVDProgressBar::FollowTo(int x)
{
    SetValue(PixelToValue(x));
    Redraw();
}

int CDVDProgressBar::OnInput(int code, LPARAM data)
{
    // A press that did not move ends as a tap, not as a release.
    if (code == IXIN_TAP)
        code = IXIN_UP;
    if ((code != IXIN_DOWN && code != IXIN_MOVE && code != IXIN_UP) || !data)
        return CModelProgressBar::OnInput(code, data);
    const int x = reinterpret_cast<const POINT*>(data)->x;
    if (code == IXIN_DOWN) {
        // Nothing to seek in without a length.
        if (!m_pSource || GetRange() <= 0)
            return 0;
        m_bDrag = TRUE;
        FollowTo(x);
        return IXGM_TRACK;
    }
    // Moves and releases without a drag are swallowed: a move returns 1 and a release returns 0.
    if (!m_bDrag)
        return code == IXIN_MOVE ? 1 : 0;
    FollowTo(x);
    if (code == IXIN_MOVE)
        return 1;
    m_bDrag = FALSE;
    // The deck seeks to the value under the finger at release.
    m_pSource->SetPlayPosition(PixelToValue(x));
    return 0;
}
