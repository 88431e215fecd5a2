/*
 * Shows the button light screen's five level buttons and keeps the chosen level in one byte of the
 * setting record. OnCreate takes the model and builds the frame and the buttons. On attach the
 * screen starts listening and selects the button of the stored level. Each press selects its
 * button, sends its level to the micom as a one-byte setting ioctl and stores it. On detach the
 * screen stops listening and writes the record.
 */
#include "Source/screens/settings/ButtonLightSheet.h"

#include "Lib_cpp/controls/ElementCodes.h"
#include "Lib_cpp/core/ActionCodes.h"
#include "Lib_cpp/kernel/EventCodes.h"
#include "Lib_cpp/kernel/Kernel.h"
#include "Source/base/UnitLink.h"
#include "Source/models/SettingModel.h"
#include "Source/screens/settings/SettingParts.h"
#include "platform/io/MicomDriver.h"

#include <vector>

namespace {

constexpr BYTE kLevels[CButtonLightSheet::ID_LEVEL_COUNT] = {4, 7, 1, 2, 3};
const WCHAR* const kButtonLightButtons[CButtonLightSheet::ID_LEVEL_COUNT] = {
    u"btn1_all.bmp", u"btn2_all.bmp", u"btn3_all.bmp", u"btn4_all.bmp", u"btn5_all.bmp",
};
constexpr int kButtonX = 55;
constexpr int kButtonStep = 140;
constexpr int kButtonLightButtonFrames = 4;

std::vector<DWORD> ButtonLightHeardActions()
{
    std::vector<DWORD> heard;
    // 11270 to 11276: the five level buttons, ID_UNUSED and close, each with the default kind.
    for (int id = CButtonLightSheet::ID_LEVEL_FIRST; id <= CButtonLightSheet::ID_CLOSE; ++id)
        heard.push_back(IxActionWord(id, AEV_DEFAULT));
    heard.push_back(IxActionWord(SID_PAGEBACK, AEV_DEFAULT));
    return heard;
}

} // namespace

CButtonLightSheet::CButtonLightSheet() : m_link(ButtonLightHeardActions())
{
    SetFlags(IXF_CREATEONACTIVATE, 0);
}

BYTE CButtonLightSheet::LevelOf(int index)
{
    // An index out of range gives level 0; for example, index 1 gives 7.
    return index >= 0 && index < ID_LEVEL_COUNT ? kLevels[index] : 0;
}

int CButtonLightSheet::IndexOf(int level)
{
    // The first match wins, and the five levels are distinct: level 1 gives index 2.
    for (int i = 0; i < ID_LEVEL_COUNT; ++i)
        if (kLevels[i] == level)
            return i;
    return -1;
}

BOOL CButtonLightSheet::SendButtonLight(BYTE level)
{
    return GetUnitLink().m_hMicom.Ioctl(static_cast<DWORD>(MicomIoctl::Setting), &level, 1, nullptr, 0, nullptr);
}

int CButtonLightSheet::OnCreate(const IxElementParams* params)
{
    const int result = IxView::OnCreate(params);
    m_link.TakeModel();
    AddPicture(this, 0, Box(0, 75, 800, 405), SettingPicture(u"audioset_sub_bg.bmp", 1));
    AddIndicatorBar(this);
    AddPicture(this, 0, Box(0, 6, 183, 62), SettingPicture(u"btnlight_title_bg.bmp", 1));
    AddStateButton(this, ID_CLOSE, Box(669, 11, 125, 54), SettingPicture(u"title_close_all.bmp", 2));
    for (int i = 0; i < ID_LEVEL_COUNT; ++i)
        AddStateButton(this, ID_LEVEL_FIRST + i, Box(kButtonX + kButtonStep * i, 156, 130, 227),
                       SettingPicture(kButtonLightButtons[i], kButtonLightButtonFrames));
    return result;
}

LRESULT CButtonLightSheet::OnEvent(int code, LPARAM param)
{
    if (code == IXEV_ATTACHED) {
        m_link.Listen(this);
        const BYTE* status = m_link.Status();
        // With no record, or with a stored level that no button offers, the index is -1.
        SelectOneOf(this, ID_LEVEL_FIRST, ID_LEVEL_COUNT, status ? IndexOf(status[SETTING_MICOMBYTE]) : -1);
    } else if (code == IXEV_DETACHED) {
        m_link.StopListening();
        m_link.SaveRecord();
    }
    return IxView::OnEvent(code, param);
}

int CButtonLightSheet::ActionIsInvoked(int code, int, LPARAM)
{
    if (code >= ID_LEVEL_FIRST && code < ID_LEVEL_FIRST + ID_LEVEL_COUNT) {
        const int index = code - ID_LEVEL_FIRST;
        SelectOneOf(this, ID_LEVEL_FIRST, ID_LEVEL_COUNT, index);
        // The button is selected and the level sent before it is stored, and the micom's result is
        // not checked.
        SendButtonLight(kLevels[index]);
        // Kept whether or not the micom took it: the shell sends it again
        // at the next start.
        if (BYTE* status = m_link.Status())
            status[SETTING_MICOMBYTE] = kLevels[index];
    } else if (code == ID_CLOSE) {
        // Close is passed on as the global close action rather than handled here.
        PushGlobalAction(SID_CLOSE, AEV_DEFAULT, 0);
    }
    return 0;
}
