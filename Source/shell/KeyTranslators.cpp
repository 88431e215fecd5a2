/*
 * Turns raw key codes into shell codes. Each row of a fixed table maps a source key to the code it
 * emits and a repeat interval of 0, 100 or 500 ms. AddAll builds one hidden key-press wrapper per
 * row as a child of the kernel frame, with the emitted code as its id. Table exposes the same rows
 * with their count.
 */
#include "Source/shell/KeyTranslators.h"

#include "Lib_cpp/core/Diag.h"
#include "Lib_cpp/frame/KernelFrame.h"
#include "Source/base/ShellIds.h"

#include <iterator>
#include <new>

namespace {

constexpr int kFast = 100;
constexpr int kSlow = 500;

// Several sources emit the same code. KEY_STEERINGMODE and KEY_REMOTE_MODE both give
// FID_EXT_MODEKEY. The two volume pairs share ACMD_VOLUMEUP/ACMD_VOLUMEDOWN: the panel keys repeat
// at kFast, the remote's at kSlow.
const CKeyTranslation kTranslations[] = {
    {KEY_STEERINGMODE, FID_EXT_MODEKEY, 0},
    {KEY_MUTE, ACMD_KEY_POWER, 0},
    {KEY_STEERINGMUTE, KEY_STEERINGMUTEHELD, 0},
    {KEY_TILT, KEY_TILTHELD, kSlow},
    {KEY_POWER, ACMD_KEY_SCREENOFF, 0},
    {KEY_VOLUP, ACMD_VOLUMEUP, kFast},
    {KEY_VOLDOWN, ACMD_VOLUMEDOWN, kFast},
    {KEY_SEEKUP, KEY_SEEKUPHELD, kSlow},
    {KEY_SEEKDOWN, KEY_SEEKDOWNHELD, kSlow},
    {KEY_PHONEOFF, KEY_PHONEOFFHELD, kSlow},
    {KEY_REMOTE_LEFTUP, KEY_REMOTE_LEFTUPHELD, kSlow},
    {KEY_REMOTE_LEFTDOWN, KEY_REMOTE_LEFTDOWNHELD, kSlow},
    {KEY_REMOTE_RIGHTUP, KEY_REMOTE_RIGHTUPHELD, kSlow},
    {KEY_REMOTE_RIGHTDOWN, KEY_REMOTE_RIGHTDOWNHELD, kSlow},
    {KEY_REMOTE_JOGUP, FID_EXT_ROWUP, kSlow},
    {KEY_REMOTE_JOGDOWN, FID_EXT_ROWDOWN, kSlow},
    {KEY_REMOTE_JOGLEFT, FID_EXT_LEFT, kSlow},
    {KEY_REMOTE_JOGRIGHT, FID_EXT_RIGHT, kSlow},
    {KEY_REMOTE_JOGCENTER, FID_EXT_ENTER, kSlow},
    {KEY_REMOTE_VOLUP, ACMD_VOLUMEUP, kSlow},
    {KEY_REMOTE_VOLDOWN, ACMD_VOLUMEDOWN, kSlow},
    {KEY_REMOTE_DISPLAY, KEY_REMOTE_DISPLAYHELD, kSlow},
    {KEY_REMOTE_SEARCH, KEY_REMOTE_SEARCHHELD, kSlow},
    {KEY_REMOTE_RANDOM, KEY_REMOTE_RANDOMHELD, kSlow},
    {KEY_REMOTE_MENU, KEY_REMOTE_MENUHELD, kSlow},
    {KEY_REMOTE_ABREPEAT, KEY_REMOTE_ABREPEATHELD, kSlow},
    {KEY_REMOTE_TITLE, KEY_REMOTE_TITLEHELD, kSlow},
    {KEY_REMOTE_AUDIO, KEY_REMOTE_AUDIOHELD, kSlow},
    {KEY_REMOTE_SUBTITLE, KEY_REMOTE_SUBTITLEHELD, kSlow},
    {KEY_REMOTE_PLAYPAUSE, KEY_REMOTE_PLAYPAUSEHELD, 0},
    {KEY_REMOTE_NAVI, FID_EXT_SCANKEY, 0},
    {KEY_REMOTE_REPEAT, FID_EXT_REPEATKEY, 0},
    {KEY_REMOTE_ANGLE, KEY_REMOTE_ANGLEHELD, 0},
    {KEY_REMOTE_ZOOM, KEY_REMOTE_ZOOMHELD, 0},
    {KEY_REMOTE_MODE, FID_EXT_MODEKEY, 0},
    {KEY_REMOTE_UPDOWN, ACMD_RT_OPENCLOSE, kSlow},
};

} // namespace

// The wrapper gets the source key, kHoldMs and the row's repeat interval; the source and repeat
// are also kept in members.
CKeyTranslator::CKeyTranslator(const CKeyTranslation& row)
    : IxKeyPressWrapper(row.nSource, 0, kHoldMs, row.nRepeat, 0), m_nSource(row.nSource), m_nRepeat(row.nRepeat)
{
    // The control's id is the emitted code, while the raw key goes only to the wrapper.
    SetId(row.nEmitted);
    SetFlags(IXF_HIDDEN, 0);
}

// count must not be null, since it is written without a check; it receives the table's 36 rows.
const CKeyTranslation* CKeyTranslator::Table(int* count)
{
    *count = static_cast<int>(std::size(kTranslations));
    return kTranslations;
}

// Returns how many translators were added. A null frame gives 0. A row whose allocation fails is
// recorded as IXERR_NOMEMORY and skipped while the rest are still added, so the result can be
// below 36.
int CKeyTranslator::AddAll(IxKernelFrame* frame)
{
    if (!frame)
        return 0;
    int added = 0;
    for (const CKeyTranslation& row : kTranslations) {
        auto* translator = new (std::nothrow) CKeyTranslator(row);
        if (!translator) {
            IxRecordError(IXERR_NOMEMORY);
            continue;
        }
        frame->AddChild(translator);
        ++added;
    }
    return added;
}
