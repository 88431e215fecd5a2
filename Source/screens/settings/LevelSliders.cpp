/*
 * Builds level sliders that show their value as one picture out of a list with one picture per
 * value, with increase and decrease buttons whose pictures have two frames each. The constructor
 * passes the buttons and the range to CLevelSlider and keeps the picture list and the box.
 * OnCreate then builds the picture display and passes the current value through SetValue again.
 * SetValue clamps every value into the range. The two audio kinds share one look and differ only
 * in their picture list and maximum.
 */
#include "Source/screens/settings/LevelSliders.h"

#include "Lib_cpp/controls/ImageElement.h"
#include "Source/screens/settings/SettingParts.h"
#include "Source/ui/AudioWidgetCodes.h"

#include <algorithm>

namespace {

// The audio settings' sliders: the level pictures between the up button
// above and the down button below.
constexpr const WCHAR* kUp = u"\\NAND\\Wren\\Images\\Setting\\eq_set_up_all.bmp";
constexpr const WCHAR* kDown = u"\\NAND\\Wren\\Images\\Setting\\eq_set_down_all.bmp";
// The box is 75 wide and 165 tall at (5, 56). The down button at y 221 (56 + 165) starts just
// below it, and the up button sits at y 0 above it.
constexpr RECT kAudioLevelBox{5, 56, 5 + 75, 56 + 165};

#define LEVEL(n) u"\\NAND\\Wren\\Images\\Setting\\level_block" n ".bmp"
// The picture is chosen by value minus minimum: with 0 ... 20, value 10 picks the "00" picture in
// the middle.
const WCHAR* const kEqLevels[21] = {
    LEVEL("-10"), LEVEL("-09"), LEVEL("-08"), LEVEL("-07"), LEVEL("-06"), LEVEL("-05"), LEVEL("-04"),
    LEVEL("-03"), LEVEL("-02"), LEVEL("-01"), LEVEL("00"),  LEVEL("+01"), LEVEL("+02"), LEVEL("+03"),
    LEVEL("+04"), LEVEL("+05"), LEVEL("+06"), LEVEL("+07"), LEVEL("+08"), LEVEL("+09"), LEVEL("+10"),
};
#undef LEVEL
#define SRS(n) u"\\NAND\\Wren\\Images\\Setting\\srs_level_" n ".bmp"
const WCHAR* const kSrsLevels[8]
    = {SRS("40"), SRS("60"), SRS("100"), SRS("150"), SRS("200"), SRS("250"), SRS("300"), SRS("400")};
#undef SRS

CPictureLevelSlider::Look AudioLook(const WCHAR* const* levels, int maximum)
{
    // The minimum is always 0 here, so levels needs maximum + 1 entries: 21 for 20, 8 for 7.
    return {levels, 0, maximum, kAudioLevelBox, kUp, POINT{0, 0}, kDown, POINT{0, 221}};
}

} // namespace

CPictureLevelSlider::CPictureLevelSlider(const Look& look)
    : CLevelSlider(UnitPicture(look.increase, 2), UnitPicture(look.decrease, 2),
                   Range{look.minimum, look.maximum, look.increaseAt, look.decreaseAt}),
      m_levels(look.levels), m_levelBox(look.levelBox)
{
}

int CPictureLevelSlider::OnCreate(const IxElementParams* params)
{
    const int result = CLevelSlider::OnCreate(params);
    auto* level = new IxMultiImage;
    IxElementParams place{};
    place.Clear();
    place.Set(m_levelBox.left, m_levelBox.top, m_levelBox.right - m_levelBox.left, m_levelBox.bottom - m_levelBox.top,
              LEVEL_VALUE, 0);
    level->Create(&place);
    // Reads m_levels at indexes 0 to maximum − minimum, so the list must hold that many entries
    // plus one.
    for (int value = m_nMinimum; value <= m_nMaximum; ++value)
        level->AddImage(UnitPicture(m_levels[value - m_nMinimum], 1));
    AddChild(level);
    SetValue(m_nValue);
    return result;
}

void CPictureLevelSlider::SetValue(int value)
{
    // On an equaliser band, 25 becomes 20 and −3 becomes 0.
    CLevelSlider::SetValue(std::clamp(value, m_nMinimum, m_nMaximum));
}

CEqLevelSlider::CEqLevelSlider() : CPictureLevelSlider(AudioLook(kEqLevels, 20)) {}

CSurroundLevelSlider::CSurroundLevelSlider() : CPictureLevelSlider(AudioLook(kSrsLevels, 7)) {}
