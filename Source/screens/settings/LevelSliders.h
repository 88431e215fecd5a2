// The settings screens' level sliders: a CLevelSlider whose value shows as
// one picture of a row (the display LEVEL_VALUE), its buttons two-frame
// pictures. The audio settings' equaliser bands (0 ... 20, the 21
// "level_block" pictures) and surround controls (0 ... 7, the eight
// "srs_level" pictures) are kinds of their own; the display settings give
// their own looks.
//
// User-interface thread only.
#pragma once

#include "Source/ui/LevelSlider.h"
#include "platform/base/Types.h"

class IxMultiImage;

class CPictureLevelSlider : public CLevelSlider {
public:
    struct Look {
        const WCHAR* const* levels; // a full unit path per value, lowest first
        int minimum;
        int maximum;
        RECT levelBox; // inside the slider
        const WCHAR* increase;
        POINT increaseAt;
        const WCHAR* decrease;
        POINT decreaseAt;
    };
    explicit CPictureLevelSlider(const Look& look);

    int OnCreate(const IxElementParams* params) override;
    // A value outside the range shows (and keeps) its nearest end.
    void SetValue(int value) override;

private:
    const WCHAR* const* m_levels;
    RECT m_levelBox;
};

// An equaliser band, and a surround control of the wide (0 ... 20) kind.
class CEqLevelSlider : public CPictureLevelSlider {
public:
    CEqLevelSlider();
};

// The surround control of eight levels (0 ... 7).
class CSurroundLevelSlider : public CPictureLevelSlider {
public:
    CSurroundLevelSlider();
};
