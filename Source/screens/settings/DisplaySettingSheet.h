// The display settings screen (view 10041): a menu, a colour page over the
// running video (colour gains and brightness), a brightness page, and the
// screen saver page. Values go to the display driver at once through the
// display escapes and are kept in the setting record, which is written
// when the screen goes. The brightness is kept twice, for the lamps off and
// on; the tail-lamp state the shell broadcasts (FID_EXT_TAIL) picks which.
//
// User-interface thread only.
#pragma once

#include "Source/screens/settings/SettingSheet.h"
#include "platform/base/Types.h"

class CRGBContrastView;
class IxView;

class CDisplaySettingSheet : public CSettingSheet {
public:
    enum : int {
        PAGE_MENU = 3300,
        PAGE_COLOUR = 11290,
        PAGE_BRIGHTNESS = 11291,
        PAGE_SAVER = 11292,
    };
    enum : int {
        ID_TO_COLOUR = 11280,
        ID_TO_SAVER = 11281,
        ID_SAVER_PHOTOS = 11282,
        ID_SAVER_BARS = 11283,
        ID_SAVER_OFF = 11284,
        ID_LONGER = 11285,
        ID_SHORTER = 11286,
        ID_DELAY_TEXT = 11287,
        ID_RESET = 11288,
        // The "no pictures" message (the record gives it id 0, which no
        // popup can be shown with).
        ID_NOPICTURES = 11289,
        ID_RED = 11295,
        ID_GREEN = 11296,
        ID_BLUE = 11297,
        ID_BRIGHTNESS = 11298, // FID_BRIGHTSPIN
    };
    // Screen saver modes and delays.
    enum : int { SAVER_OFF = 0, SAVER_PHOTOS = 1, SAVER_BARS = 2 };
    static constexpr int kDelays[5] = {5, 10, 20, 30, 60};
    static constexpr int kBrightnessFlat = 10;

    CDisplaySettingSheet();

    // The page that comes (and the shown page when the sheet comes) shows
    // the stored values.
    int ActionIsInvoked(int code, int kind, LPARAM value) override;

    int GetDelayIndex() const { return m_nDelayIndex; }

    // The escapes (each 1 when the driver took it).
    static BOOL SetLcdColorGains(int red, int green, int blue);
    static BOOL SetLcdBrightContrast(int level);
    static BOOL SetLcdBrightnessDirect(int level);

private:
    IxView* NewPage(int id) override;
    void SheetAttached() override;
    void SheetDetached() override;
    CRGBContrastView* ColourPage() const;
    void ShowPage(int id);
    void PageComes(int id);
    int Night() const;
    void ColourMoved(int code, int value);
    void ResetColours();
    void ChooseSaver(int mode);
    void StepDelay(int step);
    void ShowSaverMode(int mode);

    int m_nDelayIndex = 0;
};
